// The sky sixteen samples at a time: two gathers of eight texels, the sky
// colours of all sixteen in one register, stored in one go.
#include "render/SimdPaths.h"

#ifdef FLYOVER_X86_PATHS

#include <immintrin.h>

#include "render/Sky.h"

namespace {

constexpr int Samples = 16;

// The texels at the top bytes of U and V, in the low byte of each lane,
// gathered four bytes at a time without reading past the map's last byte.
__attribute__((target("avx2"))) inline __m256i Texels(const U8* Map, __m256i U, __m256i V) {
  const __m256i Index =
      _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(U, 16), _mm256_set1_epi32(0xFF00)),
                      _mm256_srli_epi32(V, 24));
  const __m256i Start = _mm256_min_epu32(Index, _mm256_set1_epi32(MapBytes - 4));
  const __m256i Shift = _mm256_slli_epi32(_mm256_sub_epi32(Index, Start), 3);
  return _mm256_srlv_epi32(_mm256_i32gather_epi32(reinterpret_cast<const int*>(Map), Start, 1),
                           Shift);
}

}  // namespace

__attribute__((target("avx2"))) void DrawSkyAvx2(Program& P, I32 PosX, I32 PosY, I16 Heading) {
  const U8* HeightMap = P.World.HeightMap;
  const bool LowDetail = P.View.LowDetail;
  const SkyView S = SkyViewOf(P, PosX, PosY, Heading);

  const __m256i Lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Texel bytes of the lanes of two registers in sample order.
  const __m256i Order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m128i Ramp = _mm_set1_epi8(0x3F);
  const __m128i Sky = _mm_set1_epi8(0x40);
  for (std::size_t R = 0; R < SkyRows; ++R) {
    const SkyRow Row = SkyRowOf(S, P.Tables.SkyDistance[R]);
    const auto StepU = _mm256_set1_epi32(static_cast<int>(Row.DU * 8u));
    const auto StepV = _mm256_set1_epi32(static_cast<int>(Row.DV * 8u));
    __m256i U =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(Row.U)),
                         _mm256_mullo_epi32(Lane, _mm256_set1_epi32(static_cast<int>(Row.DU))));
    __m256i V =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(Row.V)),
                         _mm256_mullo_epi32(Lane, _mm256_set1_epi32(static_cast<int>(Row.DV))));
    U8* Pixel = P.View.FrameBuffer + R * ScreenWidth;
    for (int K = 0; K < S.W; K += Samples) {
      const __m256i First = Texels(HeightMap, U, V);
      U = _mm256_add_epi32(U, StepU);
      V = _mm256_add_epi32(V, StepV);
      const __m256i Second = Texels(HeightMap, U, V);
      U = _mm256_add_epi32(U, StepU);
      V = _mm256_add_epi32(V, StepV);
      // Only the low byte of each lane is a texel: mask, narrow twice.
      const __m256i Byte = _mm256_set1_epi32(0xFF);
      const __m256i Words =
          _mm256_packus_epi32(_mm256_and_si256(First, Byte), _mm256_and_si256(Second, Byte));
      const __m256i Bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(Words, Words), Order);
      const __m128i Texel = _mm256_castsi256_si128(Bytes);
      const __m128i Colour = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(Texel, 2), Ramp), Sky);
      if (LowDetail) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Pixel), _mm_unpacklo_epi8(Colour, Colour));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Pixel + 16), _mm_unpackhi_epi8(Colour, Colour));
        Pixel += 2 * Samples;
      } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Pixel), Colour);
        Pixel += Samples;
      }
    }
  }
}

#endif
