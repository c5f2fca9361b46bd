// Painting one strip of the enhanced picture: its terrain near to far,
// the background, the edges, the ball and the caption, in a plain copy and
// in one for the vector unit's kernels (the AVX2 one compiled for AVX2
// throughout).
#include <cstring>
#include <type_traits>

#include "enhanced/EnhancedRenderer.h"
#include "enhanced/StripKernels.h"
#include "enhanced/simd/Avx2Kernels.h"
#include "enhanced/simd/NeonKernels.h"
#include "enhanced/simd/Simd128Kernels.h"
#include "platform/RomFont.h"

template <class Set>
inline __attribute__((always_inline)) void EnhancedRenderer::DrawStripWith(int Strip, int Thread,
                                                                           const SceneState& Scene,
                                                                           PictureView Into,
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
  StripScratch& Mine = Scratch[static_cast<std::size_t>(Thread)];
  Shade* const Tile = Mine.Tile.data() + TilePadRows * StripWidth;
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
  // At most one edge a unit of each slice, written without a check of
  // room each.
  std::vector<Edge>& Outline = Mine.Edges;
  Outline.resize(Slices.size() * StripWidth);
  Edge* const FirstEdge = Outline.data();
  Edge* EndEdge = FirstEdge;
  std::size_t NearEdges = 0;  // the edges of the slices in front of the ball
  Shade* const Units = Tile + FirstUnit * Width;
  // The vector painter's columns, one a tile column.
  Shade* const UnitColumns =
      Set::Vector ? Mine.Columns.data() + static_cast<std::ptrdiff_t>(FirstUnit) * ColumnStride +
                        ColumnPadRows
                  : nullptr;
  // From the first unit's centre, in half columns from the left edge.
  const I64 Centre2 = 2 * static_cast<I64>(Start + FirstUnit * Width) + Width;
  // Whether every unit of a slice lies below the picture: the highest
  // height of the cells between its first and last units' would.
  const auto BelowPicture = [&](const Slice& E) {
    const I64 X0 = E.X + E.HalfX * Centre2, Y0 = E.Y + E.HalfY * Centre2;
    const I64 X1 = X0 + E.HalfX * 2 * Width * (Count - 1);
    const I64 Y1 = Y0 + E.HalfY * 2 * Width * (Count - 1);
    const int Highest = HighestIn(Bounds, std::min(X0, X1) >> 32, std::max(X0, X1) >> 32,
                                  std::min(Y0, Y1) >> 32, std::max(Y0, Y1) >> 32);
    const Sampling Args{Cells.data(), Camera, E.Scale, Horizon, Bottom};
    return RowOf(Args, -Highest * 256 - Camera) == H * 256;
  };
  // The slices nearest the camera that lie below the picture paint nothing
  // and leave every top at its bottom: only the farthest of them is
  // sampled, as the nearest, for the spans behind it.
  std::size_t Closest = Slices.size() - 1;
  if (BelowPicture(Slices[Closest]))
    while (Closest > 0 && BelowPicture(Slices[Closest - 1])) --Closest;
  // The ball's tops are taken after the slice BallBefore - 1, or after the
  // closest where that is one of those left out: all at the bottom.
  const std::size_t BallAfter = std::min(BallBefore, Closest + 1);
  for (std::size_t S = Closest + 1; S-- > 0;) {
    const Slice E = Slices[S];
    Samples& Point = *Far;
    I64 PX = E.X + E.HalfX * Centre2;
    I64 PY = E.Y + E.HalfY * Centre2;
    const I64 StepX = E.HalfX * 2 * Width;
    const I64 StepY = E.HalfY * 2 * Width;
    if constexpr (Set::Vector)
      Set::Points(PX, PY, StepX, StepY, Count, Point);
    else
      for (int K = 0; K < Count; ++K, PX += StepX, PY += StepY) {
        Point.X[K] = static_cast<I32>(static_cast<U32>(static_cast<U64>(PX >> 16)));
        Point.Y[K] = static_cast<I32>(static_cast<U32>(static_cast<U64>(PY >> 16)));
      }
    const Sampling Args{Cells.data(), Camera, E.Scale, Horizon, Bottom};
    if constexpr (Set::Vector)
      Set::SampleUnits(Args, Count, Point);
    else
      SampleUnits(Args, Count, Point);
    if (E.Shadowed) {
      U64 Under = 0;
      if constexpr (Set::Vector)
        Under = Set::UnderShadow(Point, Count, ShadeX, ShadeY);
      else
        for (int K = 0; K < Count; ++K)
          if (UnderShadow(MapOffset(Point.X[K], ShadeX), MapOffset(Point.Y[K], ShadeY)))
            Under |= U64{1} << K;
      for (; Under != 0; Under &= Under - 1) {
        const int K = std::countr_zero(Under);
        Point.Colour[K] =
            Point.Colour[K] *
            ShadowFactor(MapOffset(Point.X[K], ShadeX), MapOffset(Point.Y[K], ShadeY)) / 4032;
      }
    }
    if (S == Closest) {
      // The nearest samples paint nothing: they end the spans behind them.
      for (int K = 0; K < Count; ++K) {
        Point.Colour[K] = std::max(Point.Colour[K] - E.Fog, 0);
        Top[K] = Nearest[K] = (Point.Row[K] + RowRound) >> 8;
      }
    } else {
      U64 Painted;
      if constexpr (Set::Vector) {
        I32 Rows[StripWidth];
        int Longest;
        Painted = Set::FogAndSpans(Point, E.Fog, Top, Count, Rows, Longest);
        // Most slices behind the nearest hills paint nothing, and their
        // rows lie at or below every top.
        if (Painted != 0) {
          Set::SetUpSpans(Point, *Near, Top, Painted, Count, Spans);
          if (Width == 1)
            Set::PaintColumns(Rows, Longest, Spans, Top, Painted, UnitColumns, ColumnStride);
          else
            PaintSpans<2>(Point, Spans, Top, Painted, Units);
          Set::RaiseTops(Top, Rows, Count);
        }
      } else {
        Painted = FogAndSpans(Point, E.Fog, Top, Count);
        SetUpSpans(Point, *Near, Top, Painted, Spans);
        if (Width == 1)
          PaintSpans<1>(Point, Spans, Top, Painted, Units);
        else
          PaintSpans<2>(Point, Spans, Top, Painted, Units);
        for (U64 Rest = Painted; Rest != 0; Rest &= Rest - 1) {
          const int K = std::countr_zero(Rest);
          Top[K] = (Point.Row[K] + RowRound) >> 8;
        }
      }
      // The pixel above each span's top (the unit's top now), covered in
      // part.
      for (; Painted != 0; Painted &= Painted - 1) {
        const int K = std::countr_zero(Painted);
        const I32 Row = Top[K];
        const auto Cover = static_cast<U32>((Row << 8) - Point.Row[K]);
        if (Cover != 0 && Row > 0)
          *EndEdge++ = {Row - 1, static_cast<U16>(K), static_cast<Shade>(Point.Colour[K] >> 1),
                        Cover};
      }
    }
    // The exact frame paints the ball before the spans of the slices from
    // BallBefore on, the last of which this slice has painted: they cover it.
    if (S + 1 == BallAfter) {
      std::copy(Top, Top + Count, BallTop);
      NearEdges = static_cast<std::size_t>(EndEdge - FirstEdge);
    }
    std::swap(Far, Near);
  }

  // The sky above the horizon and haze below it, where no span lies.
  const int HalfH = H / 2;
  // Rows above every unit's top and below every unit's nearest row show
  // the background whole, rows from the lowest top to the highest nearest
  // row none of it.
  const int AllAbove = *std::min_element(Top, Top + Count);
  const int NoneFrom = *std::max_element(Top, Top + Count);
  const int NoneTo = *std::min_element(Nearest, Nearest + Count);
  const int AllBelow = *std::max_element(Nearest, Nearest + Count);
  if constexpr (Set::Vector)
    if (Width == 1 && AllAbove < AllBelow)
      Set::ColumnsToRows(UnitColumns - static_cast<std::ptrdiff_t>(FirstUnit) * ColumnStride,
                         ColumnStride, AllAbove & ~15, std::min((AllBelow + 15) & ~15, RoundedH),
                         Tile);
  // The background of units First to Last of row Y, into Row (the
  // row's first drawn unit): only where it shows, the filtered sky being
  // dear.
  const auto Background = [&](int Y, Shade* Row, int First, int Last) {
    Shade* const Pixels = Row + First * Width;
    const int Units = Last - First;
    if (Y >= HalfH) {
      std::fill_n(Pixels, Units * Width, Haze[static_cast<std::size_t>(Y)]);
      return;
    }
    // One sample per unit, at the unit's left pixel; the texture point
    // of the strip's first column exactly, the steps in 32 bits from
    // there, whichever of its columns are drawn.
    const SkyRow R = Sky[static_cast<std::size_t>(Y)];
    const auto X = static_cast<U64>(Start);
    const auto DU = static_cast<U32>((R.DU * static_cast<U64>(Width)) >> 32);
    const auto DV = static_cast<U32>((R.DV * static_cast<U64>(Width)) >> 32);
    const auto Skip = static_cast<U32>(FirstUnit + First);
    const auto U = static_cast<U32>((R.U + X * R.DU) >> 32) + Skip * DU;
    const auto V = static_cast<U32>((R.V + X * R.DV) >> 32) + Skip * DV;
    if constexpr (Set::Vector)
      Set::SkyUnits(SkyTexture, R.Level, R.Blend, U, V, DU, DV, Units, Width, Pixels);
    else
      SkyUnits(SkyTexture, R.Level, R.Blend, U, V, DU, DV, Units, Width, Pixels);
  };
  for (int Y = 0; Y < H; ++Y) {
    if (Y >= NoneFrom && Y < NoneTo) {
      Y = NoneTo - 1;
      continue;
    }
    Shade* const Row = TileRow(Y) + FirstUnit * Width;
    if (Y < AllAbove || Y >= AllBelow) {
      Background(Y, Row, 0, Count);
      continue;
    }
    // Each run of units whose column shows the background in this row.
    const auto Shows = [&](int K) { return Y < Top[K] || Y >= Nearest[K]; };
    for (int K = 0; K < Count; ++K) {
      if (!Shows(K)) continue;
      const int First = K;
      while (K < Count && Shows(K)) ++K;
      Background(Y, Row, First, K);
    }
  }

  // Into this thread's strip of colours, each shade as its colour (the
  // AVX2 turn eight colours a store); then, far to near, the edges behind
  // the ball, the ball over what the spans behind it painted, the edges in
  // front of it, and the caption over everything; the strip then into the
  // picture, which is written once and never read back.
  const U32* Colour = Colours.data();
  U32* const Tinted = Mine.Tint.data() - Start;
  // Row Y of the strip, indexed by the picture's column.
  const auto TintRow = [&](int Y) { return Tinted + static_cast<std::ptrdiff_t>(Y) * StripWidth; };
  auto* const Picture = reinterpret_cast<unsigned char*>(Into.Pixels + From);
  const auto PictureRow = [&](int Y) { return reinterpret_cast<U32*>(Picture + Y * Into.Pitch); };
  // The caption in the bottom-right corner, in the PC's glyphs scaled by
  // whole pixels.
  const int Scale = std::max(1, ViewHeight / ScreenHeight);
  const auto Length = static_cast<int>(static_cast<U8>(Caption[0]));
  const int CaptionLeft = W - 8 * Scale * Length, CaptionTop = H - 8 * Scale;
  const int BallFrom = std::max(From, BallLeft), BallTo = std::min(To, BallLeft + BallSide);
  // Where the picture is written past the cache, the rows nothing is laid
  // over go there from the shades at once; the rows of the edges (each
  // just above a span's top), of the ball and of the caption are laid in
  // the strip of colours first.
  bool Streamed = false;
#if defined(__x86_64__)
  Streamed = std::is_same_v<Set, Avx2Kernels> && (Stream || Into.PastCache);
#endif
  int EdgesFrom = H, EdgesTo = 0;
  for (const Edge* E = FirstEdge; E != EndEdge; ++E) {
    EdgesFrom = std::min(EdgesFrom, E->Row);
    EdgesTo = std::max(EdgesTo, E->Row + 1);
  }
  const bool BallHere = BallFrom < BallTo;
  const bool CaptionHere = Length > 0 && To > CaptionLeft;
  const auto Laid = [&](int Y) {
    return !Streamed || (Y >= EdgesFrom && Y < EdgesTo) ||
           (BallHere && Y >= BallCentreRow - BallReachRows && Y <= BallCentreRow + BallReachRows) ||
           (CaptionHere && Y >= CaptionTop);
  };
  for (int Y = 0; Y < H; ++Y) {
    const Shade* Row = TileRow(Y) + (From - Start);
#if defined(__x86_64__)
    if constexpr (std::is_same_v<Set, Avx2Kernels>)
      if (!Laid(Y)) {
        StreamColours(Row, Colour, PictureRow(Y), To - From);
        continue;
      }
#endif
    U32* const Out = TintRow(Y) + From;
#if defined(__x86_64__)
    if constexpr (std::is_same_v<Set, Avx2Kernels>) {
      TurnColours(Row, Colour, Out, To - From);
      continue;
    }
#endif
    // Eight to a turn of the loop: a pixel is two reads and a write, which
    // the loop's own count and branch would otherwise nearly double.
#pragma GCC unroll 8
    for (int X = 0; X < To - From; ++X) Out[X] = Colour[Row[X]];
  }
  const auto LayEdges = [&](std::size_t Nearest, std::size_t Farthest) {
    if (Width == 1) {
      // A unit is a column, every one of them inside the window.
      U32* const Units = Tinted + From;
      for (std::size_t I = Farthest; I-- > Nearest;) {
        const Edge& E = FirstEdge[I];
        U32& Pixel = Units[static_cast<std::ptrdiff_t>(E.Row) * StripWidth + E.Unit];
        Pixel = Over(Colour[E.Colour], Pixel, E.Cover);
      }
      return;
    }
    for (std::size_t I = Farthest; I-- > Nearest;) {
      const Edge& E = FirstEdge[I];
      U32* Row = TintRow(E.Row);
      const int X0 = Start + (FirstUnit + E.Unit) * Width;
      for (int X = std::max(X0, From); X < std::min(X0 + Width, To); ++X)
        Row[X] = Over(Colour[E.Colour], Row[X], E.Cover);
    }
  };
  LayEdges(NearEdges, static_cast<std::size_t>(EndEdge - FirstEdge));
  for (int I = -BallReachRows; I <= BallReachRows; ++I) {
    const int Y = BallCentreRow + I;
    if (Y < 0 || Y >= H) continue;
    const BallPixel* Entry = &BallImage[static_cast<std::size_t>((I + BallReachRows) * BallSide)];
    U32* Row = TintRow(Y);
    for (int X = BallFrom; X < BallTo; ++X) {
      const int K = (X - Start) / Width - FirstUnit;
      const BallPixel& B = Entry[X - BallLeft];
      if (B.Cover != 0 && (Y < BallTop[K] || Y >= Nearest[K]))
        Row[X] = Over(Colour[B.Colour], Row[X], B.Cover);
    }
  }
  LayEdges(0, NearEdges);

  // The caption over everything.
  for (int K = 0; K < Length; ++K) {
    const int Glyph = static_cast<U8>(Caption[static_cast<std::size_t>(K + 1)]) - 1;
    const int X0 = CaptionLeft + 8 * Scale * K;
    for (int Y = 0; Y < 8 * Scale; ++Y) {
      const U8 Bits = RomFont[static_cast<std::size_t>(8 * Glyph + Y / Scale)];
      U32* Row = TintRow(CaptionTop + Y);
      for (int X = std::max(From, X0); X < std::min(To, X0 + 8 * Scale); ++X)
        if (Bits & (0x80u >> ((X - X0) / Scale))) Row[X] = Colour[CaptionShade];
    }
  }

  for (int Y = 0; Y < H; ++Y) {
    if (!Laid(Y)) continue;
    U32* const Out = PictureRow(Y);
#if defined(__x86_64__)
    if (Streamed) {
      StreamRow(TintRow(Y) + From, Out, To - From);
      continue;
    }
#endif
    std::memcpy(Out, TintRow(Y) + From, static_cast<std::size_t>(To - From) * sizeof(U32));
  }
#if defined(__x86_64__)
  // The streamed rows reach the picture before the strip is counted done.
  if (Streamed) _mm_sfence();
#endif
}

// A copy of the strip's drawing for each kernel set this build has: the
// AVX2 one compiled for AVX2 throughout, since moving between its vector
// code and code compiled without it costs dearly on some processors.
void EnhancedRenderer::DrawStrip(int Strip, int Thread, const SceneState& Scene, PictureView Into,
                                 int Left, int Right) {
  switch (ChosenSet) {
#if defined(__x86_64__)
    case KernelSet::Avx2: DrawStripAvx2(Strip, Thread, Scene, Into, Left, Right); return;
#elif defined(__aarch64__)
    case KernelSet::Neon:
      DrawStripWith<NeonKernels>(Strip, Thread, Scene, Into, Left, Right);
      return;
#elif defined(__wasm_simd128__)
    case KernelSet::Simd128:
      DrawStripWith<Simd128Kernels>(Strip, Thread, Scene, Into, Left, Right);
      return;
#endif
    default: DrawStripWith<PlainKernels>(Strip, Thread, Scene, Into, Left, Right);
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void EnhancedRenderer::DrawStripAvx2(int Strip, int Thread,
                                                                     const SceneState& Scene,
                                                                     PictureView Into, int Left,
                                                                     int Right) {
  DrawStripWith<Avx2Kernels>(Strip, Thread, Scene, Into, Left, Right);
}
#endif
