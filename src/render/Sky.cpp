/*
 * Paints the sky by walking a straight line through the height map for each screen row. SkyViewOf
 * fixes the frame's left direction and step, SkyRowOf scales them by the row's plane distance, and
 * DrawSky then adds one step per sample. Positions are unsigned 32-bit, so a line leaving the map
 * re-enters on the opposite side.
 */
#include "render/Sky.h"

SkyView SkyViewOf(const Program& P, I32 PosX, I32 PosY, I16 Heading) {
  const TableSet& T = P.Tables;
  // The mask wraps the angle into one turn of 2048: heading 100 gives -156, which becomes 1892.
  const auto A = static_cast<std::size_t>(Sub16(Heading, 256) & 2047);
  const auto B = static_cast<std::size_t>(Add16(Heading, 256) & 2047);
  const int W = P.View.LowDetail ? 160 : 320;
  // Shifted by six, the texel bit 24 moves one texel per 4 map units: the
  // sky drifts at a quarter of the ground's speed.
  return {static_cast<U32>(PosX) << 6,
          static_cast<U32>(PosY) << 6,
          T.CosTable[A],
          T.SinTable[A],
          (T.CosTable[B] - T.CosTable[A]) / W,
          (T.SinTable[B] - T.SinTable[A]) / W,
          W};
}

SkyRow SkyRowOf(const SkyView& S, I32 D) {
  // Products keep their low 32 bits; sums wrap.
  const auto Distance = static_cast<U32>(D);
  return {Distance * static_cast<U32>(S.CosLeft) + S.X6,
          Distance * static_cast<U32>(S.SinLeft) + S.Y6, Distance * static_cast<U32>(S.StepC),
          Distance * static_cast<U32>(S.StepS)};
}

void DrawSky(Program& P, I32 PosX, I32 PosY, I16 Heading) {
  const U8* HeightMap = P.World.HeightMap;
  const bool LowDetail = P.View.LowDetail;
  const SkyView S = SkyViewOf(P, PosX, PosY, Heading);

  for (std::size_t R = 0; R < SkyRows; ++R) {
    SkyRow Row = SkyRowOf(S, P.Tables.SkyDistance[R]);
    U8* Pixel = P.View.FrameBuffer + R * ScreenWidth;
    for (int K = 0; K < S.W; ++K) {
      const U8 Colour = SkyColour(HeightMap[((Row.U >> 24) << 8) | (Row.V >> 24)]);
      // Low detail takes 160 samples and writes each twice, so the row still fills 320 pixels.
      if (LowDetail) {
        Pixel[0] = Colour;
        Pixel[1] = Colour;
        Pixel += 2;
      } else {
        *Pixel++ = Colour;
      }
      Row.U += Row.DU;
      Row.V += Row.DV;
    }
  }
}
