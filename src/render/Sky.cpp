#include "render/Sky.h"

#include "render/SimdPaths.h"

void DrawSkyScalar(Program& P, I32 PosX, I32 PosY, I16 Heading) {
  const U8* HeightMap = P.World.HeightMap;
  const TableSet& T = P.Tables;
  const bool LowDetail = P.View.LowDetail;

  // Shifted by six, the texel bit 24 moves one texel per 4 map units: the
  // sky drifts at a quarter of the ground's speed.
  const U32 X6 = static_cast<U32>(PosX) << 6;
  const U32 Y6 = static_cast<U32>(PosY) << 6;
  const auto A = static_cast<std::size_t>(Sub16(Heading, 256) & 2047);
  const auto B = static_cast<std::size_t>(Add16(Heading, 256) & 2047);
  const int W = LowDetail ? 160 : 320;
  const I32 StepC = (T.CosTable[B] - T.CosTable[A]) / W;
  const I32 StepS = (T.SinTable[B] - T.SinTable[A]) / W;

  for (std::size_t R = 0; R < SkyRows; ++R) {
    // Products keep their low 32 bits; sums wrap.
    const U32 D = static_cast<U32>(T.SkyDistance[R]);
    U32 U = D * static_cast<U32>(T.CosTable[A]) + X6;
    U32 V = D * static_cast<U32>(T.SinTable[A]) + Y6;
    const U32 DU = D * static_cast<U32>(StepC);
    const U32 DV = D * static_cast<U32>(StepS);
    U8* Pixel = P.View.FrameBuffer + R * ScreenWidth;
    for (int K = 0; K < W; ++K) {
      const U8 Colour = SkyColour(HeightMap[((U >> 24) << 8) | (V >> 24)]);
      if (LowDetail) {
        Pixel[0] = Colour;
        Pixel[1] = Colour;
        Pixel += 2;
      } else {
        *Pixel++ = Colour;
      }
      U += DU;
      V += DV;
    }
  }
}

void DrawSkyOn([[maybe_unused]] RenderPath Path, Program& P, I32 PosX, I32 PosY, I16 Heading) {
#ifdef FLYOVER_X86_PATHS
  // Without gathers SSE2 has no faster way to read the texels.
  if (Path == RenderPath::Avx2 && RenderPathSupported(Path)) {
    DrawSkyAvx2(P, PosX, PosY, Heading);
    return;
  }
#endif
  DrawSkyScalar(P, PosX, PosY, Heading);
}

void DrawSky(Program& P, I32 PosX, I32 PosY, I16 Heading) {
  DrawSkyOn(FastestRenderPath(), P, PosX, PosY, Heading);
}
