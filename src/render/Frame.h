// One complete frame: haze, sky, the terrain in 49 slices from far to near
// with the ball among them, the caption, and the presentation.
#pragma once

#include "render/RenderPath.h"
#include "state/Program.h"

// With the kernels chosen for this processor.
void RenderFrame(Program& P, I32 PosX, I32 PosY, I16 Heading);
// With the kernels of one render path.
void RenderFrameWith(const RenderKernels& Kernels, Program& P, I32 PosX, I32 PosY, I16 Heading);

// The layers of a frame, in the order RenderFrame paints them.
void FillHaze(U8* FrameBuffer);
void ResetColumns(RenderState& Render);
void FollowGround(Program& P, I32 PosX, I32 PosY);

// Distance in map units and depth scale of slice N (50 down to 2).
constexpr I16 SliceDistance(int N) { return static_cast<I16>((N * N) / 24 + 1); }
constexpr I16 SliceDepthScale(int N) {
  return static_cast<I16>((static_cast<I32>(SliceDistance(N)) * 256) / 12);
}
// The ball is painted just before this slice: after t = 38, before t = 36.
constexpr int BallSlice = 29;

// The map points shown in the leftmost and rightmost columns of slice N.
struct SliceEnds {
  I32 LX, LY, RX, RY;
};
SliceEnds SliceEndsAt(const TableSet& T, I32 PosX, I32 PosY, I16 Heading, int N);
