#include "render/Overlays.h"

#include "platform/RomFont.h"
#include "render/Sampling.h"

namespace {

constexpr I16 BallDepthScale = 682;
constexpr int BallLeftColumn = 145;
constexpr int CaptionLeftColumn = 288;
constexpr int CaptionTopRow = 192;

// The colour-map cell at column offset I and row offset J from the cell
// holding (X, Y). X shr 16 is the floor of X; the sums wrap to the map, so
// the patch wraps around its edges.
U8& PatchCell(Program& P, I32 X, I32 Y, int I, int J) {
  const int Column = ((X >> 16) + I) & 255;
  const int Row = ((Y >> 16) + J) & 255;
  return P.World.ColourMap[(Row << 8) | Column];
}

}  // namespace

void StampShadow(Program& P, U16 Slot, I32 X, I32 Y) {
  auto& Save = P.Render.ShadowSave[static_cast<std::size_t>(Slot - 1)];
  for (int I = -ShadowReach; I <= ShadowReach; ++I)
    for (int J = -ShadowReach; J <= ShadowReach; ++J) {
      const auto SI = static_cast<std::size_t>(I + ShadowReach);
      const auto SJ = static_cast<std::size_t>(J + ShadowReach);
      U8& Cell = PatchCell(P, X, Y, I, J);
      const U8 Old = Cell;
      Save[SI][SJ] = Old;
      Cell = static_cast<U8>((Old * P.Tables.ShadeDisc[SI][SJ]) / 63);
    }
}

void RestoreShadow(Program& P, U16 Slot, I32 X, I32 Y) {
  const auto& Save = P.Render.ShadowSave[static_cast<std::size_t>(Slot - 1)];
  for (int I = -ShadowReach; I <= ShadowReach; ++I)
    for (int J = -ShadowReach; J <= ShadowReach; ++J)
      PatchCell(P, X, Y, I, J) = Save[static_cast<std::size_t>(I + ShadowReach)]
                                     [static_cast<std::size_t>(J + ShadowReach)];
}

void DrawBall(Program& P, I32 BallX, I32 BallY) {
  RenderState& R = P.Render;
  R.BallPhase = AddU16(R.BallPhase, 1);
  const I16 Ground = TerrainHeight(P.World.HeightMap, BallX, BallY);
  // The bob repeats every 16 frames: (BallPhase and 15) x 128 AngleUnits.
  const I32 Bob =
      P.Tables.CosTable[static_cast<std::size_t>(static_cast<U16>(R.BallPhase * 128u) & 2047u)] /
      1024;
  // A quarter of the way toward 200 units above the ground, raised by the
  // bob: the gap in 16 bits, the rest in 32, the quotient's low word added.
  const I16 Gap = Sub16(Sub16(Ground, 200), R.BallAltitude);
  R.BallAltitude = Add16(R.BallAltitude, static_cast<I16>((Gap - Bob) / 4));
  const I16 Lowest = Sub16(Ground, 60);
  if (Lowest < R.BallAltitude) R.BallAltitude = Lowest;

  const I16 Top = Sub16(ProjectRow(R.CameraAltitude, R.BallAltitude, BallDepthScale), 15);
  for (int A = 0; A < 2 * BallReach + 1; ++A) {
    const I16 Y = Add16(Top, A);
    // Negative rows and rows past the bottom both fail the unsigned test.
    if (static_cast<U16>(Y) >= ScreenHeight) continue;
    U8* Pixel = P.View.FrameBuffer + Y * ScreenWidth + BallLeftColumn;
    const auto& SpriteRow = P.Tables.BallSprite[static_cast<std::size_t>(A)];
    for (std::size_t B = 0; B < SpriteRow.size(); ++B)
      if (SpriteRow[B] >= 0) Pixel[B] = static_cast<U8>(SpriteRow[B]);
  }
}

void DrawCaption(Program& P, std::string_view Text) {
  const auto Length = static_cast<std::size_t>(static_cast<U8>(Text[0]));
  for (std::size_t K = 0; K < Length; ++K) {
    // The glyph of the code one below the character's: each character has a
    // code of 1 to 128.
    const int Glyph = static_cast<U8>(Text[K + 1]) - 1;
    for (int R = 0; R < 8; ++R) {
      const U8 Bits = RomFont[static_cast<std::size_t>(8 * Glyph + R)];
      U8* Row = P.View.FrameBuffer + (CaptionTopRow + R) * ScreenWidth + CaptionLeftColumn +
                8 * static_cast<int>(K);
      for (int Bit = 0; Bit < 8; ++Bit)
        if (Bits & (1u << Bit)) Row[7 - Bit] = CaptionColour;
    }
  }
}
