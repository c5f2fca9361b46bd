// The textured sky plane over rows 0 to 99. The texture is the height map
// read with its axes exchanged against the ground's: the top byte of U,
// built from X and the cosines, selects the texture row.
#pragma once

#include "render/RenderPath.h"
#include "shell/Program.h"

// On the fastest path of this processor.
void DrawSky(Program& P, I32 PosX, I32 PosY, I16 Heading);
void DrawSkyOn(RenderPath Path, Program& P, I32 PosX, I32 PosY, I16 Heading);
// The reference: one sample after the other, as the sky is defined.
void DrawSkyScalar(Program& P, I32 PosX, I32 PosY, I16 Heading);

// A texel as a palette entry of the sky ramp, 64 to 127.
constexpr U8 SkyColour(U8 Texel) { return static_cast<U8>((Texel >> 2) | 0x40); }
