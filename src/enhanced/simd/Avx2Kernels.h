// The AVX2 kernels of the enhanced picture's strips: each gives the bytes
// of its plain twin in StripKernels.h. Compiled for AVX2 function by
// function and inlined into the strip painter's AVX2 copy, since moving
// between vector code and code compiled without it costs dearly on some
// processors.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "enhanced/StripKernels.h"

// Count colours into the frame past the cache: a frame's pixels are not
// read again while it is drawn, and each cache line loaded before it is
// overwritten would cost as much as the writing.
__attribute__((target("avx2"))) inline void StreamRow(const U32* From, U32* To, int Count) {
  int K = 0;
  for (; K < Count && (reinterpret_cast<std::uintptr_t>(To + K) & 31) != 0; ++K)
    _mm_stream_si32(reinterpret_cast<int*>(To + K), static_cast<int>(From[K]));
  for (; K + 8 <= Count; K += 8)
    _mm256_stream_si256(reinterpret_cast<__m256i*>(To + K),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(From + K)));
  for (; K < Count; ++K) _mm_stream_si32(reinterpret_cast<int*>(To + K), static_cast<int>(From[K]));
}

// The colours of eight shades in a vector, each read on its own (a gather
// takes longer here), the shades four to a read.
__attribute__((target("avx2"))) inline __m256i ColoursOf(const Shade* S, const U32* Colour) {
  U64 A, B;
  std::memcpy(&A, S, 8);
  std::memcpy(&B, S + 4, 8);
  const auto C = [&](U64 V, int I) { return static_cast<int>(Colour[(V >> (16 * I)) & 0xFFFF]); };
  return _mm256_setr_epi32(C(A, 0), C(A, 1), C(A, 2), C(A, 3), C(B, 0), C(B, 1), C(B, 2), C(B, 3));
}

// Count shades turned into their colours, into a row of the strip: a store
// of eight instead of eight stores.
__attribute__((target("avx2"))) inline void TurnColours(const Shade* Shades, const U32* Colour,
                                                        U32* To, int Count) {
  int K = 0;
  for (; K + 8 <= Count; K += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(To + K), ColoursOf(Shades + K, Colour));
  for (; K < Count; ++K) To[K] = Colour[Shades[K]];
}

// The same straight into the frame past the cache, for rows nothing is
// laid over: their colours are not written and read back.
__attribute__((target("avx2"))) inline void StreamColours(const Shade* Shades, const U32* Colour,
                                                          U32* To, int Count) {
  int K = 0;
  for (; K < Count && (reinterpret_cast<std::uintptr_t>(To + K) & 31) != 0; ++K)
    _mm_stream_si32(reinterpret_cast<int*>(To + K), static_cast<int>(Colour[Shades[K]]));
  for (; K + 8 <= Count; K += 8)
    _mm256_stream_si256(reinterpret_cast<__m256i*>(To + K), ColoursOf(Shades + K, Colour));
  for (; K < Count; ++K)
    _mm_stream_si32(reinterpret_cast<int*>(To + K), static_cast<int>(Colour[Shades[K]]));
}

// The same fog and spans, eight units at a time.
__attribute__((target("avx2"))) inline U64 FogAndSpansAvx2(Samples& S, I32 Fog, const I32* Top,
                                                           int Count, I32* Rows, int& Longest) {
  const __m256i Lowering = _mm256_set1_epi32(Fog), Half = _mm256_set1_epi32(RowRound);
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
  return FogAndSpansFrom(K, S, Fog, Top, Count, Rows, Longest, Spans);
}

// The units under the shadow, eight at a time.
__attribute__((target("avx2"))) inline U64 UnderShadowAvx2(const Samples& S, int Count, I32 ShadeX,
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
__attribute__((target("avx2"))) inline void RaiseTopsAvx2(I32* Top, const I32* Rows, int Count) {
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
  const __m128i Y0 = _mm_srai_epi32(_mm_add_epi32(T, _mm_set1_epi32(RowRound)), 8);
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

// The span painting of PaintSpans into columns, two units' rows at a time
// (ColumnStride bytes a column, ColumnPadRows of them above row 0), eight
// rows a store: the shades V >> 17 worked out in double, where V is
// a whole number below 2^51 and the products exact, and so are they
// scaled by 2^-17 first.
__attribute__((target("avx2"))) inline void PaintColumnsAvx2(const I32* Rows, int Longest,
                                                             const SpanStart& From, const I32* Top,
                                                             U64 Spans, Shade* Columns,
                                                             int ColumnStride) {
  const int Chunks = (Longest + 7) / 8;
  const __m256d Low = _mm256_setr_pd(7, 6, 5, 4), High = _mm256_setr_pd(3, 2, 1, 0);
  const __m256d Scale = _mm256_set1_pd(1.0 / 131072.0);  // 2^-17
  // A span's rows Top - 8 to Top - 1 (A, B), then the eight above them.
  struct Painter {
    __m256d A, B, Eight;
    Shade* Pixel;
  };
  const auto Begin = [&](int K) __attribute__((target("avx2"))) {
    const __m256d Step = _mm256_mul_pd(_mm256_set1_pd(From.Steps[K]), Scale);
    const __m256d Value = _mm256_mul_pd(_mm256_set1_pd(From.Values[K]), Scale);
    return Painter{_mm256_sub_pd(Value, _mm256_mul_pd(Low, Step)),
                   _mm256_sub_pd(Value, _mm256_mul_pd(High, Step)),
                   _mm256_mul_pd(Step, _mm256_set1_pd(8.0)),
                   Columns + static_cast<std::ptrdiff_t>(K) * ColumnStride + Top[K] - 8};
  };
  const auto Chunk = [](Painter & P) __attribute__((target("avx2"))) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(P.Pixel),
                     _mm_packus_epi32(_mm256_cvttpd_epi32(P.A), _mm256_cvttpd_epi32(P.B)));
    P.A = _mm256_sub_pd(P.A, P.Eight);
    P.B = _mm256_sub_pd(P.B, P.Eight);
    P.Pixel -= 8;
  };
  // Two spans to a turn of the loop, whose own steps they share: a slice's
  // spans are all painted the same number of rows.
  int Waiting = -1;
  for (U64 Left = Spans; Left != 0; Left &= Left - 1) {
    const int K = std::countr_zero(Left);
    if (Top[K] - 8 * Chunks < -ColumnPadRows) {
      PaintOwnRows(Columns + static_cast<std::ptrdiff_t>(K) * ColumnStride, Top[K], Rows[K],
                   From.Value[K], From.Step[K]);
      continue;
    }
    if (Waiting < 0) {
      Waiting = K;
      continue;
    }
    Painter P = Begin(Waiting), Q = Begin(K);
    for (int C = 0; C < Chunks; ++C) {
      Chunk(P);
      Chunk(Q);
    }
    Waiting = -1;
  }
  if (Waiting >= 0) {
    Painter P = Begin(Waiting);
    for (int C = 0; C < Chunks; ++C) Chunk(P);
  }
}

// Rows From to To (multiples of 16) of 64 columns into the tile's rows,
// eight by eight.
__attribute__((target("avx2"))) inline void ColumnsToRows(const Shade* Columns, int ColumnStride,
                                                          int From, int To, Shade* Tile) {
  for (int Y = From; Y < To; Y += 8)
    for (int X = 0; X < StripWidth; X += 8) {
      __m128i R[8], T[8];
      for (int I = 0; I < 8; ++I)
        R[I] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
            Columns + static_cast<std::ptrdiff_t>(X + I) * ColumnStride + Y));
      // Columns 2i and 2i + 1 interleaved, rows 0-3 and 4-7.
      for (int I = 0; I < 8; I += 2) {
        T[I] = _mm_unpacklo_epi16(R[I], R[I + 1]);
        T[I + 1] = _mm_unpackhi_epi16(R[I], R[I + 1]);
      }
      // Columns 0-3 and 4-7, two rows a vector.
      for (int Q = 0; Q < 2; ++Q) {
        R[4 * Q] = _mm_unpacklo_epi32(T[4 * Q], T[4 * Q + 2]);          // rows 0, 1
        R[4 * Q + 1] = _mm_unpackhi_epi32(T[4 * Q], T[4 * Q + 2]);      // rows 2, 3
        R[4 * Q + 2] = _mm_unpacklo_epi32(T[4 * Q + 1], T[4 * Q + 3]);  // rows 4, 5
        R[4 * Q + 3] = _mm_unpackhi_epi32(T[4 * Q + 1], T[4 * Q + 3]);  // rows 6, 7
      }
      for (int J = 0; J < 4; ++J) {
        Shade* Out = Tile + static_cast<std::ptrdiff_t>(Y + 2 * J) * StripWidth + X;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), _mm_unpacklo_epi64(R[J], R[4 + J]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + StripWidth),
                         _mm_unpackhi_epi64(R[J], R[4 + J]));
      }
    }
}

// The same set-up, four units at a time where any of them has a span.
__attribute__((target("avx2"))) inline void SetUpSpansAvx2(const Samples& Far, const Samples& Near,
                                                           const I32* Top, U64 Spans, int Count,
                                                           SpanStart& Out) {
  int K = 0;
  for (; K + 4 <= Count; K += 4)
    if ((Spans >> K) & 15) SetUpFour(Far, Near, Top, K, Out);
  SetUpSpans(Far, Near, Top, K < 64 ? Spans >> K << K : 0, Out);
}

// Sixteen 16-bit lanes of byte pairs picked by Pairs from the run of 16
// texels at At.
__attribute__((target("avx2"))) inline __m256i TexelRun(const U8* At, __m256i Pairs) {
  return _mm256_shuffle_epi8(
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(At))), Pairs);
}

// The texel pairs of eight samples of level L (their points less half a
// texel, U and V) from row Below under theirs on, in the low halves of
// their lanes.
template <int L>
__attribute__((target("avx2"))) inline __m256i TexelPairs(const U8* Level, __m256i U, __m256i V,
                                                          __m256i Below) {
  const __m256i Rows = _mm256_add_epi32(_mm256_srli_epi32(U, 24 + L), Below);
  const __m256i At =
      _mm256_add_epi32(_mm256_mullo_epi32(Rows, _mm256_set1_epi32(SkyPyramid::Stride(L))),
                       _mm256_srli_epi32(V, 24 + L));
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(Level), At, 1);
}

// The upper halves of the lanes of Even and then Odd, alternately: the
// samples in order where Even holds the even ones and Odd the odd ones.
__attribute__((target("avx2"))) inline __m256i UpperHalves(__m256i Even, __m256i Odd) {
  return _mm256_blend_epi16(_mm256_srli_epi32(Even, 16), Odd, 0xAA);
}
// The same of the lower halves.
__attribute__((target("avx2"))) inline __m256i LowerHalves(__m256i Even, __m256i Odd) {
  return _mm256_blend_epi16(Even, _mm256_slli_epi32(Odd, 16), 0xAA);
}

// The texel pairs of sixteen samples of level L, from runs of 16 texels
// of rows Row to Row + Reach + 1 from column Column on, among which the
// samples' rows lie within the first Reach + 1: Top those of their rows,
// Bottom those of the rows below. PU, PV: the samples' points' upper 16
// bits, in order.
template <int L, U32 Reach>
__attribute__((target("avx2"))) inline void TexelRuns(const U8* Level, U32 Row, U32 Column,
                                                      __m256i PU, __m256i PV, __m256i& Top,
                                                      __m256i& Bottom) {
  constexpr int Stride = SkyPyramid::Stride(L);
  constexpr U32 Mask = SkyPyramid::Side(L) - 1;
  // Each sample's row and column in the upper byte of its lane, copied
  // into both bytes: its rows picked by comparing the row, the column
  // less the run's first giving the pair's indices (C, C + 1), byte by
  // byte at the finest level, whose columns fill the byte.
  const __m256i UpperBytes = _mm256_setr_epi8(1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15,
                                              1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15);
  const __m256i Rows = _mm256_shuffle_epi8(L == 0 ? PU : _mm256_srli_epi16(PU, L), UpperBytes);
  const __m256i FirstRow = _mm256_set1_epi8(static_cast<char>(Row));
  const __m256i Pair = _mm256_set1_epi16(0x0100);
  __m256i Pairs;
  if constexpr (L == 0) {
    Pairs = _mm256_add_epi8(_mm256_shuffle_epi8(PV, UpperBytes),
                            _mm256_sub_epi8(Pair, _mm256_set1_epi8(static_cast<char>(Column))));
  } else {
    const __m256i Columns = _mm256_srli_epi16(
        _mm256_sub_epi16(PV, _mm256_set1_epi16(static_cast<short>(Column << (8 + L)))), L);
    Pairs = _mm256_add_epi8(_mm256_shuffle_epi8(Columns, UpperBytes), Pair);
  }
  const U8* First = Level + Column + Row * Stride;
  __m256i Run[Reach + 2];
  for (U32 K = 0; K < Reach + 2; ++K) Run[K] = TexelRun(First + K * Stride, Pairs);
  // Each sample's pairs from the second row, or from the first where its
  // row is the first, then from each further row where its row is that.
  const __m256i OnFirst = _mm256_cmpeq_epi8(Rows, FirstRow);
  Top = _mm256_blendv_epi8(Run[1], Run[0], OnFirst);
  Bottom = _mm256_blendv_epi8(Run[2], Run[1], OnFirst);
  for (U32 K = 2; K <= Reach; ++K) {
    const __m256i On =
        _mm256_cmpeq_epi8(Rows, _mm256_set1_epi8(static_cast<char>((Row + K) & Mask)));
    Top = _mm256_blendv_epi8(Top, Run[K], On);
    Bottom = _mm256_blendv_epi8(Bottom, Run[K + 1], On);
  }
}

// SkyValue in sixteen 16-bit lanes, for samples 0 to 15 of level L from
// their points less half a texel: UA holds those of the even samples, UB
// of the odd ones; (U, V) is the first one's. Each sample's texel pairs,
// (C, C + 1) of rows R and R + 1, come as two bytes of its lane: picked
// from runs of 16 texels of four rows where the samples lie within them,
// of five or seven where they lie within those, else gathered.
template <int L>
__attribute__((target("avx2"))) inline __m256i SkyValuesAvx2(const U8* Level,
                                                             const SkyRuns<16, L>& Runs, U32 U,
                                                             U32 V, __m256i UA, __m256i UB,
                                                             __m256i VA, __m256i VB) {
  // The upper 16 bits of each point: its texel's row or column over 8 + L
  // bits of fraction.
  const __m256i PU = UpperHalves(UA, UB);
  const __m256i PV = UpperHalves(VA, VB);
  // The fractions: across in 64ths as byte weights (64 - f, f), down in
  // 256ths shifted for the rounding multiply.
  const __m256i Across = _mm256_and_si256(_mm256_srli_epi16(PV, L + 2), _mm256_set1_epi16(0x3F));
  const __m256i Weights =
      _mm256_add_epi16(_mm256_mullo_epi16(Across, _mm256_set1_epi16(255)), _mm256_set1_epi16(64));
  const __m256i Down =
      _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(PU, L), _mm256_set1_epi16(0xFF)), 7);
  __m256i Top, Bottom;
  U32 Row, Column;
  const U32 Reach = Runs.Reach(U, V, Row, Column);
  if (Reach <= 2) {
    TexelRuns<L, 2>(Level, Row, Column, PU, PV, Top, Bottom);
  } else if (Reach <= 3) {
    TexelRuns<L, 3>(Level, Row, Column, PU, PV, Top, Bottom);
  } else if (Reach <= 5) {
    TexelRuns<L, 5>(Level, Row, Column, PU, PV, Top, Bottom);
  } else {
    const __m256i Zero = _mm256_setzero_si256(), One = _mm256_set1_epi32(1);
    Top = LowerHalves(TexelPairs<L>(Level, UA, VA, Zero), TexelPairs<L>(Level, UB, VB, Zero));
    Bottom = LowerHalves(TexelPairs<L>(Level, UA, VA, One), TexelPairs<L>(Level, UB, VB, One));
  }
  const __m256i Upper = _mm256_maddubs_epi16(Top, Weights);
  const __m256i Lower = _mm256_maddubs_epi16(Bottom, Weights);
  return _mm256_add_epi16(Upper, _mm256_mulhrs_epi16(_mm256_sub_epi16(Lower, Upper), Down));
}

// The points of the even samples from P on, D apart: 0, 2, ... 14.
__attribute__((target("avx2"))) inline __m256i SkyPoints(U32 P, U32 D) {
  return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(P)),
                          _mm256_mullo_epi32(_mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14),
                                             _mm256_set1_epi32(static_cast<int>(D))));
}

// Sixteen samples' shades into Width pixels each (1 or 2), of which Count
// samples are kept.
__attribute__((target("avx2"))) inline void StoreShades(__m256i Shades, int Count, int Width,
                                                        Shade* Pixels) {
  alignas(32) Shade Rest[32];
  Shade* To = Count >= 16 ? Pixels : Rest;
  if (Width == 1) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(To), Shades);
  } else {
    // Samples 0-3 and 8-11 doubled, then 4-7 and 12-15.
    const __m256i Low = _mm256_unpacklo_epi16(Shades, Shades);
    const __m256i High = _mm256_unpackhi_epi16(Shades, Shades);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(To), _mm256_permute2x128_si256(Low, High, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(To + 16),
                        _mm256_permute2x128_si256(Low, High, 0x31));
  }
  if (Count < 16) std::copy(Rest, Rest + Count * Width, Pixels);
}

// SkyUnits at level L, sixteen samples at a time, Width pixels each (a
// constant: the pixel's loop holds more in registers), blended toward the
// next level where Blended (Blend not 0); the last few among sixteen
// worked out whole.
template <int L, int Width, bool Blended>
__attribute__((target("avx2"))) inline void SkyLevelAvx2(const SkyPyramid& Sky, int Blend, U32 U,
                                                         U32 V, U32 DU, U32 DV, int Count,
                                                         Shade* Pixels) {
  constexpr U32 Half = 1u << (23 + L);
  constexpr int Next = Blended ? L + 1 : L;
  const U8* Level = Sky.Texels.data() + Sky.Offsets[L];
  const U8* Further = Sky.Texels.data() + Sky.Offsets[Next];
  const SkyRuns<16, L> Runs(DU, DV);
  const SkyRuns<16, Next> FurtherRuns(DU, DV);
  U32 UL = U - Half, VL = V - Half;
  __m256i UA = SkyPoints(UL, DU), VA = SkyPoints(VL, DV);
  __m256i UB = _mm256_add_epi32(UA, _mm256_set1_epi32(static_cast<int>(DU)));
  __m256i VB = _mm256_add_epi32(VA, _mm256_set1_epi32(static_cast<int>(DV)));
  const __m256i StepU = _mm256_set1_epi32(static_cast<int>(16 * DU));
  const __m256i StepV = _mm256_set1_epi32(static_cast<int>(16 * DV));
  const __m256i Halves = _mm256_set1_epi32(static_cast<int>(Half));
  const __m256i Toward = _mm256_set1_epi16(static_cast<short>(Blend << 7));
  const __m256i Ramp = _mm256_set1_epi16(0x4000 + 32);
  for (int K = 0; K < Count; K += 16) {
    __m256i Value = SkyValuesAvx2<L>(Level, Runs, UL, VL, UA, UB, VA, VB);
    if constexpr (Blended) {
      const __m256i Beyond = SkyValuesAvx2<Next>(
          Further, FurtherRuns, UL - Half, VL - Half, _mm256_sub_epi32(UA, Halves),
          _mm256_sub_epi32(UB, Halves), _mm256_sub_epi32(VA, Halves), _mm256_sub_epi32(VB, Halves));
      Value = _mm256_add_epi16(Value, _mm256_mulhrs_epi16(_mm256_sub_epi16(Beyond, Value), Toward));
    }
    StoreShades(_mm256_add_epi16(Value, Ramp), Count - K, Width, Pixels + K * Width);
    UL += 16 * DU;
    VL += 16 * DV;
    UA = _mm256_add_epi32(UA, StepU);
    UB = _mm256_add_epi32(UB, StepU);
    VA = _mm256_add_epi32(VA, StepV);
    VB = _mm256_add_epi32(VB, StepV);
  }
}

// SkyUnits, the level's shifts and sizes constants.
__attribute__((target("avx2"))) inline void SkyUnitsAvx2(const SkyPyramid& Sky, int L, int Blend,
                                                         U32 U, U32 V, U32 DU, U32 DV, int Count,
                                                         int Width, Shade* Pixels) {
  const bool Two = Width == 2;
  ForSkyLevel(L, [&](auto Level) {
    constexpr int N = decltype(Level)::value;
    if constexpr (N + 1 < SkyPyramid::Levels)
      if (Blend != 0) {
        Two ? SkyLevelAvx2<N, 2, true>(Sky, Blend, U, V, DU, DV, Count, Pixels)
            : SkyLevelAvx2<N, 1, true>(Sky, Blend, U, V, DU, DV, Count, Pixels);
        return;
      }
    Two ? SkyLevelAvx2<N, 2, false>(Sky, Blend, U, V, DU, DV, Count, Pixels)
        : SkyLevelAvx2<N, 1, false>(Sky, Blend, U, V, DU, DV, Count, Pixels);
  });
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
__attribute__((target("avx2"))) inline void PointsAvx2(I64 PX, I64 PY, I64 StepX, I64 StepY,
                                                       int Count, Samples& S) {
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
__attribute__((target("avx2"))) inline void SampleUnitsAvx2(const Sampling& A, int Count,
                                                            Samples& S) {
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

// The kernel set of the strip painter's AVX2 copy.
struct Avx2Kernels {
  static constexpr bool Vector = true;
  __attribute__((target("avx2"))) static void Points(I64 PX, I64 PY, I64 StepX, I64 StepY,
                                                     int Count, Samples& S) {
    PointsAvx2(PX, PY, StepX, StepY, Count, S);
  }
  __attribute__((target("avx2"))) static void SampleUnits(const Sampling& A, int Count,
                                                          Samples& S) {
    SampleUnitsAvx2(A, Count, S);
  }
  __attribute__((target("avx2"))) static U64 UnderShadow(const Samples& S, int Count, I32 ShadeX,
                                                         I32 ShadeY) {
    return UnderShadowAvx2(S, Count, ShadeX, ShadeY);
  }
  __attribute__((target("avx2"))) static U64 FogAndSpans(Samples& S, I32 Fog, const I32* Top,
                                                         int Count, I32* Rows, int& Longest) {
    return FogAndSpansAvx2(S, Fog, Top, Count, Rows, Longest);
  }
  __attribute__((target("avx2"))) static void SetUpSpans(const Samples& Far, const Samples& Near,
                                                         const I32* Top, U64 Spans, int Count,
                                                         SpanStart& Out) {
    SetUpSpansAvx2(Far, Near, Top, Spans, Count, Out);
  }
  __attribute__((target("avx2"))) static void PaintColumns(const I32* Rows, int Longest,
                                                           const SpanStart& From, const I32* Top,
                                                           U64 Spans, Shade* Columns,
                                                           int ColumnStride) {
    PaintColumnsAvx2(Rows, Longest, From, Top, Spans, Columns, ColumnStride);
  }
  __attribute__((target("avx2"))) static void RaiseTops(I32* Top, const I32* Rows, int Count) {
    RaiseTopsAvx2(Top, Rows, Count);
  }
  __attribute__((target("avx2"))) static void ColumnsToRows(const Shade* Columns, int ColumnStride,
                                                            int From, int To, Shade* Tile) {
    ::ColumnsToRows(Columns, ColumnStride, From, To, Tile);
  }
  __attribute__((target("avx2"))) static void SkyUnits(const SkyPyramid& Sky, int L, int Blend,
                                                       U32 U, U32 V, U32 DU, U32 DV, int Count,
                                                       int Width, Shade* Pixels) {
    SkyUnitsAvx2(Sky, L, Blend, U, V, DU, DV, Count, Width, Pixels);
  }
};

#endif
