#include "render/Frame.h"

#include <cstring>

#include "render/Overlays.h"
#include "render/Present.h"
#include "render/Sampling.h"

void FillHaze(U8* FrameBuffer) {
  // 32-bit stores of the row's entry in all four bytes; each row one entry
  // darker, from 127 at row 100 down to 28 at row 199.
  U32 Pattern = 0x7F7F7F7Fu;
  U8* Pixel = FrameBuffer + 100 * ScreenWidth;
  for (int Row = 0; Row < 100; ++Row) {
    for (int K = 0; K < ScreenWidth / 4; ++K, Pixel += 4) std::memcpy(Pixel, &Pattern, 4);
    Pattern -= 0x01010101u;
  }
}

void ResetColumns(RenderState& Render) {
  Render.ColumnTop.fill(ScreenHeight);
  Render.ColumnColour.fill(0x8000);
}

void FollowGround(Program& P, I32 PosX, I32 PosY) {
  // Sinks by a quarter of the gap, toward zero; never below 50 units above
  // the ground under the camera, jumping up at once when the ground rises.
  I16& Altitude = P.Render.CameraAltitude;
  const I16 Target = Sub16(TerrainHeight(P.World.HeightMap, PosX, PosY), 50);
  Altitude = Add16(Altitude, Sub16(Target, Altitude) / 4);
  if (Altitude > Target) Altitude = Target;
}

SliceEnds SliceEndsAt(const TableSet& T, I32 PosX, I32 PosY, I16 Heading, int N) {
  // The view spans a quarter turn: the slice ends lie an eighth of a turn
  // either side of the heading.
  const auto L = static_cast<std::size_t>(Sub16(Heading, 256) & 2047);
  const auto R = static_cast<std::size_t>(Add16(Heading, 256) & 2047);
  const I32 Distance = SliceDistance(N);
  return {Add32(PosX, Mul32(T.CosTable[L], Distance)), Add32(PosY, Mul32(T.SinTable[L], Distance)),
          Add32(PosX, Mul32(T.CosTable[R], Distance)), Add32(PosY, Mul32(T.SinTable[R], Distance))};
}

void RenderFrameWith(const RenderKernels& Kernels, Program& P, I32 PosX, I32 PosY, I16 Heading) {
  const TableSet& T = P.Tables;
  FillHaze(P.View.FrameBuffer);
  Kernels.DrawSky(P, PosX, PosY, Heading);

  const auto A = static_cast<std::size_t>(Heading & 2047);
  P.Render.BallX = Add32(PosX, Mul32(T.CosTable[A], 20));
  P.Render.BallY = Add32(PosY, Mul32(T.SinTable[A], 20));
  StampShadow(P, 1, P.Render.BallX, P.Render.BallY);
  ResetColumns(P.Render);
  FollowGround(P, PosX, PosY);

  for (int N = 50; N >= 2; --N) {
    const SliceEnds E = SliceEndsAt(T, PosX, PosY, Heading, N);
    if (N == BallSlice) DrawBall(P, P.Render.BallX, P.Render.BallY);
    Kernels.DrawSlice(P, E.LX, E.LY, E.RX, E.RY, SliceDepthScale(N));
  }

  RestoreShadow(P, 1, P.Render.BallX, P.Render.BallY);
  DrawCaption(P);
  PresentFrame(P);
}

void RenderFrame(Program& P, I32 PosX, I32 PosY, I16 Heading) {
  RenderFrameWith(ChosenKernels(), P, PosX, PosY, Heading);
}
