// The palette the program loads at start-up.
#pragma once

#include "state/Program.h"

// Palette entries 0 to 191: the ground ramp, the sky ramp and the ball ramp.
void LoadPalette(Program& P);
