// The SSE2 slices: eight columns in the 16-bit lanes of a register.
//
// Divisions run in single precision: every dividend lies within 2^24, so
// the rounded quotient never crosses an integer and truncation gives the
// exact integer quotient.
#include <emmintrin.h>

#include "render/Sampling.h"
#include "render/simd/Columns.h"
#include "render/simd/Kernels.h"

namespace {

constexpr int Lanes = 8;

// The low 16 bits of each 32-bit lane, sign-extended.
FLYOVER_INLINE __m128i Low16(__m128i V) { return _mm_srai_epi32(_mm_slli_epi32(V, 16), 16); }

// Eight 32-bit lanes (two registers) narrowed to their low 16 bits.
FLYOVER_INLINE __m128i Narrow(__m128i Lo, __m128i Hi) {
  return _mm_packs_epi32(Low16(Lo), Low16(Hi));
}

FLYOVER_INLINE __m128i WidenLo(__m128i V) { return _mm_srai_epi32(_mm_unpacklo_epi16(V, V), 16); }
FLYOVER_INLINE __m128i WidenHi(__m128i V) { return _mm_srai_epi32(_mm_unpackhi_epi16(V, V), 16); }

// Truncating signed division of 16-bit lanes, dividends times 2^Shift.
template <int Shift>
FLYOVER_INLINE void Divide(__m128i Dividend, __m128i DivisorLo, __m128i DivisorHi, __m128i& Lo,
                           __m128i& Hi) {
  const __m128 ALo = _mm_cvtepi32_ps(_mm_slli_epi32(WidenLo(Dividend), Shift));
  const __m128 AHi = _mm_cvtepi32_ps(_mm_slli_epi32(WidenHi(Dividend), Shift));
  Lo = _mm_cvttps_epi32(_mm_div_ps(ALo, _mm_cvtepi32_ps(DivisorLo)));
  Hi = _mm_cvttps_epi32(_mm_div_ps(AHi, _mm_cvtepi32_ps(DivisorHi)));
}

// Writes Pair into the bytes of Pixel where Mask is set.
FLYOVER_INLINE void StoreMasked(U8* Pixel, __m128i Pair, __m128i Mask) {
  const __m128i Old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Pixel));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(Pixel),
                   _mm_or_si128(_mm_and_si128(Mask, Pair), _mm_andnot_si128(Mask, Old)));
}

// Columns First to First + 7, given their heights (SliceHeight) and colours
// (TerrainColour) in 16-bit lanes: projects, fogs, clamps, paints the spans
// and hands the rows and colours on.
FLYOVER_INLINE void FinishColumns(const SliceSetting& S, int First, __m128i Height, __m128i Colour,
                                  U16* ColumnColour) {
  const __m128i Zero = _mm_setzero_si128();
  const __m128i D = _mm_sub_epi16(Height, _mm_set1_epi16(S.CameraAltitude));
  const __m128i Z = _mm_set1_epi32(S.Z);
  __m128i QLo, QHi;
  Divide<8>(D, Z, Z, QLo, QHi);
  const __m128i Hundred = _mm_set1_epi32(100);
  __m128i Row = Narrow(_mm_add_epi32(QLo, Hundred), _mm_add_epi32(QHi, Hundred));
  Row = _mm_max_epi16(_mm_min_epi16(Row, _mm_set1_epi16(ScreenHeight)), Zero);
  const __m128i F = _mm_subs_epu16(Colour, _mm_set1_epi16(static_cast<I16>(S.Fog)));

  // Column i keeps its state in entry 2i; the odd entries stay as they are.
  auto* TopAt = reinterpret_cast<__m128i*>(S.ColumnTop + 2 * First);
  auto* ColourAt = reinterpret_cast<__m128i*>(ColumnColour + 2 * First);
  const __m128i Top0 = _mm_loadu_si128(TopAt), Top1 = _mm_loadu_si128(TopAt + 1);
  const __m128i Colour0 = _mm_loadu_si128(ColourAt), Colour1 = _mm_loadu_si128(ColourAt + 1);
  const __m128i Odd = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
  _mm_storeu_si128(TopAt, _mm_or_si128(_mm_and_si128(Top0, Odd), _mm_unpacklo_epi16(Row, Zero)));
  _mm_storeu_si128(TopAt + 1,
                   _mm_or_si128(_mm_and_si128(Top1, Odd), _mm_unpackhi_epi16(Row, Zero)));
  _mm_storeu_si128(ColourAt,
                   _mm_or_si128(_mm_and_si128(Colour0, Odd), _mm_unpacklo_epi16(F, Zero)));
  _mm_storeu_si128(ColourAt + 1,
                   _mm_or_si128(_mm_and_si128(Colour1, Odd), _mm_unpackhi_epi16(F, Zero)));

  const __m128i Top = Narrow(Top0, Top1);
  const __m128i Paint = _mm_cmpgt_epi16(Row, Top);
  if (_mm_movemask_epi8(Paint) == 0) return;
  __m128i V = Narrow(Colour0, Colour1);
  const __m128i Rows = _mm_max_epi16(_mm_sub_epi16(Row, Top), _mm_set1_epi16(1));
  __m128i StepLo, StepHi;
  Divide<0>(_mm_sub_epi16(F, V), WidenLo(Rows), WidenHi(Rows), StepLo, StepHi);
  const __m128i Step = Narrow(StepLo, StepHi);

  // Only the rows that some column paints.
  const int FirstRow = HorizontalMin(_mm_or_si128(
      _mm_and_si128(Paint, Top), _mm_andnot_si128(Paint, _mm_set1_epi16(ScreenHeight))));
  const int EndRow = HorizontalMax(_mm_and_si128(Paint, Row));
  U8* Pixel = S.FrameBuffer + FirstRow * ScreenWidth + (S.LowDetail ? 4 : 2) * First;
  __m128i Y = _mm_set1_epi16(static_cast<I16>(FirstRow));
  const __m128i One = _mm_set1_epi16(1);
  for (int R = FirstRow; R < EndRow; ++R, Pixel += ScreenWidth) {
    const __m128i Active = _mm_andnot_si128(_mm_cmpgt_epi16(Top, Y), _mm_cmpgt_epi16(Row, Y));
    const __m128i Right = _mm_srli_epi16(V, 9);
    const __m128i Pair =
        _mm_or_si128(_mm_slli_epi16(Right, 8), _mm_add_epi16(Right, _mm_and_si128(V, One)));
    if (S.LowDetail) {
      StoreMasked(Pixel, _mm_unpacklo_epi16(Pair, Pair), _mm_unpacklo_epi16(Active, Active));
      StoreMasked(Pixel + 16, _mm_unpackhi_epi16(Pair, Pair), _mm_unpackhi_epi16(Active, Active));
    } else {
      StoreMasked(Pixel, Pair, Active);
    }
    V = _mm_add_epi16(V, _mm_and_si128(Step, Active));
    Y = _mm_add_epi16(Y, One);
  }
}

// The slice's columns, given all their samples: sampling first and then
// finishing keeps the map reads of many columns in flight at once.
FLYOVER_INLINE void FinishSlice(const SliceSetting& S, int Columns, const I16* Heights,
                                const I16* Colours, U16* ColumnColour) {
  for (int First = 0; First < Columns; First += Lanes)
    FinishColumns(S, First, _mm_load_si128(reinterpret_cast<const __m128i*>(Heights + First)),
                  _mm_load_si128(reinterpret_cast<const __m128i*>(Colours + First)), ColumnColour);
}

}  // namespace

void DrawSliceSse2(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z) {
  ColumnWalk W = StartWalk(P, LX, LY, RX, RY, Z);
  Samples S;
  for (int K = 0; K < W.Columns; ++K) {
    S.Heights[K] = SliceHeight(P.World.HeightMap, W.X, W.Y);
    S.Colours[K] = static_cast<I16>(TerrainColour(P.World.ColourMap, W.X, W.Y));
    W.X = Add32(W.X, W.StepX);
    W.Y = Add32(W.Y, W.StepY);
  }
  FinishSlice(W.Setting, W.Columns, S.Heights, S.Colours, P.Render.ColumnColour.data());
}
