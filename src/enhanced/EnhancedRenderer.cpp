#include "enhanced/EnhancedRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/RomFont.h"
#include "render/Overlays.h"
#include "world/BallSprite.h"

namespace {

// Columns of one task; even, so that the column pairs of low detail never
// straddle two tasks.
constexpr int StripWidth = 64;
// Rows above a tile's top, for the rows spans paint above their own.
constexpr int TilePadRows = 32;
// The same above the columns the vector painter paints into.
constexpr int ColumnPadRows = 64;
// The ball is painted among the slices where the exact frame paints it,
// between the slices at 38 and 36 map units.
constexpr I64 BallDistance = 37;
constexpr int ExactSlices = 49;
// The shadow disc's reach in cells, squared distances in 16ths of a cell.
constexpr I32 ShadowReachFixed = 7 * 32768;  // 3.5 cells, Fixed16
constexpr int ShadeSteps = 16;
constexpr U8 CaptionColour = 63;

constexpr I64 FloorDiv(I64 A, I64 B) { return A / B - ((A % B != 0) && ((A < 0) != (B < 0))); }

// A Fixed16 difference taken on the 256-unit map: -128 to 128 units.
constexpr I32 MapOffset(I32 A, I32 B) {
  return static_cast<I32>(static_cast<U32>(A - static_cast<I64>(B)) << 8) >> 8;
}

// Whether a point this far from the shadow's centre lies in its reach.
constexpr bool UnderShadow(I32 SX, I32 SY) {
  return SX > -ShadowReachFixed && SX < ShadowReachFixed && SY > -ShadowReachFixed &&
         SY < ShadowReachFixed;
}

// The sky ramp entry of a texel, as the exact sky paints it.
constexpr U8 SkyColour(U8 Texel) { return static_cast<U8>((Texel >> 2) | 0x40); }

// The map points of one slice's units and what is sampled there: the
// surface's row (8 fraction bits, clamped to the picture) and its 8.8
// colour, before shadow and fog.
struct Samples {
  I32 X[StripWidth], Y[StripWidth];  // written up to a multiple of 8
  I32 Row[StripWidth], Colour[StripWidth];
};
struct Sampling {
  const MapCell* Cells;
  I32 Camera;     // 256ths of a height unit
  float Scale;    // rows per height unit
  float Horizon;  // rows in 256ths
  float Bottom;
};

// The index of the cell that holds a point.
constexpr U32 CellOf(U32 X, U32 Y) { return ((Y >> 8) & 0xFF00u) | ((X >> 16) & 0xFFu); }

// The exact samplers' blends before their floors: the height keeps its
// fraction, the colour the exact 8.8 value; the projection in float, whose
// steps round alike everywhere.
void SampleUnits(const Sampling& A, int Count, Samples& S) {
  for (int K = 0; K < Count; ++K) {
    const auto X = static_cast<U32>(S.X[K]), Y = static_cast<U32>(S.Y[K]);
    const MapCell& C = A.Cells[CellOf(X, Y)];
    const auto FX = static_cast<I32>((X & 0xFFFFu) >> 1);
    const auto FY = static_cast<I32>((Y & 0xFFFFu) >> 1);
    const I32 Sum = C.HeightBase + C.HeightSlopes[0] * FX + C.HeightSlopes[1] * FY;
    const I32 Rise = -(Sum >> 8) - A.Camera;
    const float Row = A.Horizon + static_cast<float>(Rise) * A.Scale;
    S.Row[K] = static_cast<I32>(std::min(std::max(Row, 0.0f), A.Bottom));
    const I32 KXY =
        C.ColourBase + ((C.ColourSlopes[0] * FX) >> 7) + ((C.ColourSlopes[1] * FY) >> 7);
    S.Colour[K] = (KXY & 0xFFFF) >> 1;
  }
}

// Lowers the colours by the fog, never below 0, and returns the units
// whose surface row reaches a pixel centre above Top (the topmost pixel
// painted so far): the spans to paint.
U64 FogAndSpans(Samples& S, I32 Fog, const I32* Top, int Count) {
  U64 Spans = 0;
  for (int K = 0; K < Count; ++K) {
    S.Colour[K] = std::max(S.Colour[K] - Fog, 0);
    if (((S.Row[K] + 127) >> 8) < Top[K]) Spans |= U64{1} << K;
  }
  return Spans;
}

// A span runs from the pixel row of the farther sample (Far) down to the
// nearer one's (Near), shaded from the farther colour toward the nearer
// one; painted from Top - 1 upward, it starts with the value below, in 25
// fraction bits, and falls by Step a row.
struct SpanStart {
  I64 Value[StripWidth], Step[StripWidth];
  double Values[StripWidth], Steps[StripWidth];  // the same, whole numbers below 2^51
};
void SetUpSpans(const Samples& Far, const Samples& Near, const I32* Top, U64 Spans,
                SpanStart& Out) {
  for (U64 Left = Spans; Left != 0; Left &= Left - 1) {
    const int K = std::countr_zero(Left);
    const I32 T = Far.Row[K], C = Far.Colour[K];
    const int Y0 = (T + 127) >> 8;
    // In double, whose division is exact to the last bit everywhere and
    // several times faster than a 64-bit integer one.
    const auto Step = static_cast<I64>(static_cast<double>(Near.Colour[K] - C) * 16777216.0 /
                                       static_cast<double>(Near.Row[K] - T));
    const I64 V =
        (static_cast<I64>(C) << 16) + Step * ((static_cast<I64>(Y0) << 8) + 128 - T) / 256;
    Out.Value[K] = V + (Top[K] - 1 - Y0) * Step;
    Out.Step[K] = Step;
    Out.Values[K] = static_cast<double>(Out.Value[K]);
    Out.Steps[K] = static_cast<double>(Step);
  }
}

// Paints the spans from each unit's Top - 1 upward, all of a slice the
// same number of rows, that of its longest span in steps of 4: the rows
// above a span's own lie above the painted part of its column, where
// farther spans or the sky and haze paint over them later, and loops of
// one length a slice cost far less than loops whose end is guessed wrong.
// Near the tile's top a span paints only its own rows.
template <int Width>
void PaintSpans(const Samples& Far, const SpanStart& From, const I32* Top, U64 Spans, U8* Bottom) {
  int Longest = 0;
  for (U64 Left = Spans; Left != 0; Left &= Left - 1) {
    const int K = std::countr_zero(Left);
    Longest = std::max(Longest, Top[K] - ((Far.Row[K] + 127) >> 8));
  }
  const int Rows = (Longest + 3) & ~3;
  for (U64 Left = Spans; Left != 0; Left &= Left - 1) {
    const int K = std::countr_zero(Left);
    U8* Pixel = Bottom + static_cast<std::ptrdiff_t>(Top[K] - 1) * StripWidth + K * Width;
    I64 V = From.Value[K];
    const I64 Step = From.Step[K];
    const int Own = Top[K] - ((Far.Row[K] + 127) >> 8);
    const int Painted = Top[K] - Rows < -TilePadRows ? Own : Rows;
    for (int Y = 0; Y < Painted; ++Y, V -= Step, Pixel -= StripWidth)
      std::memset(Pixel, static_cast<U8>(V >> 25), Width);
  }
}

#if defined(__x86_64__)
// The same fog and spans, eight units at a time.
__attribute__((target("avx2"))) U64 FogAndSpansAvx2(Samples& S, I32 Fog, const I32* Top, int Count,
                                                    I32* Rows, int& Longest) {
  const __m256i Lowering = _mm256_set1_epi32(Fog), Half = _mm256_set1_epi32(127);
  __m256i Length = _mm256_setzero_si256();
  U64 Spans = 0;
  int K = 0;
  for (; K + 8 <= Count; K += 8) {
    auto* Colour = reinterpret_cast<__m256i*>(S.Colour + K);
    _mm256_storeu_si256(Colour,
                        _mm256_max_epi32(_mm256_sub_epi32(_mm256_loadu_si256(Colour), Lowering),
                                         _mm256_setzero_si256()));
    const __m256i Below = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(S.Row + K)), Half), 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Rows + K), Below);
    const __m256i Above = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Top + K));
    const auto Bits = static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(Above, Below))));
    Spans |= static_cast<U64>(Bits) << K;
    Length = _mm256_max_epi32(Length, _mm256_sub_epi32(Above, Below));
  }
  alignas(32) I32 Lengths[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(Lengths), Length);
  Longest = *std::max_element(Lengths, Lengths + 8);
  for (; K < Count; ++K) {
    S.Colour[K] = std::max(S.Colour[K] - Fog, 0);
    Rows[K] = (S.Row[K] + 127) >> 8;
    if (Rows[K] < Top[K]) Spans |= U64{1} << K;
    Longest = std::max(Longest, Top[K] - Rows[K]);
  }
  return Spans;
}

// The units under the shadow, eight at a time.
__attribute__((target("avx2"))) U64 UnderShadowAvx2(const Samples& S, int Count, I32 ShadeX,
                                                    I32 ShadeY) {
  const __m256i CX = _mm256_set1_epi32(ShadeX), CY = _mm256_set1_epi32(ShadeY);
  const __m256i Reach = _mm256_set1_epi32(ShadowReachFixed);
  const __m256i Less = _mm256_set1_epi32(-ShadowReachFixed);
  U64 Under = 0;
  int K = 0;
  for (; K + 8 <= Count; K += 8) {
    // MapOffset: the difference's low 24 bits, sign extended.
    const __m256i SX = _mm256_srai_epi32(
        _mm256_slli_epi32(
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(S.X + K)), CX), 8),
        8);
    const __m256i SY = _mm256_srai_epi32(
        _mm256_slli_epi32(
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(S.Y + K)), CY), 8),
        8);
    const __m256i In = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpgt_epi32(SX, Less), _mm256_cmpgt_epi32(Reach, SX)),
        _mm256_and_si256(_mm256_cmpgt_epi32(SY, Less), _mm256_cmpgt_epi32(Reach, SY)));
    Under |= static_cast<U64>(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(In))))
             << K;
  }
  for (; K < Count; ++K)
    if (UnderShadow(MapOffset(S.X[K], ShadeX), MapOffset(S.Y[K], ShadeY))) Under |= U64{1} << K;
  return Under;
}

// Each unit's top lowered to its row where that lies above.
__attribute__((target("avx2"))) void RaiseTopsAvx2(I32* Top, const I32* Rows, int Count) {
  int K = 0;
  for (; K + 8 <= Count; K += 8)
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(Top + K),
        _mm256_min_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(Top + K)),
                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Rows + K))));
  for (; K < Count; ++K) Top[K] = std::min(Top[K], Rows[K]);
}

// Doubles that hold whole numbers below 2^51 as 64-bit integers.
__attribute__((target("avx2"))) inline __m256i WholeToI64(__m256d D) {
  const __m256d Magic = _mm256_set1_pd(6755399441055744.0);  // 2^52 + 2^51
  return _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(D, Magic)), _mm256_castpd_si256(Magic));
}

// The span set-up of four units, K to K + 3, as SetUpSpans works it out:
// every step is exact in double, the products being whole numbers below
// 2^48.
__attribute__((target("avx2"))) inline void SetUpFour(const Samples& Far, const Samples& Near,
                                                      const I32* Top, int K, SpanStart& Out) {
  const auto Load = [](const I32* P) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
  };
  const __m128i T = Load(Far.Row + K), C = Load(Far.Colour + K);
  const __m128i Y0 = _mm_srai_epi32(_mm_add_epi32(T, _mm_set1_epi32(127)), 8);
  const __m256d Step = _mm256_round_pd(
      _mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm_sub_epi32(Load(Near.Colour + K), C)),
                                  _mm256_set1_pd(16777216.0)),
                    _mm256_cvtepi32_pd(_mm_sub_epi32(Load(Near.Row + K), T))),
      _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  const __m128i Offset =
      _mm_sub_epi32(_mm_add_epi32(_mm_slli_epi32(Y0, 8), _mm_set1_epi32(128)), T);
  const __m256d V = _mm256_add_pd(
      _mm256_mul_pd(_mm256_cvtepi32_pd(C), _mm256_set1_pd(65536.0)),
      _mm256_round_pd(
          _mm256_mul_pd(_mm256_mul_pd(Step, _mm256_cvtepi32_pd(Offset)), _mm256_set1_pd(1.0 / 256)),
          _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
  const __m128i Rows = _mm_sub_epi32(_mm_sub_epi32(Load(Top + K), _mm_set1_epi32(1)), Y0);
  const __m256d Value = _mm256_add_pd(V, _mm256_mul_pd(_mm256_cvtepi32_pd(Rows), Step));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out.Value + K), WholeToI64(Value));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out.Step + K), WholeToI64(Step));
  _mm256_storeu_pd(Out.Values + K, Value);
  _mm256_storeu_pd(Out.Steps + K, Step);
}

// The span painting of PaintSpans into columns, one unit's rows after the
// other (ColumnStride bytes a column, ColumnPadRows of them above row 0),
// eight rows a store: the pixel values V >> 25 worked out in double, where
// V is a whole number below 2^51 and the products exact.
__attribute__((target("avx2"))) void PaintColumnsAvx2(const I32* Rows, int Longest,
                                                      const SpanStart& From, const I32* Top,
                                                      U64 Spans, U8* Columns, int ColumnStride) {
  const int Chunks = (Longest + 7) / 8;
  const __m256d Low = _mm256_setr_pd(7, 6, 5, 4), High = _mm256_setr_pd(3, 2, 1, 0);
  const __m256d Scale = _mm256_set1_pd(1.0 / 33554432.0);  // 2^-25
  for (U64 Left = Spans; Left != 0; Left &= Left - 1) {
    const int K = std::countr_zero(Left);
    U8* Column = Columns + static_cast<std::ptrdiff_t>(K) * ColumnStride;
    if (Top[K] - 8 * Chunks < -ColumnPadRows) {
      // Near the top: only the span's own rows.
      I64 V = From.Value[K];
      for (int Y = Top[K] - 1; Y >= Rows[K]; --Y, V -= From.Step[K])
        Column[Y] = static_cast<U8>(V >> 25);
      continue;
    }
    // Rows Top - 8 to Top - 1, then the eight above them.
    const __m256d Step = _mm256_set1_pd(From.Steps[K]);
    const __m256d Eight = _mm256_mul_pd(Step, _mm256_set1_pd(8.0));
    __m256d A = _mm256_sub_pd(_mm256_set1_pd(From.Values[K]), _mm256_mul_pd(Low, Step));
    __m256d B = _mm256_sub_pd(_mm256_set1_pd(From.Values[K]), _mm256_mul_pd(High, Step));
    U8* Pixel = Column + Top[K] - 8;
    for (int C = 0; C < Chunks; ++C, Pixel -= 8) {
      const __m128i Words = _mm_packs_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(A, Scale)),
                                            _mm256_cvttpd_epi32(_mm256_mul_pd(B, Scale)));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(Pixel), _mm_packus_epi16(Words, Words));
      A = _mm256_sub_pd(A, Eight);
      B = _mm256_sub_pd(B, Eight);
    }
  }
}

// Rows From to To (multiples of 16) of 64 columns into the tile's rows.
__attribute__((target("avx2"))) void ColumnsToRows(const U8* Columns, int ColumnStride, int From,
                                                   int To, U8* Tile) {
  for (int Y = From; Y < To; Y += 16)
    for (int X = 0; X < StripWidth; X += 16) {
      __m128i R[16], T[16];
      for (int I = 0; I < 16; ++I)
        R[I] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
            Columns + static_cast<std::ptrdiff_t>(X + I) * ColumnStride + Y));
      for (int I = 0; I < 16; I += 2) {
        T[I] = _mm_unpacklo_epi8(R[I], R[I + 1]);
        T[I + 1] = _mm_unpackhi_epi8(R[I], R[I + 1]);
      }
      // T[2i], T[2i+1]: columns 2i, 2i + 1 interleaved, rows 0-7 and 8-15.
      for (int Q = 0; Q < 4; ++Q) {
        const __m128i A = T[4 * Q], B = T[4 * Q + 1], C = T[4 * Q + 2], D = T[4 * Q + 3];
        R[4 * Q] = _mm_unpacklo_epi16(A, C);      // rows 0-3 of columns 4q to 4q + 3
        R[4 * Q + 1] = _mm_unpackhi_epi16(A, C);  // rows 4-7
        R[4 * Q + 2] = _mm_unpacklo_epi16(B, D);  // rows 8-11
        R[4 * Q + 3] = _mm_unpackhi_epi16(B, D);  // rows 12-15
      }
      for (int H = 0; H < 2; ++H)
        for (int J = 0; J < 4; ++J) {
          // Columns 8h to 8h + 7, rows 4j to 4j + 3, two a vector.
          const __m128i A = R[8 * H + J], B = R[8 * H + 4 + J];
          T[8 * H + 2 * J] = _mm_unpacklo_epi32(A, B);      // rows 4j, 4j + 1
          T[8 * H + 2 * J + 1] = _mm_unpackhi_epi32(A, B);  // rows 4j + 2, 4j + 3
        }
      for (int J = 0; J < 8; ++J) {
        U8* Out = Tile + static_cast<std::ptrdiff_t>(Y + 2 * J) * StripWidth + X;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), _mm_unpacklo_epi64(T[J], T[8 + J]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + StripWidth),
                         _mm_unpackhi_epi64(T[J], T[8 + J]));
      }
    }
}

// The same set-up, four units at a time where any of them has a span.
__attribute__((target("avx2"))) void SetUpSpansAvx2(const Samples& Far, const Samples& Near,
                                                    const I32* Top, U64 Spans, int Count,
                                                    SpanStart& Out) {
  int K = 0;
  for (; K + 4 <= Count; K += 4)
    if ((Spans >> K) & 15) SetUpFour(Far, Near, Top, K, Out);
  SetUpSpans(Far, Near, Top, K < 64 ? Spans >> K << K : 0, Out);
}
#endif

// Count sky samples from texture point (U, V) on, each painted into Width
// pixels.
void SkyUnits(const U8* Texture, U32 U, U32 V, U32 DU, U32 DV, int Count, int Width, U8* Pixels) {
  for (int K = 0; K < Count; ++K, U += DU, V += DV) {
    const U8 Colour = Texture[((U >> 16) & 0xFF00u) | (V >> 24)];
    for (int I = 0; I < Width; ++I) *Pixels++ = Colour;
  }
}

#if defined(__x86_64__)
// Texels At[K] in bytes K of a vector, the others 0. Unoptimised builds
// expand the insert as a macro that narrows an int inside the compiler's
// builtin, which -Wconversion then blames on the caller.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
template <std::size_t... K>
__attribute__((target("avx2"))) inline __m128i ReadTexels(const U8* Texture, const U32* At,
                                                          std::index_sequence<K...>) {
  __m128i T = _mm_setzero_si128();
  ((T = _mm_insert_epi8(T, Texture[At[K]], K)), ...);
  return T;
}
#pragma GCC diagnostic pop

// Sixteen texels, read one by one (on this class of processor gathers
// take longer than the reads they replace), in four independent chains.
__attribute__((target("avx2"))) inline __m128i SixteenTexels(const U8* Texture, const U32* At) {
  return _mm_or_si128(_mm_or_si128(ReadTexels(Texture, At, std::index_sequence<0, 1, 2, 3>()),
                                   ReadTexels(Texture, At, std::index_sequence<4, 5, 6, 7>())),
                      _mm_or_si128(ReadTexels(Texture, At, std::index_sequence<8, 9, 10, 11>()),
                                   ReadTexels(Texture, At, std::index_sequence<12, 13, 14, 15>())));
}

// The same, one pixel a sample, sixteen at a time.
__attribute__((target("avx2"))) void SkyUnitsAvx2(const U8* Texture, U32 U, U32 V, U32 DU, U32 DV,
                                                  int Count, U8* Pixels) {
  const __m256i Lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i LU = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(U)),
                                _mm256_mullo_epi32(Lanes, _mm256_set1_epi32(static_cast<int>(DU))));
  __m256i LV = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(V)),
                                _mm256_mullo_epi32(Lanes, _mm256_set1_epi32(static_cast<int>(DV))));
  const __m256i EightU = _mm256_set1_epi32(static_cast<int>(8 * DU));
  const __m256i EightV = _mm256_set1_epi32(static_cast<int>(8 * DV));
  const __m256i Row = _mm256_set1_epi32(0xFF00);
  alignas(32) U32 At[16];
  int K = 0;
  for (; K + 16 <= Count; K += 16) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(At),
                       _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(LU, 16), Row),
                                       _mm256_srli_epi32(LV, 24)));
    LU = _mm256_add_epi32(LU, EightU);
    LV = _mm256_add_epi32(LV, EightV);
    _mm256_store_si256(reinterpret_cast<__m256i*>(At + 8),
                       _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(LU, 16), Row),
                                       _mm256_srli_epi32(LV, 24)));
    LU = _mm256_add_epi32(LU, EightU);
    LV = _mm256_add_epi32(LV, EightV);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Pixels + K), SixteenTexels(Texture, At));
  }
  SkyUnits(Texture, U + static_cast<U32>(K) * DU, V + static_cast<U32>(K) * DV, DU, DV, Count - K,
           1, Pixels + K);
}

// P + k Step in lane k, for k = 0 to 3.
__attribute__((target("avx2"))) inline __m256i FourPoints(I64 P, I64 Step) {
  return _mm256_add_epi64(_mm256_set1_epi64x(P), _mm256_setr_epi64x(0, Step, 2 * Step, 3 * Step));
}

// Bits 16 to 47 of the lanes of A and then B, in order.
__attribute__((target("avx2"))) inline __m256i PointBits(__m256i A, __m256i B) {
  const __m256 Low = _mm256_shuffle_ps(_mm256_castsi256_ps(_mm256_srli_epi64(A, 16)),
                                       _mm256_castsi256_ps(_mm256_srli_epi64(B, 16)), 0x88);
  return _mm256_permute4x64_epi64(_mm256_castps_si256(Low), 0xD8);
}

// The map points of Count units from (PX, PY) on, Step apart, with 16
// fraction bits more than Fixed16: as the plain loop, eight at a time.
__attribute__((target("avx2"))) void PointsAvx2(I64 PX, I64 PY, I64 StepX, I64 StepY, int Count,
                                                Samples& S) {
  __m256i X = FourPoints(PX, StepX), Y = FourPoints(PY, StepY);
  const __m256i FourX = _mm256_set1_epi64x(4 * StepX), FourY = _mm256_set1_epi64x(4 * StepY);
  for (int K = 0; K < Count; K += 8) {
    const __m256i X4 = _mm256_add_epi64(X, FourX), Y4 = _mm256_add_epi64(Y, FourY);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(S.X + K), PointBits(X, X4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(S.Y + K), PointBits(Y, Y4));
    X = _mm256_add_epi64(X4, FourX);
    Y = _mm256_add_epi64(Y4, FourY);
  }
}

// Cells At[J] and At[J + 4], side by side.
__attribute__((target("avx2"))) inline __m256i CellPair(const __m128i* Cells, const U32* At,
                                                        int J) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(Cells + At[J])),
                                 _mm_load_si128(Cells + At[J + 4]), 1);
}

// The same, eight units at a time: the cells read one by one (faster than
// gathers) and turned into four vectors of their fields.
__attribute__((target("avx2"))) void SampleUnitsAvx2(const Sampling& A, int Count, Samples& S) {
  const __m256i Byte = _mm256_set1_epi32(0xFF), Word = _mm256_set1_epi32(0xFFFF);
  const __m256i Camera = _mm256_set1_epi32(A.Camera);
  const __m256 Scale = _mm256_set1_ps(A.Scale), Horizon = _mm256_set1_ps(A.Horizon);
  const __m256 Bottom = _mm256_set1_ps(A.Bottom), Zero = _mm256_setzero_ps();
  const auto* Cells = reinterpret_cast<const __m128i*>(A.Cells);
  alignas(32) U32 At[8];
  int K = 0;
  for (; K + 8 <= Count; K += 8) {
    const __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S.X + K));
    const __m256i Y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S.Y + K));
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(At),
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(Y, 8), _mm256_set1_epi32(0xFF00)),
                        _mm256_and_si256(_mm256_srli_epi32(X, 16), Byte)));
    const __m256i C04 = CellPair(Cells, At, 0), C15 = CellPair(Cells, At, 1);
    const __m256i C26 = CellPair(Cells, At, 2), C37 = CellPair(Cells, At, 3);
    const __m256i T0 = _mm256_unpacklo_epi32(C04, C15), T1 = _mm256_unpackhi_epi32(C04, C15);
    const __m256i T2 = _mm256_unpacklo_epi32(C26, C37), T3 = _mm256_unpackhi_epi32(C26, C37);
    const __m256i HeightBase = _mm256_unpacklo_epi64(T0, T2);
    const __m256i HeightSlopes = _mm256_unpackhi_epi64(T0, T2);
    const __m256i ColourBase = _mm256_unpacklo_epi64(T1, T3);
    const __m256i ColourSlopes = _mm256_unpackhi_epi64(T1, T3);
    // The fractions side by side in each lane, X in the low half.
    const __m256i F =
        _mm256_or_si256(_mm256_srli_epi32(_mm256_and_si256(X, Word), 1),
                        _mm256_and_si256(_mm256_slli_epi32(Y, 15), _mm256_set1_epi32(0x7FFF0000)));
    const __m256i Sum = _mm256_add_epi32(HeightBase, _mm256_madd_epi16(HeightSlopes, F));
    const __m256i Rise = _mm256_sub_epi32(
        _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_srai_epi32(Sum, 8)), Camera);
    const __m256 Row = _mm256_add_ps(Horizon, _mm256_mul_ps(_mm256_cvtepi32_ps(Rise), Scale));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(S.Row + K),
                        _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(Row, Zero), Bottom)));
    const __m256i KX =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_and_si256(ColourSlopes, Word), F), 7);
    const __m256i KY =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_andnot_si256(Word, ColourSlopes), F), 7);
    const __m256i KXY = _mm256_add_epi32(ColourBase, _mm256_add_epi32(KX, KY));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(S.Colour + K),
                        _mm256_srli_epi32(_mm256_and_si256(KXY, Word), 1));
  }
  // The rest one at a time.
  if (K < Count) {
    Samples Rest;
    for (int J = K; J < Count; ++J) {
      Rest.X[J - K] = S.X[J];
      Rest.Y[J - K] = S.Y[J];
    }
    SampleUnits(A, Count - K, Rest);
    for (int J = K; J < Count; ++J) {
      S.Row[J] = Rest.Row[J - K];
      S.Colour[J] = Rest.Colour[J - K];
    }
  }
}
#endif

}  // namespace

namespace {
bool HasAvx2() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}
}  // namespace

EnhancedRenderer::EnhancedRenderer(int Threads, bool Vectors)
    : Workers(std::max(1, Threads)), Vectors(Vectors && HasAvx2()) {
  // The shade disc's factor, 64 x distance / 3.5 capped at 63, for every
  // squared distance the sampled offsets can give.
  const int Reach = ShadowReachFixed >> 12;
  ShadeFactor.resize(static_cast<std::size_t>(2 * Reach * Reach + 1));
  for (std::size_t I = 0; I < ShadeFactor.size(); ++I) {
    const double Distance = std::sqrt(static_cast<double>(I)) / ShadeSteps;
    ShadeFactor[I] = static_cast<U8>(std::min(63.0, std::nearbyint(64.0 * Distance / 3.5)));
  }
}

void EnhancedRenderer::PrepareSize(int Width, int Height) {
  W = Width;
  H = Height;
  // A wider shape widens the view, a taller one heightens it: the 4:3 view
  // is the largest that fits.
  ViewHeight = std::min(H, W * 3 / 4);
  // Rows to a multiple of 16 for the columns' turn into rows.
  RoundedH = (H + 15) & ~15;
  Tiles.assign(static_cast<std::size_t>(Workers.Threads()),
               std::vector<U8>(static_cast<std::size_t>(StripWidth * (RoundedH + TilePadRows))));
  ColumnStride = ColumnPadRows + RoundedH;
  Columns.assign(Vectors ? static_cast<std::size_t>(Workers.Threads()) : 0,
                 std::vector<U8>(static_cast<std::size_t>(StripWidth * ColumnStride)));
  // The exact rows 100 to 199 of haze run from entry 127 down by one a row.
  Haze.resize(static_cast<std::size_t>(H));
  for (int Y = H / 2; Y < H; ++Y) {
    const I64 Below = ((2 * static_cast<I64>(Y) + 1 - H) * 100) / ViewHeight;
    Haze[static_cast<std::size_t>(Y)] = static_cast<U8>(std::max<I64>(0, 127 - Below));
  }

  // The ball's formula at this scale. The exact ball is 31 of the PC's tall
  // pixels across; round, with the same area, it has this radius.
  const double Radius = 15.5 * ViewHeight / std::sqrt(200.0 * 240.0);
  // Its centre lies on the exact ball's centre column (160.5 of 320) and on
  // a pixel centre of its row.
  const double CentreX = W / 2.0 + ViewHeight / 480.0;
  const int Reach = static_cast<int>(std::ceil(Radius));
  BallLeft = static_cast<int>(std::floor(CentreX - Radius));
  BallSide = static_cast<int>(std::ceil(CentreX + Radius)) - BallLeft;
  BallReachRows = Reach;
  BallImage.assign(static_cast<std::size_t>(BallSide * (2 * Reach + 1)), -1);
  for (int I = -Reach; I <= Reach; ++I)
    for (int J = 0; J < BallSide; ++J)
      BallImage[static_cast<std::size_t>((I + Reach) * BallSide + J)] =
          BallShade(I / Radius, (BallLeft + J + 0.5 - CentreX) / Radius);
}

void EnhancedRenderer::PrepareWorld(const WorldMaps& World) {
  // The maps are built at start-up and never change between frames (the
  // exact frame stamps the ball's shadow and restores it before it
  // returns), so the cells are worked out once; comparing the maps with the
  // copy they were worked out from costs far less than working them out,
  // and keeps the picture right for any other world.
  if (!HeightCopy.empty() && std::memcmp(HeightCopy.data(), World.HeightMap, MapBytes) == 0 &&
      std::memcmp(ColourCopy.data(), World.ColourMap, MapBytes) == 0)
    return;
  HeightCopy.assign(World.HeightMap, World.HeightMap + MapBytes);
  ColourCopy.assign(World.ColourMap, World.ColourMap + MapBytes);
  // The neighbours are found by stepping the 16-bit index, as the exact
  // samplers do.
  const U8* H = World.HeightMap;
  const U8* C = World.ColourMap;
  Cells.resize(MapBytes);
  for (U32 K = 0; K < MapBytes; ++K) {
    const U32 L = (K - 1) & 0xFFFFu, R = (K + 1) & 0xFFFFu;
    const U32 Up = (K - 256) & 0xFFFFu, Down = (K + 256) & 0xFFFFu;
    Cells[K] = {(H[L] + H[Up]) << 15,
                {static_cast<I16>(H[R] - H[L]), static_cast<I16>(H[Down] - H[Up])},
                256 * (C[L] + C[Up]),
                {static_cast<I16>(C[R] - C[L]), static_cast<I16>(C[Down] - C[Up])}};
  }
  // The sky's texture is the height map, each texel as the sky ramp entry.
  SkyTexture.resize(MapBytes);
  for (int K = 0; K < MapBytes; ++K) SkyTexture[static_cast<std::size_t>(K)] = SkyColour(H[K]);
}

void EnhancedRenderer::PrepareFrame(const SceneState& Scene, const TableSet& Tables) {
  const auto Left = static_cast<std::size_t>(Sub16(Scene.Heading, 256) & 2047);
  const auto Right = static_cast<std::size_t>(Add16(Scene.Heading, 256) & 2047);
  const I64 CosL = Tables.CosTable[Left], SinL = Tables.SinTable[Left];
  const I64 CosR = Tables.CosTable[Right], SinR = Tables.SinTable[Right];

  // Depth slices at least W / 320 times as dense as the exact frame's 49,
  // their distances on the same curve: 1 + 104 (n^2 - 4) / 2496 for n from
  // 50 down to 2, here in fine steps of n.
  const int Count = std::max(ExactSlices, (ExactSlices * W + ScreenWidth - 1) / ScreenWidth);
  const I64 Steps = Count - 1;
  const I64 Square = Steps * Steps;
  Slices.resize(static_cast<std::size_t>(Count));
  const I64 EightView = 8 * static_cast<I64>(ViewHeight);
  const I64 Edge = 4 * static_cast<I64>(ViewHeight) - 3 * static_cast<I64>(W);
  BallBefore = Slices.size();
  for (int S = 0; S < Count; ++S) {
    const I64 N = 50 * Steps - 48 * S;                                             // n times Steps
    const I64 T = 65536 + (104 * 65536 * (N * N - 4 * Square)) / (2496 * Square);  // 16.16
    Slice& E = Slices[static_cast<std::size_t>(S)];
    // Across the picture u runs from the 4:3 view's left edge (0) to its
    // right edge (1), 6 / (8 ViewHeight) a column; the picture's left edge
    // lies at u = (4 ViewHeight - 3 W) / (8 ViewHeight).
    const I64 DX = T * (CosR - CosL), DY = T * (SinR - SinL);
    E.X = static_cast<I64>(Scene.PosX) * 65536 + T * CosL + DX * Edge / EightView;
    E.Y = static_cast<I64>(Scene.PosY) * 65536 + T * SinL + DY * Edge / EightView;
    E.HalfX = DX * 3 / EightView;
    E.HalfY = DY * 3 / EightView;
    // The slice's points lie 0.7071 t ahead of the camera, the shadow's
    // cells within 5 units of the ball's point 20 units ahead.
    E.Shadowed = std::abs(T * 46341 / 65536 - 20 * 65536) < 11 * 32768;
    // The exact frame's 256 / z rows per unit, z being 256 t / 12, scaled
    // from 200 rows to the view's.
    E.Scale = static_cast<float>(12.0 * ViewHeight * 65536.0 / (200.0 * static_cast<double>(T)));
    E.Fog = static_cast<I32>(T / 768);  // 4 z
    if (BallBefore == Slices.size() && T < BallDistance * 65536)
      BallBefore = static_cast<std::size_t>(S);
  }

  // The sky: the exact row r shows the plane at 2000000 / (110 - r), r + 0.5
  // being the row's centre; row y here has its centre at the exact
  // 100 + (2y + 1 - H) 100 / ViewHeight. Across a row the chord runs
  // from the left edge's direction (u = 0) toward the right one's (u = 1),
  // the exact samples lying half a pixel left of their pixels' centres.
  const U64 X6 = static_cast<U64>(static_cast<U32>(Scene.PosX) << 6) << 32;
  const U64 Y6 = static_cast<U64>(static_cast<U32>(Scene.PosY) << 6) << 32;
  const __int128 Denominator = static_cast<__int128>(5120) * ViewHeight;
  const __int128 U0 = 640 * (4 * static_cast<I64>(ViewHeight) + 3 * (1 - static_cast<I64>(W))) -
                      8 * static_cast<I64>(ViewHeight);  // u at column 0, times Denominator
  Sky.resize(static_cast<std::size_t>(H / 2));
  for (int Y = 0; Y < H / 2; ++Y) {
    const I64 D = (I64{4000000} * ViewHeight) /
                  (21 * static_cast<I64>(ViewHeight) - (2 * static_cast<I64>(Y) + 1 - H) * 200);
    const auto Point = [&](I64 Cos, I64 Diff, __int128 U) {
      return static_cast<U64>(static_cast<unsigned __int128>(
          (static_cast<__int128>(D) * (Cos * Denominator + U * Diff) << 32) / Denominator));
    };
    const auto Step = [&](I64 Diff) {
      return static_cast<U64>(static_cast<unsigned __int128>(
          (static_cast<__int128>(D) * Diff * 3840 << 32) / Denominator));
    };
    Sky[static_cast<std::size_t>(Y)] = {X6 + Point(CosL, CosR - CosL, U0),
                                        Y6 + Point(SinL, SinR - SinL, U0), Step(CosR - CosL),
                                        Step(SinR - SinL)};
  }

  // The ball's centre: the exact centre row, 100 + (altitude - camera)
  // 256 / 682 + 0.5, on the view's scale, taken to the pixel.
  const I64 Rise = static_cast<I64>(Scene.BallAltitude) - Scene.CameraAltitude;
  BallCentreRow = static_cast<int>(
      FloorDiv(static_cast<I64>(H) * 136400 + (512 * Rise + 682) * ViewHeight, 272800));

  // The shadow lies around the centre of the cell under the ball's point,
  // 20 units ahead of the camera.
  const auto A = static_cast<std::size_t>(Scene.Heading & 2047);
  const I32 BallX = Add32(Scene.PosX, Mul32(Tables.CosTable[A], 20));
  const I32 BallY = Add32(Scene.PosY, Mul32(Tables.SinTable[A], 20));
  ShadowX = static_cast<I32>((static_cast<U32>(BallX) & 0xFFFF0000u) | 0x8000u);
  ShadowY = static_cast<I32>((static_cast<U32>(BallY) & 0xFFFF0000u) | 0x8000u);
}

template <bool Avx2>
inline __attribute__((always_inline)) void EnhancedRenderer::DrawStripWith(int Strip, int Thread,
                                                                           const SceneState& Scene,
                                                                           EnhancedFrame& Frame,
                                                                           int Left, int Right) {
  const int Start = Strip * StripWidth;
  const int From = std::max(Start, Left);
  const int To = std::min({Start + StripWidth, Right, W});
  if (From >= To) return;
  const int Width = Scene.LowDetail ? 2 : 1;
  // The column units of this strip that touch the window, drawn into this
  // thread's tile: StripWidth columns a row, at hand in the cache, copied
  // into the frame at the end.
  const int FirstUnit = (From - Start) / Width;
  const int EndUnit = (To - Start + Width - 1) / Width;
  const int Count = EndUnit - FirstUnit;
  U8* const Tile = Tiles[static_cast<std::size_t>(Thread)].data() + TilePadRows * StripWidth;
  const auto TileRow = [&](int Y) { return Tile + static_cast<std::ptrdiff_t>(Y) * StripWidth; };

  // Terrain, near to far, with the exact frame's samplers carried to finer
  // steps: heights keep their fraction, colours stay 8.8. Rows are kept
  // with 8 fraction bits; a pixel belongs to a span when its centre does.
  // The exact frame paints far to near, each span from the farther
  // sample's row down to the nearer one's; what stays of it is the nearest
  // span over each pixel, and the spans of a column cover one run of rows,
  // from the nearest sample's row up to the highest row reached. So each
  // span is painted here only above the part already painted (Top), every
  // pixel once, as the exact order would leave it.
  I32 Top[StripWidth], Nearest[StripWidth], BallTop[StripWidth];
  const I32 Camera = Scene.CameraAltitude * 256;
  const auto Horizon = static_cast<float>(H * 128);
  const auto Bottom = static_cast<float>(H * 256);
  Samples Buffers[2];
  Samples* Far = &Buffers[0];
  Samples* Near = &Buffers[1];
  SpanStart Spans;
  const I32 ShadeX = ShadowX, ShadeY = ShadowY;
  const U8* Shade = ShadeFactor.data();
  U8* const Units = Tile + FirstUnit * Width;
#if defined(__x86_64__)
  // The vector painter's columns, one a tile column.
  U8* const UnitColumns = Avx2 ? Columns[static_cast<std::size_t>(Thread)].data() +
                                     static_cast<std::ptrdiff_t>(FirstUnit) * ColumnStride +
                                     ColumnPadRows
                               : nullptr;
#endif
  for (std::size_t S = Slices.size(); S-- > 0;) {
    const Slice E = Slices[S];
    Samples& Point = *Far;
    // From the first unit's centre, in half columns from the left edge.
    const I64 Centre2 = 2 * static_cast<I64>(Start + FirstUnit * Width) + Width;
    I64 PX = E.X + E.HalfX * Centre2;
    I64 PY = E.Y + E.HalfY * Centre2;
    const I64 StepX = E.HalfX * 2 * Width;
    const I64 StepY = E.HalfY * 2 * Width;
#if defined(__x86_64__)
    if constexpr (Avx2)
      PointsAvx2(PX, PY, StepX, StepY, Count, Point);
    else
#endif
      for (int K = 0; K < Count; ++K, PX += StepX, PY += StepY) {
        Point.X[K] = static_cast<I32>(static_cast<U32>(static_cast<U64>(PX >> 16)));
        Point.Y[K] = static_cast<I32>(static_cast<U32>(static_cast<U64>(PY >> 16)));
      }
    const Sampling Args{Cells.data(), Camera, E.Scale, Horizon, Bottom};
#if defined(__x86_64__)
    if constexpr (Avx2)
      SampleUnitsAvx2(Args, Count, Point);
    else
#endif
      SampleUnits(Args, Count, Point);
    if (E.Shadowed) {
      U64 Under = 0;
#if defined(__x86_64__)
      if constexpr (Avx2)
        Under = UnderShadowAvx2(Point, Count, ShadeX, ShadeY);
      else
#endif
        for (int K = 0; K < Count; ++K)
          if (UnderShadow(MapOffset(Point.X[K], ShadeX), MapOffset(Point.Y[K], ShadeY)))
            Under |= U64{1} << K;
      for (; Under != 0; Under &= Under - 1) {
        const int K = std::countr_zero(Under);
        const I32 QX = (MapOffset(Point.X[K], ShadeX) + 2048) >> 12;
        const I32 QY = (MapOffset(Point.Y[K], ShadeY) + 2048) >> 12;
        Point.Colour[K] = Point.Colour[K] * Shade[QX * QX + QY * QY] / 63;
      }
    }
    if (S + 1 == Slices.size()) {
      // The nearest samples paint nothing: they end the spans behind them.
      for (int K = 0; K < Count; ++K) {
        Point.Colour[K] = std::max(Point.Colour[K] - E.Fog, 0);
        Top[K] = Nearest[K] = (Point.Row[K] + 127) >> 8;
      }
    } else {
#if defined(__x86_64__)
      if constexpr (Avx2) {
        I32 Rows[StripWidth];
        int Longest;
        const U64 Painted = FogAndSpansAvx2(Point, E.Fog, Top, Count, Rows, Longest);
        SetUpSpansAvx2(Point, *Near, Top, Painted, Count, Spans);
        if (Width == 1)
          PaintColumnsAvx2(Rows, Longest, Spans, Top, Painted, UnitColumns, ColumnStride);
        else
          PaintSpans<2>(Point, Spans, Top, Painted, Units);
        RaiseTopsAvx2(Top, Rows, Count);
      } else
#endif
      {
        const U64 Painted = FogAndSpans(Point, E.Fog, Top, Count);
        SetUpSpans(Point, *Near, Top, Painted, Spans);
        if (Width == 1)
          PaintSpans<1>(Point, Spans, Top, Painted, Units);
        else
          PaintSpans<2>(Point, Spans, Top, Painted, Units);
        for (U64 Rest = Painted; Rest != 0; Rest &= Rest - 1) {
          const int K = std::countr_zero(Rest);
          Top[K] = (Point.Row[K] + 127) >> 8;
        }
      }
    }
    // The exact frame paints the ball before the spans of the slices from
    // BallBefore on, the last of which this slice has painted: they cover it.
    if (S + 1 == BallBefore) std::copy(Top, Top + Count, BallTop);
    std::swap(Far, Near);
  }

  // The sky above the horizon and haze below it, where no span lies.
  const U8* Texture = SkyTexture.data();
  const int HalfH = H / 2;
  U8 Line[StripWidth];
  // Rows above every unit's top and below every unit's nearest row show
  // the background whole, rows from the lowest top to the highest nearest
  // row none of it.
  const int AllAbove = *std::min_element(Top, Top + Count);
  const int NoneFrom = *std::max_element(Top, Top + Count);
  const int NoneTo = *std::min_element(Nearest, Nearest + Count);
  const int AllBelow = *std::max_element(Nearest, Nearest + Count);
#if defined(__x86_64__)
  if (Avx2 && Width == 1 && AllAbove < AllBelow)
    ColumnsToRows(UnitColumns - static_cast<std::ptrdiff_t>(FirstUnit) * ColumnStride, ColumnStride,
                  AllAbove & ~15, std::min((AllBelow + 15) & ~15, RoundedH), Tile);
#endif
  for (int Y = 0; Y < H; ++Y) {
    if (Y >= NoneFrom && Y < NoneTo) {
      Y = NoneTo - 1;
      continue;
    }
    const bool Whole = Y < AllAbove || Y >= AllBelow;
    U8* Row = Whole ? TileRow(Y) + FirstUnit * Width : Line;
    if (Y < HalfH) {
      // One sample per unit, at the unit's left pixel; the texture point
      // of the strip's first column exactly, the steps in 32 bits from
      // there, whichever of its columns are drawn.
      const SkyRow R = Sky[static_cast<std::size_t>(Y)];
      const auto X = static_cast<U64>(Start);
      const auto DU = static_cast<U32>((R.DU * static_cast<U64>(Width)) >> 32);
      const auto DV = static_cast<U32>((R.DV * static_cast<U64>(Width)) >> 32);
      const auto U = static_cast<U32>((R.U + X * R.DU) >> 32) + static_cast<U32>(FirstUnit) * DU;
      const auto V = static_cast<U32>((R.V + X * R.DV) >> 32) + static_cast<U32>(FirstUnit) * DV;
#if defined(__x86_64__)
      if (Avx2 && Width == 1)
        SkyUnitsAvx2(Texture, U, V, DU, DV, Count, Row);
      else
#endif
        SkyUnits(Texture, U, V, DU, DV, Count, Width, Row);
    } else {
      std::memset(Row, Haze[static_cast<std::size_t>(Y)], static_cast<std::size_t>(Count * Width));
    }
    if (Whole) continue;
    U8* Out = TileRow(Y) + FirstUnit * Width;
    for (int K = 0; K < Count; ++K)
      if (Y < Top[K] || Y >= Nearest[K])
        std::memcpy(Out + K * Width, Line + K * Width, static_cast<std::size_t>(Width));
  }

  // The ball, over what the spans behind it painted.
  const int BallFrom = std::max(From, BallLeft), BallTo = std::min(To, BallLeft + BallSide);
  for (int I = -BallReachRows; I <= BallReachRows; ++I) {
    const int Y = BallCentreRow + I;
    if (Y < 0 || Y >= H) continue;
    const I16* Entry = &BallImage[static_cast<std::size_t>((I + BallReachRows) * BallSide)];
    U8* Row = TileRow(Y) - Start;
    for (int X = BallFrom; X < BallTo; ++X) {
      const int K = (X - Start) / Width - FirstUnit;
      if (Entry[X - BallLeft] >= 0 && (Y < BallTop[K] || Y >= Nearest[K]))
        Row[X] = static_cast<U8>(Entry[X - BallLeft]);
    }
  }

  // The caption in the bottom-right corner, in the PC's glyphs scaled by
  // whole pixels.
  const int Scale = std::max(1, ViewHeight / ScreenHeight);
  const auto Length = static_cast<int>(static_cast<U8>(Caption[0]));
  const int CaptionLeft = W - 8 * Scale * Length, CaptionTop = H - 8 * Scale;
  for (int K = 0; K < Length; ++K) {
    const int Glyph = static_cast<U8>(Caption[static_cast<std::size_t>(K + 1)]) - 1;
    const int X0 = CaptionLeft + 8 * Scale * K;
    for (int Y = 0; Y < 8 * Scale; ++Y) {
      const U8 Bits = RomFont[static_cast<std::size_t>(8 * Glyph + Y / Scale)];
      U8* Row = TileRow(CaptionTop + Y) - Start;
      for (int X = std::max(From, X0); X < std::min(To, X0 + 8 * Scale); ++X)
        if (Bits & (0x80u >> ((X - X0) / Scale))) Row[X] = CaptionColour;
    }
  }

  U8* Out = Frame.Pixels.data() + From;
  if (To - From == StripWidth)
    for (int Y = 0; Y < H; ++Y, Out += W) std::memcpy(Out, TileRow(Y), StripWidth);
  else
    for (int Y = 0; Y < H; ++Y, Out += W)
      std::memcpy(Out, TileRow(Y) + (From - Start), static_cast<std::size_t>(To - From));
}

// Two copies of the strip's drawing: the vector one compiled for AVX2
// throughout, since moving between its vector code and code compiled
// without it costs dearly on some processors.
void EnhancedRenderer::DrawStrip(int Strip, int Thread, const SceneState& Scene,
                                 EnhancedFrame& Frame, int Left, int Right) {
#if defined(__x86_64__)
  if (Vectors) {
    DrawStripAvx2(Strip, Thread, Scene, Frame, Left, Right);
    return;
  }
#endif
  DrawStripWith<false>(Strip, Thread, Scene, Frame, Left, Right);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void EnhancedRenderer::DrawStripAvx2(int Strip, int Thread,
                                                                     const SceneState& Scene,
                                                                     EnhancedFrame& Frame, int Left,
                                                                     int Right) {
  DrawStripWith<true>(Strip, Thread, Scene, Frame, Left, Right);
}
#endif

void EnhancedRenderer::Render(const SceneState& Scene, const WorldMaps& World,
                              const TableSet& Tables, int Width, int Height, EnhancedFrame& Frame) {
  Width = std::clamp(Width, EnhancedMinWidth, EnhancedMaxWidth);
  Height = std::clamp(Height, EnhancedMinHeight, EnhancedMaxHeight);
  if (Frame.Width != Width || Frame.Height != Height) {
    Frame.Width = Width;
    Frame.Height = Height;
    Frame.Pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), 0);
    Frame.LastHalfWidth = -1;
  }
  if (W != Width || H != Height) PrepareSize(Width, Height);
  PrepareWorld(World);
  PrepareFrame(Scene, Tables);

  // As the exact presentation: the whole picture after a change of the
  // window, otherwise only the centred window of the same fraction.
  int Left = 0, Right = W;
  if (Frame.LastHalfWidth == Scene.HalfWidth) {
    const int Half = std::clamp<int>(Scene.HalfWidth, 0, ScreenWidth / 2);
    Left = static_cast<int>(static_cast<I64>(ScreenWidth / 2 - Half) * W / ScreenWidth);
    Right = W - Left;
  }
  Frame.LastHalfWidth = Scene.HalfWidth;
  if (Left >= Right) return;
  // The strips fall into one run of neighbours a thread, taken in turn
  // from each run: the strips drawn at the same time lie far apart, so
  // that no two threads write the same cache lines of the picture, while
  // threads that finish early still help the others. The last strip of
  // each run is drawn in two halves, so that the threads end at about the
  // same time. (No byte depends on how the strips are split or shared.)
  const int First = Left / StripWidth;
  const int Strips = (Right - 1) / StripWidth + 1 - First;
  const int Runs = std::min(Workers.Threads(), Strips);
  Order.clear();
  for (int I = 0; I * Runs < Strips + Runs; ++I)
    for (int R = 0; R < Runs; ++R) {
      const int From = R * Strips / Runs, To = (R + 1) * Strips / Runs;
      if (From + I >= To) continue;
      const int Strip = First + From + I;
      if (Runs > 1 && From + I == To - 1) {
        Order.push_back({Strip, 0});
        Order.push_back({Strip, 1});
      } else {
        Order.push_back({Strip, -1});
      }
    }
  Workers.Run(static_cast<int>(Order.size()), [&](int K, int Thread) {
    const auto [Strip, Half] = Order[static_cast<std::size_t>(K)];
    const int Middle = Strip * StripWidth + StripWidth / 2;
    DrawStrip(Strip, Thread, Scene, Frame, Half == 1 ? std::max(Left, Middle) : Left,
              Half == 0 ? std::min(Right, Middle) : Right);
  });
}
