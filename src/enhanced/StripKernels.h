// What painting a strip of the enhanced picture shares between its plain
// and its vector kernels, and the plain kernels themselves: the layout of
// a strip, the samples of a slice's units, their spans and the sky.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "enhanced/EnhancedRenderer.h"
#include "render/Overlays.h"

// The plain kernels as the strip painter takes a kernel set: its vector
// sets (simd/) name their kernels alike and say Vector.
struct PlainKernels {
  static constexpr bool Vector = false;
};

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
// The shadow disc's reach in cells.
constexpr I32 ShadowReachFixed = 7 * 32768;  // 3.5 cells, Fixed16
// Its darkening at offsets (SX, SY) from its centre (Fixed16): the exact
// disc's factor, 64 x distance / 3.5 capped at 63 (of 63), here without
// its steps, in 64ths of them: 0 to 4032.
inline I32 ShadowFactor(I32 SX, I32 SY) {
  const double X = SX / 65536.0, Y = SY / 65536.0;
  return static_cast<I32>(
      std::min(4032.0, std::nearbyint(4096.0 * std::sqrt(X * X + Y * Y) / 3.5)));
}
// A pixel belongs to a span when the span covers it whole: the span from
// row Row (8 fraction bits) down starts at pixel row (Row + RowRound) >> 8,
// and the pixel above, partly covered, is blended with what lies behind.
constexpr I32 RowRound = 255;

// The shade of a span's value (25 fraction bits below the palette entry).
// A span's lowest row may lie up to half a pixel past the nearer sample,
// where the value runs past the nearer colour, below 0 for one fogged to
// 0: taken back into the shades there are, as the vector painter's
// packing takes it.
constexpr Shade SpanShade(I64 V) { return static_cast<Shade>(std::clamp<I64>(V >> 17, 0, 0xFFFF)); }

// Front laid over Behind, Cover 256ths of it (0 to 256), each channel on
// its own; the result is opaque.
constexpr U32 Over(U32 Front, U32 Behind, U32 Cover) {
  const U32 Low =
      (((Front & 0x00FF00FFu) * Cover + (Behind & 0x00FF00FFu) * (256 - Cover) + 0x00800080u) >>
       8) &
      0x00FF00FFu;
  const U32 High = (((Front >> 8) & 0x000000FFu) * Cover +
                    ((Behind >> 8) & 0x000000FFu) * (256 - Cover) + 0x80u) &
                   0x0000FF00u;
  return 0xFF000000u | Low | High;
}

// The caption's palette entry, on its own without a fraction.
constexpr Shade CaptionShade = CaptionColour * 256 + 128;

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

// The row (8 fraction bits, clamped to the picture) of a surface Rise
// 256ths of a height unit below the camera: the projection in float, whose
// steps round alike everywhere and never take a lower surface higher.
inline I32 RowOf(const Sampling& A, I32 Rise) {
  const float Row = A.Horizon + static_cast<float>(Rise) * A.Scale;
  return static_cast<I32>(std::min(std::max(Row, 0.0f), A.Bottom));
}

// The highest height sampled in cells X0 to X1 across and Y0 to Y1 down
// (X1 - X0 and Y1 - Y0 at least 0, the map wrapping): read from the level
// whose blocks are wider than both runs of cells, which then lie in at
// most two blocks each way.
inline int HighestIn(const HeightBounds& B, I64 X0, I64 X1, I64 Y0, I64 Y1) {
  const auto Extent = static_cast<U64>(std::max(X1 - X0, Y1 - Y0));
  const int L = std::min(static_cast<int>(std::bit_width(Extent)), HeightBounds::Levels - 1);
  const I64 Mask = HeightBounds::Side(L) - 1;
  const U8* Level = B.Highest.data() + B.Offsets[L];
  const auto At = [&](I64 X, I64 Y) {
    return Level[((Y >> L) & Mask) * HeightBounds::Side(L) + ((X >> L) & Mask)];
  };
  return std::max({At(X0, Y0), At(X1, Y0), At(X0, Y1), At(X1, Y1)});
}

// The exact samplers' blends before their floors: the height keeps its
// fraction, the colour the exact 8.8 value; the projection in float, whose
// steps round alike everywhere.
inline void SampleUnits(const Sampling& A, int Count, Samples& S) {
  for (int K = 0; K < Count; ++K) {
    const auto X = static_cast<U32>(S.X[K]), Y = static_cast<U32>(S.Y[K]);
    const MapCell& C = A.Cells[CellOf(X, Y)];
    const auto FX = static_cast<I32>((X & 0xFFFFu) >> 1);
    const auto FY = static_cast<I32>((Y & 0xFFFFu) >> 1);
    const I32 Sum = C.HeightBase + C.HeightSlopes[0] * FX + C.HeightSlopes[1] * FY;
    S.Row[K] = RowOf(A, -(Sum >> 8) - A.Camera);
    const I32 KXY =
        C.ColourBase + ((C.ColourSlopes[0] * FX) >> 7) + ((C.ColourSlopes[1] * FY) >> 7);
    S.Colour[K] = (KXY & 0xFFFF) >> 1;
  }
}

// Lowers the colours by the fog, never below 0, and returns the units
// whose surface row reaches a pixel centre above Top (the topmost pixel
// painted so far): the spans to paint.
inline U64 FogAndSpans(Samples& S, I32 Fog, const I32* Top, int Count) {
  U64 Spans = 0;
  for (int K = 0; K < Count; ++K) {
    S.Colour[K] = std::max(S.Colour[K] - Fog, 0);
    if (((S.Row[K] + RowRound) >> 8) < Top[K]) Spans |= U64{1} << K;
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
inline void SetUpSpans(const Samples& Far, const Samples& Near, const I32* Top, U64 Spans,
                       SpanStart& Out) {
  for (U64 Left = Spans; Left != 0; Left &= Left - 1) {
    const int K = std::countr_zero(Left);
    const I32 T = Far.Row[K], C = Far.Colour[K];
    const int Y0 = (T + RowRound) >> 8;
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
inline void PaintSpans(const Samples& Far, const SpanStart& From, const I32* Top, U64 Spans,
                       Shade* Bottom) {
  int Longest = 0;
  for (U64 Left = Spans; Left != 0; Left &= Left - 1) {
    const int K = std::countr_zero(Left);
    Longest = std::max(Longest, Top[K] - ((Far.Row[K] + RowRound) >> 8));
  }
  const int Rows = (Longest + 3) & ~3;
  for (U64 Left = Spans; Left != 0; Left &= Left - 1) {
    const int K = std::countr_zero(Left);
    Shade* Pixel = Bottom + static_cast<std::ptrdiff_t>(Top[K] - 1) * StripWidth + K * Width;
    I64 V = From.Value[K];
    const I64 Step = From.Step[K];
    const int Own = Top[K] - ((Far.Row[K] + RowRound) >> 8);
    const int Painted = Top[K] - Rows < -TilePadRows ? Own : Rows;
    for (int Y = 0; Y < Painted; ++Y, V -= Step, Pixel -= StripWidth)
      std::fill_n(Pixel, Width, SpanShade(V));
  }
}

// What the vector kernels leave to plain code. FogAndSpans for the units
// from K on, past the last whole vector: their rows kept in Rows, Longest
// raised to their longest span.
inline U64 FogAndSpansFrom(int K, Samples& S, I32 Fog, const I32* Top, int Count, I32* Rows,
                           int& Longest, U64 Spans) {
  for (; K < Count; ++K) {
    S.Colour[K] = std::max(S.Colour[K] - Fog, 0);
    Rows[K] = (S.Row[K] + RowRound) >> 8;
    if (Rows[K] < Top[K]) Spans |= U64{1} << K;
    Longest = std::max(Longest, Top[K] - Rows[K]);
  }
  return Spans;
}
// A span's own rows alone, from Top - 1 up to Row, into a column: near the
// tile's top, where the vector painters' whole chunks would reach past it.
inline void PaintOwnRows(Shade* Column, I32 Top, I32 Row, I64 V, I64 Step) {
  for (int Y = Top - 1; Y >= Row; --Y, V -= Step) Column[Y] = SpanShade(V);
}

// X F / 256 rounded, halves up (F 0 to 255, X within 16 bits): what the
// vector units' rounding high halves of 16-bit products give for X and
// F << 7, with which the sky is filtered in 16-bit lanes.
constexpr int Scaled(int X, int F) { return (X * (F << 7) + 16384) >> 15; }

// The sky's value at the point (U, V) less half a texel (UL, VL) in level
// L of its pyramid, in 64ths of a texel (0 to 16320): bilinear between the
// four texels whose centres lie around the point, across the texture's
// rows in 64ths of a texel (the vector units multiply byte pairs so), down
// in 256ths. The texture wraps, as the exact sky's does. SkyTexels: the
// texel pair (C, C + 1) of the point's row R, or of R + Below (up to 3).
inline const U8* SkyTexels(const U8* Level, int L, U32 UL, U32 VL, U32 Below) {
  const U32 Row = (UL >> (24 + L)) + Below;
  return Level + static_cast<int>(Row) * SkyPyramid::Stride(L) + static_cast<int>(VL >> (24 + L));
}
inline int SkyValue(const SkyPyramid& Sky, int L, U32 UL, U32 VL) {
  const int FU = static_cast<int>((UL >> (16 + L)) & 0xFF);
  const int FV = static_cast<int>((VL >> (18 + L)) & 0x3F);
  const U8* Level = Sky.Texels.data() + Sky.Offsets[L];
  const U8* Row0 = SkyTexels(Level, L, UL, VL, 0);
  const U8* Row1 = SkyTexels(Level, L, UL, VL, 1);
  const int Top = Row0[0] * (64 - FV) + Row0[1] * FV;
  const int Bottom = Row1[0] * (64 - FV) + Row1[1] * FV;
  return Top + Scaled(Bottom - Top, FU);
}

// The exact sky paints entry 64 + texel / 4, floored; here the texel's
// middle shows, a quarter entry a texel.
constexpr Shade SkyShade(int Value) { return static_cast<Shade>(0x4000 + 32 + Value); }

// Count sky samples from texture point (U, V) on, each painted into Width
// pixels: level L of the pyramid, blended Blend 256ths of the way toward
// level L + 1 where Blend is not 0.
inline void SkyUnits(const SkyPyramid& Sky, int L, int Blend, U32 U, U32 V, U32 DU, U32 DV,
                     int Count, int Width, Shade* Pixels) {
  const U32 Half = 1u << (23 + L);  // half a texel of the level
  for (int K = 0; K < Count; ++K, U += DU, V += DV) {
    int Value = SkyValue(Sky, L, U - Half, V - Half);
    if (Blend) Value += Scaled(SkyValue(Sky, L + 1, U - 2 * Half, V - 2 * Half) - Value, Blend);
    for (int I = 0; I < Width; ++I) *Pixels++ = SkyShade(Value);
  }
}

// Paint(level) with the level a constant (std::integral_constant), so that
// a vector sky kernel's shifts and sizes are constants of its loop.
template <class Painter>
inline void ForSkyLevel(int L, Painter&& Paint) {
  switch (L) {
    case 0: Paint(std::integral_constant<int, 0>{}); return;
    case 1: Paint(std::integral_constant<int, 1>{}); return;
    case 2: Paint(std::integral_constant<int, 2>{}); return;
    case 3: Paint(std::integral_constant<int, 3>{}); return;
    case 4: Paint(std::integral_constant<int, 4>{}); return;
    case 5: Paint(std::integral_constant<int, 5>{}); return;
    case 6: Paint(std::integral_constant<int, 6>{}); return;
    default: Paint(std::integral_constant<int, 7>{}); return;
  }
}

// Where Lanes samples of a sky row lie within four rows and sixteen
// columns of level L, the vector kernels read those rows as runs of 16
// texels and pick each sample's texels from them; elsewhere each sample's
// own. DU, DV: the samples' step.
template <int Lanes, int L>
struct SkyRuns {
  static constexpr int Shift = 24 + L;
  static constexpr U32 Mask = SkyPyramid::Side(L) - 1;
  static constexpr U32 Last = Lanes - 1;
  SkyRuns(U32 DU, U32 DV)
      :  // Within a texel a step, on the levels of 16 texels a side or
         // more, the distance between the first and last samples' texels
         // measured on the wrapping texture is their distance.
        Near(L <= 4 && Small(DU) && Small(DV)),
        // Under 14 texels from the first sample to the last: within 15
        // columns wherever they lie.
        Narrow(Near && Last * Magnitude(DV) < (14u << Shift)),
        LowU(Negative(DU) ? Last * DU : 0),
        HighU(Negative(DU) ? 0 : Last * DU),
        LowV(Negative(DV) ? Last * DV : 0),
        HighV(Negative(DV) ? 0 : Last * DV) {}
  // Whether the samples whose first point less half a texel is (U, V) lie
  // within rows Row to Row + 2 and columns Column to Column + 14 (their
  // texels one row and one column further).
  bool Within(U32 U, U32 V, U32& Row, U32& Column) const {
    Row = (U + LowU) >> Shift;
    Column = (V + LowV) >> Shift;
    return Near && ((((U + HighU) >> Shift) - Row) & Mask) <= 2 &&
           ((((V + HighV) >> Shift) - Column) & Mask) <= 14;
  }
  // The rows past Row those samples reach where they lie within columns
  // Column to Column + 14; Far where they do not, or the runs are not
  // read.
  static constexpr U32 Far = ~0u;
  U32 Reach(U32 U, U32 V, U32& Row, U32& Column) const {
    Row = (U + LowU) >> Shift;
    Column = (V + LowV) >> Shift;
    if (!Narrow && (!Near || ((((V + HighV) >> Shift) - Column) & Mask) > 14)) return Far;
    return (((U + HighU) >> Shift) - Row) & Mask;
  }
  static constexpr bool Negative(U32 D) { return (D >> 31) != 0; }
  static constexpr U32 Magnitude(U32 D) { return Negative(D) ? 0u - D : D; }
  static constexpr bool Small(U32 D) { return Magnitude(D) < (1u << Shift); }
  bool Near, Narrow;
  U32 LowU, HighU, LowV, HighV;
};
