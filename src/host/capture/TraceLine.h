// The trace line of a presented frame.
#pragma once

#include <string>

#include "platform/Platform.h"

// The trace line of a presented frame, without its line end: its number,
// the flight state it was drawn with, and the CRC-32 of the frame buffer and
// of video memory.
std::string TraceLine(const PresentedFrame& Frame);
