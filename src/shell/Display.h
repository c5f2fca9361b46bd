// The palette and the presentation of finished frames.
#pragma once

#include "shell/Program.h"

// Palette entries 0 to 191: the ground ramp, the sky ramp and the ball ramp.
void LoadPalette(Program& P);

// Copies the centred window of HalfWidth columns either side of the middle
// from FrameBuffer to VideoMemory, or the whole frame once after the width
// has changed.
void PresentFrame(Program& P);
