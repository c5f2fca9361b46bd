// The AVX2 sky and slices. The sky is drawn sixteen samples at a time: two
// gathers of eight texels, the sky colours of all sixteen in one register,
// stored in one go. A slice is sampled first, all columns, and then
// finished sixteen columns at a time: rows, fog, the column state and the
// spans, which are painted row by row over the rows that any column of the
// group paints, as whole rows of pixel pairs. Sampling all columns before
// finishing any is measurably faster than finishing each group as soon as
// it is sampled.
//
// Divisions run in single precision: every dividend lies within 2^24, so
// the rounded quotient never crosses an integer and truncation gives the
// exact integer quotient.
#include <immintrin.h>

#include <cstring>
#include <utility>

#include "render/Sky.h"
#include "render/simd/Columns.h"
#include "render/simd/Kernels.h"

namespace {

constexpr int Lanes = 8;

#define FLYOVER_AVX2 __attribute__((target("avx2"))) FLYOVER_INLINE

constexpr int SkySamples = 32;

// Unoptimised builds expand the insert intrinsics as macros that narrow an
// int inside the compiler's builtin, which -Wconversion then blames on the
// caller; the values inserted are bytes and words already.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
// The texels of sixteen samples, inserted byte by byte: on this class of
// processor gathers take longer than the reads they replace.
template <std::size_t... K>
FLYOVER_AVX2 __m128i InsertTexels(const U8* Map, const U32* Index, std::index_sequence<K...>) {
  __m128i T = _mm_setzero_si128();
  ((T = _mm_insert_epi8(T, Map[Index[K]], K)), ...);
  return T;
}
#pragma GCC diagnostic pop

// The AVX2 finish: the same steps as FinishColumns for sixteen columns in
// the 16-bit lanes of one register, in column order. Packs and unpacks work
// within 128-bit halves, hence the permutes.
FLYOVER_AVX2 __m256i Narrow16(__m256i Lo, __m256i Hi) {
  return _mm256_permute4x64_epi64(
      _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(Lo, 16), 16),
                         _mm256_srai_epi32(_mm256_slli_epi32(Hi, 16), 16)),
      0xD8);
}
FLYOVER_AVX2 __m256i Widen16Lo(__m256i V) {
  return _mm256_cvtepi16_epi32(_mm256_castsi256_si128(V));
}
FLYOVER_AVX2 __m256i Widen16Hi(__m256i V) {
  return _mm256_cvtepi16_epi32(_mm256_extracti128_si256(V, 1));
}
// The truncated quotient of the 16-bit lanes of Dividend times 2^Shift by
// the 32-bit lanes of the divisors, low 16 bits of it in each lane.
template <int Shift>
FLYOVER_AVX2 __m256i Divide16(__m256i Dividend, __m256i DivisorLo, __m256i DivisorHi, __m256i Add) {
  const __m256 ALo = _mm256_cvtepi32_ps(_mm256_slli_epi32(Widen16Lo(Dividend), Shift));
  const __m256 AHi = _mm256_cvtepi32_ps(_mm256_slli_epi32(Widen16Hi(Dividend), Shift));
  const __m256i Lo = _mm256_cvttps_epi32(_mm256_div_ps(ALo, _mm256_cvtepi32_ps(DivisorLo)));
  const __m256i Hi = _mm256_cvttps_epi32(_mm256_div_ps(AHi, _mm256_cvtepi32_ps(DivisorHi)));
  return Narrow16(_mm256_add_epi32(Lo, Add), _mm256_add_epi32(Hi, Add));
}
FLYOVER_AVX2 void StoreMasked32(U8* Pixel, __m256i Pair, __m256i Mask) {
  auto* At = reinterpret_cast<__m256i*>(Pixel);
  _mm256_storeu_si256(At, _mm256_blendv_epi8(_mm256_loadu_si256(At), Pair, Mask));
}
// Entries 2i of 16 columns' state, replaced by the 16-bit lanes of New.
FLYOVER_AVX2 __m256i UpdateState(U16* Entries, __m256i New) {
  auto* At = reinterpret_cast<__m256i*>(Entries);
  const __m256i Old0 = _mm256_loadu_si256(At), Old1 = _mm256_loadu_si256(At + 1);
  const __m256i Odd = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u));
  _mm256_storeu_si256(At, _mm256_or_si256(_mm256_and_si256(Old0, Odd),
                                          _mm256_cvtepu16_epi32(_mm256_castsi256_si128(New))));
  _mm256_storeu_si256(At + 1,
                      _mm256_or_si256(_mm256_and_si256(Old1, Odd),
                                      _mm256_cvtepu16_epi32(_mm256_extracti128_si256(New, 1))));
  return Narrow16(Old0, Old1);
}

// Rows of 16 columns' spans: Counter counts the rows, each lane paints
// where Span is above it; V steps by Step every row.
template <bool LowDetail>
FLYOVER_AVX2 void PaintRows(U8* Pixel, int Rows, __m256i Counter, __m256i Span, __m256i V,
                            __m256i Step) {
  const __m256i One = _mm256_set1_epi16(1);
  // The high byte of V shr 1 is the right pixel: copied into both bytes,
  // the left one then gains bit 0 of V without a carry.
  const __m256i HighBytes = _mm256_setr_epi8(1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15,
                                             1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15);
  for (U8* const End = Pixel + Rows * ScreenWidth; Pixel != End; Pixel += ScreenWidth) {
    const __m256i Active = _mm256_cmpgt_epi16(Span, Counter);
    const __m256i Pair = _mm256_add_epi16(_mm256_shuffle_epi8(_mm256_srli_epi16(V, 1), HighBytes),
                                          _mm256_and_si256(V, One));
    if constexpr (LowDetail) {
      StoreMasked32(Pixel, _mm256_unpacklo_epi16(Pair, Pair),
                    _mm256_unpacklo_epi16(Active, Active));
      StoreMasked32(Pixel + 32, _mm256_unpackhi_epi16(Pair, Pair),
                    _mm256_unpackhi_epi16(Active, Active));
    } else {
      StoreMasked32(Pixel, Pair, Active);
    }
    V = _mm256_add_epi16(V, Step);
    Counter = _mm256_add_epi16(Counter, One);
  }
}

// What one group of sixteen columns paints, in the lane order PaintRows
// takes for the detail level.
struct SpanGroup {
  __m256i Counter, Span, V, Step;
  U8* Pixel;
  int Rows;
};

// Whether the group paints anything, and if so what, in Group.
FLYOVER_AVX2 bool FinishColumns16(const SliceSetting& S, int First, __m256i Height, __m256i Colour,
                                  U16* ColumnColour, SpanGroup& Group) {
  const __m256i D = _mm256_sub_epi16(Height, _mm256_set1_epi16(S.CameraAltitude));
  const __m256i Z = _mm256_set1_epi32(S.Z);
  __m256i Row = Divide16<8>(D, Z, Z, _mm256_set1_epi32(100));
  Row = _mm256_max_epi16(_mm256_min_epi16(Row, _mm256_set1_epi16(ScreenHeight)),
                         _mm256_setzero_si256());
  const __m256i F = _mm256_subs_epu16(Colour, _mm256_set1_epi16(static_cast<I16>(S.Fog)));
  const __m256i Top = UpdateState(reinterpret_cast<U16*>(S.ColumnTop) + 2 * First, Row);
  __m256i V = UpdateState(ColumnColour + 2 * First, F);

  const __m256i Paint = _mm256_cmpgt_epi16(Row, Top);
  if (_mm256_testz_si256(Paint, Paint)) return false;
  const __m256i Rows = _mm256_max_epi16(_mm256_sub_epi16(Row, Top), _mm256_set1_epi16(1));
  const __m256i Step =
      Divide16<0>(_mm256_sub_epi16(F, V), Widen16Lo(Rows), Widen16Hi(Rows), _mm256_setzero_si256());

  // Only the rows that some column paints.
  const __m256i Tops = _mm256_blendv_epi8(_mm256_set1_epi16(ScreenHeight), Top, Paint);
  const __m256i Ends = _mm256_and_si256(Paint, Row);
  const int FirstRow =
      HorizontalMin(_mm_min_epi16(_mm256_castsi256_si128(Tops), _mm256_extracti128_si256(Tops, 1)));
  const int EndRow =
      HorizontalMax(_mm_max_epi16(_mm256_castsi256_si128(Ends), _mm256_extracti128_si256(Ends, 1)));
  // A lane paints while Y - Top, unsigned, lies below its span: one signed
  // compare once both sides are offset by 8000h. Colours wrap at 16 bits,
  // so each lane's colour can start at FirstRow, one step back per row
  // above its Top, and step every row.
  const __m256i Sign = _mm256_set1_epi16(static_cast<I16>(0x8000));
  const __m256i Span = _mm256_xor_si256(_mm256_and_si256(Paint, _mm256_sub_epi16(Row, Top)), Sign);
  const __m256i Start = _mm256_sub_epi16(_mm256_set1_epi16(static_cast<I16>(FirstRow)), Top);
  const __m256i Counter = _mm256_xor_si256(Start, Sign);
  V = _mm256_add_epi16(V, _mm256_mullo_epi16(Step, Start));
  Group.Pixel = S.FrameBuffer + FirstRow * ScreenWidth + (S.LowDetail ? 4 : 2) * First;
  Group.Rows = EndRow - FirstRow;
  if (S.LowDetail) {
    // Columns 0-3 and 8-11 | 4-7 and 12-15: the lanes widened in place are
    // then the columns in screen order.
    Group.Counter = _mm256_permute4x64_epi64(Counter, 0xD8);
    Group.Span = _mm256_permute4x64_epi64(Span, 0xD8);
    Group.V = _mm256_permute4x64_epi64(V, 0xD8);
    Group.Step = _mm256_permute4x64_epi64(Step, 0xD8);
  } else {
    Group = {Counter, Span, V, Step, Group.Pixel, Group.Rows};
  }
  return true;
}

// The neighbours of sixteen columns in one map: the up and down bytes of
// column k in byte k, and the four bytes from its left neighbour on (left,
// its own cell, right, the next) in dword k & 3 of LeftRight[k / 4].
struct NeighbourBytes {
  __m128i Up, Down;
  __m128i LeftRight[4];
};

// Where the left index of column k lies among the sixteen: the lanes of the
// first register hold columns 0-3 and 8-11, those of the second 4-7 and
// 12-15.
constexpr int LaneOf(int K) { return (K & 3) | (K & 8 ? 4 : 0) | (K & 4 ? 8 : 0); }

// The neighbour indices of sixteen columns, in the lane order of LaneOf.
struct NeighbourIndices {
  alignas(32) U32 Left[16], Up[16], Down[16];
};

// The four bytes from a left index of at most 65532 lie inside the map, and
// its right neighbour is two bytes on: only at cells 0 and 65533 to 65535
// is there more to do.
constexpr I32 LastUnwrapped = MapBytes - 4;

FLYOVER_AVX2 U32 Load32(const U8* At) {
  U32 V;
  std::memcpy(&V, At, 4);
  return V;
}

// The insert intrinsics again, as above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
// Each column's bytes inserted straight from the map, both maps at once.
template <std::size_t... K>
FLYOVER_AVX2 void InsertColumns(const U8* Heights, const U8* Colours, const NeighbourIndices& N,
                                NeighbourBytes& H, NeighbourBytes& C, std::index_sequence<K...>) {
  ((H.Up = _mm_insert_epi8(H.Up, Heights[N.Up[LaneOf(K)]], K),
    H.Down = _mm_insert_epi8(H.Down, Heights[N.Down[LaneOf(K)]], K),
    H.LeftRight[K / 4] = _mm_insert_epi32(
        H.LeftRight[K / 4], static_cast<int>(Load32(Heights + N.Left[LaneOf(K)])), K % 4),
    C.Up = _mm_insert_epi8(C.Up, Colours[N.Up[LaneOf(K)]], K),
    C.Down = _mm_insert_epi8(C.Down, Colours[N.Down[LaneOf(K)]], K),
    C.LeftRight[K / 4] = _mm_insert_epi32(
        C.LeftRight[K / 4], static_cast<int>(Load32(Colours + N.Left[LaneOf(K)])), K % 4)),
   ...);
}
#pragma GCC diagnostic pop

// The same bytes where some index wraps, column by column.
void ReadWrapped(const U8* Map, const NeighbourIndices& N, NeighbourBytes& B) {
  alignas(16) U8 Up[16], Down[16];
  alignas(16) U32 LeftRight[16];
  for (int K = 0; K < 16; ++K) {
    const auto L = static_cast<U16>(N.Left[LaneOf(K)]);
    Up[K] = Map[N.Up[LaneOf(K)]];
    Down[K] = Map[N.Down[LaneOf(K)]];
    LeftRight[K] = Map[L] | static_cast<U32>(Map[AddU16(L, 2)]) << 16;
  }
  B.Up = _mm_load_si128(reinterpret_cast<const __m128i*>(Up));
  B.Down = _mm_load_si128(reinterpret_cast<const __m128i*>(Down));
  for (int Q = 0; Q < 4; ++Q)
    B.LeftRight[Q] = _mm_load_si128(reinterpret_cast<const __m128i*>(LeftRight + 4 * Q));
}

// The four neighbours of sixteen columns in 16-bit lanes, in column order.
struct FourNeighbours {
  __m256i Left, Right, Up, Down;
};
FLYOVER_AVX2 FourNeighbours Spread(const NeighbourBytes& B) {
  const __m256i LeftRight =
      _mm256_setr_epi8(0, -1, 4, -1, 8, -1, 12, -1, 2, -1, 6, -1, 10, -1, 14, -1, 0, -1, 4, -1, 8,
                       -1, 12, -1, 2, -1, 6, -1, 10, -1, 14, -1);
  // Columns 0-3 | 8-11 and 4-7 | 12-15: the unpacks then give column order.
  const __m256i A =
      _mm256_shuffle_epi8(_mm256_set_m128i(B.LeftRight[2], B.LeftRight[0]), LeftRight);
  const __m256i C =
      _mm256_shuffle_epi8(_mm256_set_m128i(B.LeftRight[3], B.LeftRight[1]), LeftRight);
  return {_mm256_unpacklo_epi64(A, C), _mm256_unpackhi_epi64(A, C), _mm256_cvtepu8_epi16(B.Up),
          _mm256_cvtepu8_epi16(B.Down)};
}

// 256 A + floor((B - A) F / 128) modulo 2^16, for bytes A, B and F of 0 to
// 32767: the product's high word shifted up and its low word shifted down
// meet without overlap.
FLYOVER_AVX2 __m256i ColourBlend(__m256i A, __m256i B, __m256i F) {
  const __m256i D = _mm256_sub_epi16(B, A);
  return _mm256_add_epi16(_mm256_slli_epi16(A, 8),
                          _mm256_or_si256(_mm256_slli_epi16(_mm256_mulhi_epi16(D, F), 9),
                                          _mm256_srli_epi16(_mm256_mullo_epi16(D, F), 7)));
}

}  // namespace

__attribute__((target("avx2"))) void DrawSkyAvx2(Program& P, I32 PosX, I32 PosY, I16 Heading) {
  const U8* HeightMap = P.World.HeightMap;
  const bool LowDetail = P.View.LowDetail;
  const SkyView S = SkyViewOf(P, PosX, PosY, Heading);

  const __m256i Lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i Row16 = _mm256_set1_epi32(0xFF00);
  const __m256i Ramp = _mm256_set1_epi8(0x3F);
  const __m256i Sky = _mm256_set1_epi8(0x40);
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
    for (int K = 0; K < S.W; K += SkySamples) {
      // The texel of a sample: its row from the top byte of U, its column
      // from the top byte of V.
      alignas(32) U32 Index[SkySamples];
      for (int G = 0; G < SkySamples; G += Lanes) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(Index + G),
                           _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(U, 16), Row16),
                                           _mm256_srli_epi32(V, 24)));
        U = _mm256_add_epi32(U, StepU);
        V = _mm256_add_epi32(V, StepV);
      }
      const __m256i Texel =
          _mm256_set_m128i(InsertTexels(HeightMap, Index + 16, std::make_index_sequence<16>()),
                           InsertTexels(HeightMap, Index, std::make_index_sequence<16>()));
      const __m256i Colour =
          _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(Texel, 2), Ramp), Sky);
      if (LowDetail) {
        // Each sample twice: the unpacks work within halves.
        const __m256i Ordered = _mm256_permute4x64_epi64(Colour, 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Pixel),
                            _mm256_unpacklo_epi8(Ordered, Ordered));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Pixel + 32),
                            _mm256_unpackhi_epi8(Ordered, Ordered));
        Pixel += 2 * SkySamples;
      } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Pixel), Colour);
        Pixel += SkySamples;
      }
    }
  }
}

__attribute__((target("avx2"))) void DrawSliceAvx2(Program& P, I32 LX, I32 LY, I32 RX, I32 RY,
                                                   I16 Z) {
  ColumnWalk W = StartWalk(P, LX, LY, RX, RY, Z);
  // Sixteen columns a pass, in two registers of eight lanes: columns 0-3
  // and 8-11, and 4-7 and 12-15, so that packs give column order.
  const __m256i StepX16 = _mm256_set1_epi32(Mul32(W.StepX, 2 * Lanes));
  const __m256i StepY16 = _mm256_set1_epi32(Mul32(W.StepY, 2 * Lanes));
  const __m256i Fraction = _mm256_set1_epi32(0xFFFF);
  const __m256i Order = _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11);
  const __m256i StepX = _mm256_set1_epi32(W.StepX), StepY = _mm256_set1_epi32(W.StepY);
  __m256i X0 = _mm256_add_epi32(_mm256_set1_epi32(W.X), _mm256_mullo_epi32(Order, StepX));
  __m256i Y0 = _mm256_add_epi32(_mm256_set1_epi32(W.Y), _mm256_mullo_epi32(Order, StepY));
  __m256i X1 = _mm256_add_epi32(X0, _mm256_slli_epi32(StepX, 2));
  __m256i Y1 = _mm256_add_epi32(Y0, _mm256_slli_epi32(StepY, 2));
  const __m256i Last = _mm256_set1_epi32(LastUnwrapped);
  Samples S;
  for (int Column = 0; Column < W.Columns; Column += 2 * Lanes) {
    // The index wraps at 16 bits, as the scalar samplers' does.
    NeighbourIndices N;
    const __m256i Row = _mm256_set1_epi32(0xFF00), Byte = _mm256_set1_epi32(0xFF);
    const __m256i Down = _mm256_set1_epi32(256);
    __m256i Wraps = _mm256_setzero_si256();
    for (int Half = 0; Half < 2; ++Half) {
      const __m256i X = Half ? X1 : X0, Y = Half ? Y1 : Y0;
      const __m256i Cell = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(Y, 8), Row),
                                           _mm256_and_si256(_mm256_srli_epi32(X, 16), Byte));
      const __m256i Left = _mm256_and_si256(_mm256_sub_epi32(Cell, _mm256_set1_epi32(1)), Fraction);
      Wraps = _mm256_or_si256(Wraps, _mm256_cmpgt_epi32(Left, Last));
      _mm256_store_si256(reinterpret_cast<__m256i*>(N.Left + Lanes * Half), Left);
      _mm256_store_si256(reinterpret_cast<__m256i*>(N.Up + Lanes * Half),
                         _mm256_and_si256(_mm256_sub_epi32(Cell, Down), Fraction));
      _mm256_store_si256(reinterpret_cast<__m256i*>(N.Down + Lanes * Half),
                         _mm256_and_si256(_mm256_add_epi32(Cell, Down), Fraction));
    }
    NeighbourBytes HB, CB;
    if (_mm256_testz_si256(Wraps, Wraps)) {
      HB = {_mm_setzero_si128(), _mm_setzero_si128(), {}};
      CB = HB;
      InsertColumns(P.World.HeightMap, P.World.ColourMap, N, HB, CB,
                    std::make_index_sequence<2 * Lanes>());
    } else {
      ReadWrapped(P.World.HeightMap, N, HB);
      ReadWrapped(P.World.ColourMap, N, CB);
    }
    // The fractions shifted right by one, 0 to 32767: signed 16-bit
    // factors.
    const __m256i FXs = _mm256_srli_epi16(
        _mm256_packus_epi32(_mm256_and_si256(X0, Fraction), _mm256_and_si256(X1, Fraction)), 1);
    const __m256i FYs = _mm256_srli_epi16(
        _mm256_packus_epi32(_mm256_and_si256(Y0, Fraction), _mm256_and_si256(Y1, Fraction)), 1);
    X0 = _mm256_add_epi32(X0, StepX16);
    X1 = _mm256_add_epi32(X1, StepX16);
    Y0 = _mm256_add_epi32(Y0, StepY16);
    Y1 = _mm256_add_epi32(Y1, StepY16);

    const FourNeighbours H = Spread(HB);
    // The doubled difference times the halved fraction: its upper word is
    // the blend's offset.
    const __m256i SX = _mm256_add_epi16(
        H.Left, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(H.Right, H.Left), 1), FXs));
    const __m256i SY = _mm256_add_epi16(
        H.Up, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(H.Down, H.Up), 1), FYs));
    const __m256i Height = _mm256_sub_epi16(
        _mm256_setzero_si256(),
        _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(SX, SY), _mm256_set1_epi16(1)), 1));

    const FourNeighbours C = Spread(CB);
    const __m256i Colour = _mm256_srli_epi16(
        _mm256_add_epi16(ColourBlend(C.Left, C.Right, FXs), ColourBlend(C.Up, C.Down, FYs)), 1);

    _mm256_store_si256(reinterpret_cast<__m256i*>(S.Heights + Column), Height);
    _mm256_store_si256(reinterpret_cast<__m256i*>(S.Colours + Column), Colour);
  }
  // The spans of all groups are known before any is painted.
  SpanGroup Groups[ScreenWidth / 2 / (2 * Lanes)];
  int Painting = 0;
  for (int First = 0; First < W.Columns; First += 2 * Lanes)
    Painting += FinishColumns16(
        W.Setting, First, _mm256_load_si256(reinterpret_cast<const __m256i*>(S.Heights + First)),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(S.Colours + First)),
        P.Render.ColumnColour.data(), Groups[Painting]);
  for (int G = 0; G < Painting; ++G) {
    const SpanGroup& Group = Groups[G];
    if (W.Setting.LowDetail)
      PaintRows<true>(Group.Pixel, Group.Rows, Group.Counter, Group.Span, Group.V, Group.Step);
    else
      PaintRows<false>(Group.Pixel, Group.Rows, Group.Counter, Group.Span, Group.V, Group.Step);
  }
}
