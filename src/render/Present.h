// The last step of a frame: the finished picture handed to video memory.
#pragma once

#include "state/Program.h"

// Copies the centred window of HalfWidth columns either side of the middle
// from FrameBuffer to VideoMemory, or the whole frame once after the width
// has changed.
void PresentFrame(Program& P);
