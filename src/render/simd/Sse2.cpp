// The SSE2 sky and slices. The sky's texel indices are worked out four
// samples a register and its colours sixteen at a time; a slice's columns
// are sampled and finished eight at a time in the 16-bit lanes of a
// register, each neighbour inserted straight from the map.
//
// Divisions run in single precision: every dividend lies within 2^24, so
// the rounded quotient never crosses an integer and truncation gives the
// exact integer quotient.
#include <emmintrin.h>

#include <cstring>
#include <utility>

#include "render/Sky.h"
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

// The neighbour indices of eight columns, in column order.
struct NeighbourIndices {
  alignas(16) U32 Left[Lanes], Up[Lanes], Down[Lanes];
};

// The four neighbours of eight columns in one map, in 16-bit lanes.
struct FourNeighbours {
  __m128i Left, Right, Up, Down;
};

FLYOVER_INLINE int Load16(const U8* At) {
  U16 V;
  std::memcpy(&V, At, 2);
  return V;
}

// Unoptimised builds expand the insert intrinsics as macros that narrow an
// int inside the compiler's builtin, which -Wconversion then blames on the
// caller; the values inserted are bytes and words already.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
// Two bytes read for each neighbour, the second masked off afterwards:
// the reads stay inside the map unless a group wraps (see below).
template <std::size_t... K>
FLYOVER_INLINE FourNeighbours InsertColumns(const U8* Map, const NeighbourIndices& N,
                                            std::index_sequence<K...>) {
  FourNeighbours B{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                   _mm_setzero_si128()};
  ((B.Left = _mm_insert_epi16(B.Left, Load16(Map + N.Left[K]), K),
    B.Right = _mm_insert_epi16(B.Right, Load16(Map + N.Left[K] + 2), K),
    B.Up = _mm_insert_epi16(B.Up, Load16(Map + N.Up[K]), K),
    B.Down = _mm_insert_epi16(B.Down, Load16(Map + N.Down[K]), K)),
   ...);
  const __m128i Byte = _mm_set1_epi16(0xFF);
  return {_mm_and_si128(B.Left, Byte), _mm_and_si128(B.Right, Byte), _mm_and_si128(B.Up, Byte),
          _mm_and_si128(B.Down, Byte)};
}
#pragma GCC diagnostic pop

// The same where some index wraps, byte by byte.
FourNeighbours ReadWrapped(const U8* Map, const NeighbourIndices& N) {
  alignas(16) U16 Left[Lanes], Right[Lanes], Up[Lanes], Down[Lanes];
  for (int K = 0; K < Lanes; ++K) {
    const auto L = static_cast<U16>(N.Left[K]);
    Left[K] = Map[L];
    Right[K] = Map[AddU16(L, 2)];
    Up[K] = Map[N.Up[K]];
    Down[K] = Map[N.Down[K]];
  }
  auto At = [](const U16* Words) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(Words));
  };
  return {At(Left), At(Right), At(Up), At(Down)};
}

// 256 A + floor((B - A) F / 128) modulo 2^16, for bytes A, B and F of 0 to
// 32767: the product's high word shifted up and its low word shifted down
// meet without overlap.
FLYOVER_INLINE __m128i ColourBlend(__m128i A, __m128i B, __m128i F) {
  const __m128i D = _mm_sub_epi16(B, A);
  return _mm_add_epi16(_mm_slli_epi16(A, 8),
                       _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epi16(D, F), 9),
                                    _mm_srli_epi16(_mm_mullo_epi16(D, F), 7)));
}

// Four lanes from Start on, Step apart.
FLYOVER_INLINE __m128i Walk4(U32 Start, U32 Step) {
  return _mm_setr_epi32(static_cast<int>(Start), static_cast<int>(Start + Step),
                        static_cast<int>(Start + 2 * Step), static_cast<int>(Start + 3 * Step));
}

constexpr int SkySamples = 16;

// The texel under each of four samples: its row from the top byte of U, its
// column from the top byte of V; in the low word of each lane.
FLYOVER_INLINE __m128i TexelIndex(__m128i U, __m128i V, __m128i Row16) {
  return _mm_or_si128(_mm_and_si128(_mm_srli_epi32(U, 16), Row16), _mm_srli_epi32(V, 24));
}

// The texels of eight samples whose indices are the words of Index:
// samples 0-3 in the even words, 4-7 in the odd ones.
template <std::size_t... K>
FLYOVER_INLINE void ReadTexels(const U8* Map, __m128i Index, U8* Texels,
                               std::index_sequence<K...>) {
  ((Texels[(K & 1) * 4 + K / 2] = Map[_mm_extract_epi16(Index, K)]), ...);
}

}  // namespace

void DrawSkySse2(Program& P, I32 PosX, I32 PosY, I16 Heading) {
  const U8* HeightMap = P.World.HeightMap;
  const bool LowDetail = P.View.LowDetail;
  const SkyView S = SkyViewOf(P, PosX, PosY, Heading);
  const __m128i Row16 = _mm_set1_epi32(0xFF00);
  const __m128i Ramp = _mm_set1_epi8(0x3F);
  const __m128i Sky = _mm_set1_epi8(0x40);
  for (std::size_t R = 0; R < SkyRows; ++R) {
    const SkyRow Row = SkyRowOf(S, P.Tables.SkyDistance[R]);
    const __m128i StepU = _mm_set1_epi32(static_cast<int>(Row.DU * 4u));
    const __m128i StepV = _mm_set1_epi32(static_cast<int>(Row.DV * 4u));
    const __m128i StepU8 = _mm_add_epi32(StepU, StepU), StepV8 = _mm_add_epi32(StepV, StepV);
    __m128i U0 = Walk4(Row.U, Row.DU), V0 = Walk4(Row.V, Row.DV);
    __m128i U1 = _mm_add_epi32(U0, StepU), V1 = _mm_add_epi32(V0, StepV);
    // The row's texels first, read one by one, then their colours: reading
    // them back right after writing them would wait for the writes.
    alignas(16) U8 Texels[ScreenWidth];
    for (int K = 0; K < S.W; K += 8) {
      // Samples 0-3 in the even words, 4-7 in the odd ones.
      const __m128i Index =
          _mm_or_si128(TexelIndex(U0, V0, Row16), _mm_slli_epi32(TexelIndex(U1, V1, Row16), 16));
      ReadTexels(HeightMap, Index, Texels + K, std::make_index_sequence<8>());
      U0 = _mm_add_epi32(U0, StepU8);
      V0 = _mm_add_epi32(V0, StepV8);
      U1 = _mm_add_epi32(U1, StepU8);
      V1 = _mm_add_epi32(V1, StepV8);
    }
    U8* Pixel = P.View.FrameBuffer + R * ScreenWidth;
    for (int K = 0; K < S.W; K += SkySamples) {
      const __m128i Texel = _mm_load_si128(reinterpret_cast<const __m128i*>(Texels + K));
      const __m128i Colour = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(Texel, 2), Ramp), Sky);
      if (LowDetail) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Pixel), _mm_unpacklo_epi8(Colour, Colour));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Pixel + 16), _mm_unpackhi_epi8(Colour, Colour));
        Pixel += 2 * SkySamples;
      } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Pixel), Colour);
        Pixel += SkySamples;
      }
    }
  }
}

void DrawSliceSse2(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z) {
  ColumnWalk W = StartWalk(P, LX, LY, RX, RY, Z);
  const auto StepX = static_cast<U32>(W.StepX), StepY = static_cast<U32>(W.StepY);
  __m128i X0 = Walk4(static_cast<U32>(W.X), StepX), Y0 = Walk4(static_cast<U32>(W.Y), StepY);
  __m128i X1 = _mm_add_epi32(X0, _mm_set1_epi32(static_cast<int>(4 * StepX)));
  __m128i Y1 = _mm_add_epi32(Y0, _mm_set1_epi32(static_cast<int>(4 * StepY)));
  const __m128i StepX8 = _mm_set1_epi32(static_cast<int>(8 * StepX));
  const __m128i StepY8 = _mm_set1_epi32(static_cast<int>(8 * StepY));
  const __m128i Fraction = _mm_set1_epi32(0xFFFF);
  const __m128i Row = _mm_set1_epi32(0xFF00), Byte = _mm_set1_epi32(0xFF);
  const __m128i MapRow = _mm_set1_epi32(256), One = _mm_set1_epi32(1);
  // Two-byte reads stay inside the map for left indices up to 65532 (the
  // right one two bytes on) and up and down indices below 65535.
  const __m128i LastLeft = _mm_set1_epi32(MapBytes - 4), LastByte = _mm_set1_epi32(MapBytes - 1);
  Samples S;
  for (int Column = 0; Column < W.Columns; Column += Lanes) {
    // The index wraps at 16 bits, as the scalar samplers' does.
    NeighbourIndices N;
    __m128i Wraps = _mm_setzero_si128();
    for (int Half = 0; Half < 2; ++Half) {
      const __m128i X = Half ? X1 : X0, Y = Half ? Y1 : Y0;
      const __m128i Cell = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(Y, 8), Row),
                                        _mm_and_si128(_mm_srli_epi32(X, 16), Byte));
      const __m128i Left = _mm_and_si128(_mm_sub_epi32(Cell, One), Fraction);
      const __m128i Up = _mm_and_si128(_mm_sub_epi32(Cell, MapRow), Fraction);
      const __m128i Down = _mm_and_si128(_mm_add_epi32(Cell, MapRow), Fraction);
      Wraps = _mm_or_si128(Wraps, _mm_or_si128(_mm_cmpgt_epi32(Left, LastLeft),
                                               _mm_or_si128(_mm_cmpeq_epi32(Up, LastByte),
                                                            _mm_cmpeq_epi32(Down, LastByte))));
      _mm_store_si128(reinterpret_cast<__m128i*>(N.Left + 4 * Half), Left);
      _mm_store_si128(reinterpret_cast<__m128i*>(N.Up + 4 * Half), Up);
      _mm_store_si128(reinterpret_cast<__m128i*>(N.Down + 4 * Half), Down);
    }
    const bool Wrapped = _mm_movemask_epi8(Wraps) != 0;
    const FourNeighbours H =
        Wrapped ? ReadWrapped(P.World.HeightMap, N)
                : InsertColumns(P.World.HeightMap, N, std::make_index_sequence<Lanes>());
    const FourNeighbours C =
        Wrapped ? ReadWrapped(P.World.ColourMap, N)
                : InsertColumns(P.World.ColourMap, N, std::make_index_sequence<Lanes>());

    // The fractions shifted right by one, 0 to 32767: signed 16-bit
    // factors.
    const __m128i FXs = _mm_srli_epi16(Narrow(X0, X1), 1);
    const __m128i FYs = _mm_srli_epi16(Narrow(Y0, Y1), 1);
    X0 = _mm_add_epi32(X0, StepX8);
    X1 = _mm_add_epi32(X1, StepX8);
    Y0 = _mm_add_epi32(Y0, StepY8);
    Y1 = _mm_add_epi32(Y1, StepY8);

    // The doubled difference times the halved fraction: its upper word is
    // the blend's offset.
    const __m128i SX = _mm_add_epi16(
        H.Left, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(H.Right, H.Left), 1), FXs));
    const __m128i SY =
        _mm_add_epi16(H.Up, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(H.Down, H.Up), 1), FYs));
    const __m128i Height =
        _mm_sub_epi16(_mm_setzero_si128(),
                      _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(SX, SY), _mm_set1_epi16(1)), 1));
    const __m128i Colour = _mm_srli_epi16(
        _mm_add_epi16(ColourBlend(C.Left, C.Right, FXs), ColourBlend(C.Up, C.Down, FYs)), 1);
    _mm_store_si128(reinterpret_cast<__m128i*>(S.Heights + Column), Height);
    _mm_store_si128(reinterpret_cast<__m128i*>(S.Colours + Column), Colour);
  }
  FinishSlice(W.Setting, W.Columns, S.Heights, S.Colours, P.Render.ColumnColour.data());
}
