// The textured sky plane over rows 0 to 99. The texture is the height map
// read with its axes exchanged against the ground's: the top byte of U,
// built from X and the cosines, selects the texture row.
#pragma once

#include "state/Program.h"

// The reference: one sample after the other, as the sky is defined.
void DrawSky(Program& P, I32 PosX, I32 PosY, I16 Heading);

// What all rows of one frame's sky share: the camera's offset in the
// texture, the left edge's direction, and the steps toward the right edge
// over the W samples of a row.
struct SkyView {
  U32 X6, Y6;
  I32 CosLeft, SinLeft;
  I32 StepC, StepS;
  int W;
};
SkyView SkyViewOf(const Program& P, I32 PosX, I32 PosY, I16 Heading);

// Where a row at plane distance D starts in the texture and how far each
// sample moves.
struct SkyRow {
  U32 U, V, DU, DV;
};
SkyRow SkyRowOf(const SkyView& S, I32 D);

// A texel as a palette entry of the sky ramp, 64 to 127.
constexpr U8 SkyColour(U8 Texel) { return static_cast<U8>((Texel >> 2) | 0x40); }
