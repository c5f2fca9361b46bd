// The sky sixteen samples at a time: the texture positions and the texel
// indices of sixteen samples in NEON lanes, the texels read one by one (NEON
// has no gather), their sky colours made and stored in one register.
#include <arm_neon.h>

#include "render/Sky.h"
#include "render/simd/Kernels.h"

namespace {

constexpr int Samples = 16;

// Four registers of four consecutive positions each: samples 0 to 15.
struct Positions {
  uint32x4_t Lane[4];
};

Positions Start(U32 First, U32 Step) {
  const uint32x4_t Lane = {0, 1, 2, 3};
  Positions P;
  P.Lane[0] = vmlaq_n_u32(vdupq_n_u32(First), Lane, Step);
  for (int K = 1; K < 4; ++K) P.Lane[K] = vaddq_u32(P.Lane[K - 1], vdupq_n_u32(4 * Step));
  return P;
}

void Advance(Positions& P, uint32x4_t Step) {
  for (uint32x4_t& Lane : P.Lane) Lane = vaddq_u32(Lane, Step);
}

// The upper halves of eight consecutive positions, in sample order.
inline uint16x8_t Upper(uint32x4_t A, uint32x4_t B) {
  return vuzp2q_u16(vreinterpretq_u16_u32(A), vreinterpretq_u16_u32(B));
}

}  // namespace

void DrawSkyNeon(Program& P, I32 PosX, I32 PosY, I16 Heading) {
  const U8* HeightMap = P.World.HeightMap;
  const bool LowDetail = P.View.LowDetail;
  const SkyView S = SkyViewOf(P, PosX, PosY, Heading);

  for (std::size_t R = 0; R < SkyRows; ++R) {
    const SkyRow Row = SkyRowOf(S, P.Tables.SkyDistance[R]);
    Positions U = Start(Row.U, Row.DU), V = Start(Row.V, Row.DV);
    const uint32x4_t StepU = vdupq_n_u32(Row.DU * Samples), StepV = vdupq_n_u32(Row.DV * Samples);
    U8* Pixel = P.View.FrameBuffer + R * ScreenWidth;
    for (int K = 0; K < S.W; K += Samples) {
      // The texel row from the top byte of U, the column from that of V.
      alignas(16) U16 Index[Samples];
      vst1q_u16(Index, vsriq_n_u16(Upper(U.Lane[0], U.Lane[1]), Upper(V.Lane[0], V.Lane[1]), 8));
      vst1q_u16(Index + 8,
                vsriq_n_u16(Upper(U.Lane[2], U.Lane[3]), Upper(V.Lane[2], V.Lane[3]), 8));
      Advance(U, StepU);
      Advance(V, StepV);
      alignas(16) U8 Texel[Samples];
      for (int J = 0; J < Samples; ++J) Texel[J] = HeightMap[Index[J]];
      const uint8x16_t Colour = vorrq_u8(vshrq_n_u8(vld1q_u8(Texel), 2), vdupq_n_u8(0x40));
      if (LowDetail) {
        vst1q_u8(Pixel, vzip1q_u8(Colour, Colour));
        vst1q_u8(Pixel + 16, vzip2q_u8(Colour, Colour));
        Pixel += 2 * Samples;
      } else {
        vst1q_u8(Pixel, Colour);
        Pixel += Samples;
      }
    }
  }
}
