#include "enhanced/EnhancedRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "enhanced/StripKernels.h"
#include "render/RenderPath.h"
#include "world/BallSprite.h"

namespace {

// The vector unit where the exact frame draws with it: the same choice,
// pinned by the build as it pins that one. The page has no such choice:
// its build either has WebAssembly's vectors or not.
KernelSet KernelsFor(bool Vectors) {
  if (!Vectors) return KernelSet::Plain;
#if defined(__wasm_simd128__)
  return KernelSet::Simd128;
#else
  switch (SelectRenderPath()) {
    case RenderPath::Avx2: return KernelSet::Avx2;
    case RenderPath::Neon: return KernelSet::Neon;
    case RenderPath::Scalar:
    case RenderPath::Sse2: break;
  }
  return KernelSet::Plain;
#endif
}

}  // namespace

EnhancedRenderer::EnhancedRenderer(int Threads, bool Vectors, ShadeBlend Blend)
    : Workers(std::max(1, Threads)), ChosenSet(KernelsFor(Vectors)), Blend(Blend) {}

void EnhancedRenderer::PrepareSize(int Width, int Height) {
  W = Width;
  H = Height;
  // A wider shape widens the view, a taller one heightens it: the 4:3 view
  // is the largest that fits.
  ViewHeight = std::min(H, W * 3 / 4);
  // Rows to a multiple of 16 for the columns' turn into rows.
  RoundedH = (H + 15) & ~15;
  Stream = ChosenSet == KernelSet::Avx2 && static_cast<I64>(W) * H * 4 > StreamedFrameBytes;
  ColumnStride = ColumnPadRows + RoundedH;
  Scratch.resize(static_cast<std::size_t>(Workers.Threads()));
  for (StripScratch& S : Scratch) {
    S.Tile.assign(static_cast<std::size_t>(StripWidth * (RoundedH + TilePadRows)), 0);
    S.Tint.assign(static_cast<std::size_t>(StripWidth * H), 0);
    S.Edges.clear();
    S.Columns.assign(
        ChosenSet != KernelSet::Plain ? static_cast<std::size_t>(StripWidth * ColumnStride) : 0, 0);
  }
  // The exact rows 100 to 199 of haze run from entry 127 down by one a row,
  // exact row k showing entry 127 - k; here each row shows the entry of
  // its centre, (2y + 1 - H) 100 / ViewHeight exact rows below the horizon.
  Haze.resize(static_cast<std::size_t>(H));
  for (int Y = H / 2; Y < H; ++Y) {
    const I64 Below = ((2 * static_cast<I64>(Y) + 1 - H) * 25600) / ViewHeight;
    Haze[static_cast<std::size_t>(Y)] =
        static_cast<Shade>(std::clamp<I64>(32768 - Below, 0, 127 * 256 + 128));
  }

  // Depth steps on the exact frame's curve of distances, 1 + 104 (n^2 - 4)
  // / 2496 for n from 50 down to 2, taken from a grid of n at least W / 320
  // times as fine as its 49 slices. Near the camera every step of the grid
  // is taken; farther on, where the grid's steps advance a small part of a
  // map cell and move the surface less than a row, only as many as show:
  // two steps taken lie at most FarStep apart, and so close that a point
  // a height unit above or below the camera moves at most 0.4 rows between
  // them (a reach of 200 t^2 0.4 / (12 ViewHeight)). FarStep is two cells
  // on a view of 1080 rows or more; a smaller view, whose rows are coarser,
  // takes as many more as a step moves the far hills fewer of its rows
  // (2160 / ViewHeight cells), up to four, about the exact frame's own
  // farthest step, and two for each time the grid is as fine as the exact
  // frame's, so that no view takes fewer steps than the exact frame. The
  // steps hang on the size alone, never on how the picture is split.
  const int Grid = std::max(ExactSlices, (ExactSlices * W + ScreenWidth - 1) / ScreenWidth);
  const I64 FarStep =
      std::clamp<I64>(2 * 1080 * 65536 / static_cast<I64>(ViewHeight), 2 * 65536,
                      std::min<I64>(4 * 65536, 2 * 65536 * static_cast<I64>(Grid) / ExactSlices));
  const I64 Steps = Grid - 1;
  const I64 Square = Steps * Steps;
  const auto DistanceAt = [&](I64 S) {
    const I64 N = 50 * Steps - 48 * S;                                      // n times Steps
    return 65536 + (104 * 65536 * (N * N - 4 * Square)) / (2496 * Square);  // 16.16
  };
  Distances.clear();
  for (I64 S = Steps;;) {
    const I64 T = DistanceAt(S);
    Distances.push_back(T);
    if (S == 0) break;
    const I64 Reach =
        std::min<I64>(FarStep, T * T * 20 / (3 * 65536 * static_cast<I64>(ViewHeight)));
    I64 Next = S - 1;
    while (Next > 0 && DistanceAt(Next - 1) - T <= Reach) --Next;
    S = Next;
  }
  // Far to near, as they are painted.
  std::reverse(Distances.begin(), Distances.end());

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
  // Lit from 143 to 191 of the palette as the exact ball, without its
  // steps; each pixel covered by the share of its 4 x 4 points that lie on
  // the ball, lit as at its centre or, off the ball, at the rim nearest it.
  BallImage.assign(static_cast<std::size_t>(BallSide * (2 * Reach + 1)), {0, 0});
  for (int I = -Reach; I <= Reach; ++I)
    for (int J = 0; J < BallSide; ++J) {
      const double Down = I / Radius, Across = (BallLeft + J + 0.5 - CentreX) / Radius;
      int Inside = 0;
      for (int A = 0; A < 4; ++A)
        for (int B = 0; B < 4; ++B) {
          const double Y = Down + (A - 1.5) / (4 * Radius), X = Across + (B - 1.5) / (4 * Radius);
          Inside += X * X + Y * Y <= 1.0;
        }
      if (Inside == 0) continue;
      const double Off = std::sqrt(Down * Down + Across * Across);
      const double Pull = Off < 1.0 ? 1.0 : 0.999999 / Off;
      const double Light = std::max(0.0, BallLight(Down * Pull, Across * Pull));
      BallImage[static_cast<std::size_t>((I + Reach) * BallSide + J)] = {
          static_cast<Shade>(std::lround(256.0 * (191.0 - 48.0 * (1.0 - Light))) + 128),
          static_cast<U16>(Inside * 16)};
    }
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
  Bounds.Highest.resize(MapBytes);
  for (U32 K = 0; K < MapBytes; ++K) {
    const U32 L = (K - 1) & 0xFFFFu, R = (K + 1) & 0xFFFFu;
    const U32 Up = (K - 256) & 0xFFFFu, Down = (K + 256) & 0xFFFFu;
    Cells[K] = {(H[L] + H[Up]) << 15,
                {static_cast<I16>(H[R] - H[L]), static_cast<I16>(H[Down] - H[Up])},
                256 * (C[L] + C[Up]),
                {static_cast<I16>(C[R] - C[L]), static_cast<I16>(C[Down] - C[Up])}};
    Bounds.Highest[K] = std::max({H[L], H[R], H[Up], H[Down]});
  }
  // Each level's blocks the most of four of the level before.
  for (int L = 1, From = 0; L < HeightBounds::Levels; ++L) {
    const int Side = HeightBounds::Side(L);
    const int To = From + 4 * Side * Side;
    Bounds.Offsets[L] = To;
    Bounds.Highest.resize(static_cast<std::size_t>(To + Side * Side));
    for (int Y = 0; Y < Side; ++Y)
      for (int X = 0; X < Side; ++X) {
        const auto At = [&](int Row, int Column) {
          return Bounds.Highest[static_cast<std::size_t>(From + Row * 2 * Side + Column)];
        };
        Bounds.Highest[static_cast<std::size_t>(To + Y * Side + X)] =
            std::max({At(2 * Y, 2 * X), At(2 * Y, 2 * X + 1), At(2 * Y + 1, 2 * X),
                      At(2 * Y + 1, 2 * X + 1)});
      }
    From = To;
  }
  SkyTexture = SkyPyramidOf(H);
}

SkyPyramid SkyPyramidOf(const U8* Heights) {
  // The sky's texture is the height map; each level of its pyramid the
  // rounded mean of four texels of the level before, worked out in 8.8 and
  // rounded to a byte.
  std::vector<U16> Values(Heights, Heights + MapBytes);
  for (U16& Value : Values) Value = static_cast<U16>(Value << 8);
  SkyPyramid Sky;
  for (int L = 0, From = 0; L < SkyPyramid::Levels; ++L) {
    const int Side = SkyPyramid::Side(L);
    if (L > 0) {
      std::vector<U16> Halved;
      for (int R = 0; R < Side; ++R)
        for (int C = 0; C < Side; ++C) {
          const auto At = [&](int Row, int Column) {
            return static_cast<U32>(Values[static_cast<std::size_t>(Row * 2 * Side + Column)]);
          };
          Halved.push_back(static_cast<U16>((At(2 * R, 2 * C) + At(2 * R, 2 * C + 1) +
                                             At(2 * R + 1, 2 * C) + At(2 * R + 1, 2 * C + 1) + 2) >>
                                            2));
        }
      Values = std::move(Halved);
    }
    Sky.Offsets[L] = From;
    for (int R = 0; R < SkyPyramid::Rows(L); ++R)
      for (int C = 0; C < SkyPyramid::Stride(L); ++C)
        Sky.Texels.push_back(static_cast<U8>(
            (Values[static_cast<std::size_t>((R & (Side - 1)) * Side + (C & (Side - 1)))] + 128) >>
            8));
    From += SkyPyramid::Rows(L) * SkyPyramid::Stride(L);
  }
  return Sky;
}

void EnhancedRenderer::PrepareColours(const PaletteTable& Palette) {
  if (!Colours.empty() && Palette == ColoursOf) return;
  ColoursOf = Palette;
  Colours = ShadeColours(Palette, Blend);
}

void EnhancedRenderer::PrepareFrame(const SceneState& Scene, const TableSet& Tables) {
  const auto Left = static_cast<std::size_t>(Sub16(Scene.Heading, 256) & 2047);
  const auto Right = static_cast<std::size_t>(Add16(Scene.Heading, 256) & 2047);
  const I64 CosL = Tables.CosTable[Left], SinL = Tables.SinTable[Left];
  const I64 CosR = Tables.CosTable[Right], SinR = Tables.SinTable[Right];

  Slices.resize(Distances.size());
  const I64 EightView = 8 * static_cast<I64>(ViewHeight);
  const I64 Edge = 4 * static_cast<I64>(ViewHeight) - 3 * static_cast<I64>(W);
  BallBefore = Slices.size();
  for (std::size_t S = 0; S < Slices.size(); ++S) {
    const I64 T = Distances[S];
    Slice& E = Slices[S];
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
    if (BallBefore == Slices.size() && T < BallDistance * 65536) BallBefore = S;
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
  // One row more than the sky's, for the step from its last row down.
  Sky.resize(static_cast<std::size_t>(H / 2 + 1));
  for (int Y = 0; Y <= H / 2; ++Y) {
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
  // Each row's level: the pyramid's texels about as large as its pixels,
  // whose steps across (a unit's, in low detail) and down to the next row
  // are measured at the middle of the row, in 256ths of a texel (2^56 of
  // the points' units a texel).
  const auto Texels = [](U64 Step) {
    const auto Signed = static_cast<I64>(Step);
    return static_cast<U64>(Signed < 0 ? -Signed : Signed) >> 48;
  };
  const auto Middle = static_cast<U64>(W / 2);
  const auto UnitWidth = static_cast<U64>(Scene.LowDetail ? 2 : 1);
  for (std::size_t Y = 0; Y + 1 < Sky.size(); ++Y) {
    SkyRow& R = Sky[Y];
    const SkyRow& Below = Sky[Y + 1];
    const U64 Reach = std::max({Texels(R.DU * UnitWidth), Texels(R.DV * UnitWidth),
                                Texels(Below.U + Middle * Below.DU - R.U - Middle * R.DU),
                                Texels(Below.V + Middle * Below.DV - R.V - Middle * R.DV)});
    R.Level = Reach <= 256 ? 0 : static_cast<int>(std::bit_width(Reach)) - 9;
    R.Blend = R.Level == 0 ? 0 : static_cast<int>((Reach >> R.Level) - 256);
    if (R.Level >= SkyPyramid::Levels - 1) {
      R.Level = SkyPyramid::Levels - 1;
      R.Blend = 0;
    }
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

void EnhancedRenderer::Render(const SceneState& Scene, const WorldMaps& World,
                              const TableSet& Tables, const PaletteTable& Palette, int Width,
                              int Height, EnhancedFrame& Frame) {
  Width = std::clamp(Width, EnhancedMinWidth, EnhancedMaxWidth);
  Height = std::clamp(Height, EnhancedMinHeight, EnhancedMaxHeight);
  if (Frame.Width != Width || Frame.Height != Height)
    Frame.Pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height),
                        OpaqueBlack);
  Render(Scene, World, Tables, Palette, Width, Height, Frame,
         {Frame.Pixels.data(), static_cast<std::ptrdiff_t>(Width) * 4});
}

void EnhancedRenderer::Render(const SceneState& Scene, const WorldMaps& World,
                              const TableSet& Tables, const PaletteTable& Palette, int Width,
                              int Height, EnhancedFrame& Frame, PictureView Into) {
  Width = std::clamp(Width, EnhancedMinWidth, EnhancedMaxWidth);
  Height = std::clamp(Height, EnhancedMinHeight, EnhancedMaxHeight);
  // The frame is prepared while the workers wake.
  Workers.Run([&] { return PrepareStrips(Scene, World, Tables, Palette, Width, Height, Frame); },
              [&](int K, int Thread) {
                const auto [Strip, Half] = Order[static_cast<std::size_t>(K)];
                const int Middle = Strip * StripWidth + StripWidth / 2;
                DrawStrip(Strip, Thread, Scene, Into,
                          Half == 1 ? std::max(DrawnLeft, Middle) : DrawnLeft,
                          Half == 0 ? std::min(DrawnRight, Middle) : DrawnRight);
              });
}

int EnhancedRenderer::PrepareStrips(const SceneState& Scene, const WorldMaps& World,
                                    const TableSet& Tables, const PaletteTable& Palette, int Width,
                                    int Height, EnhancedFrame& Frame) {
  if (Frame.Width != Width || Frame.Height != Height) {
    Frame.Width = Width;
    Frame.Height = Height;
    Frame.LastHalfWidth = -1;
  }
  if (W != Width || H != Height) PrepareSize(Width, Height);
  PrepareWorld(World);
  PrepareColours(Palette);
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
  DrawnLeft = Left;
  DrawnRight = Right;
  Order.clear();
  if (Left >= Right) return 0;
  // The strips fall into one run of neighbours a thread, taken in turn
  // from each run: the strips drawn at the same time lie far apart, so
  // that no two threads write the same cache lines of the picture, while
  // threads that finish early still help the others. The last strip of
  // each run is drawn in two halves, so that the threads end at about the
  // same time. (No byte depends on how the strips are split or shared.)
  const int First = Left / StripWidth;
  const int Strips = (Right - 1) / StripWidth + 1 - First;
  const int Runs = std::min(Workers.InUse(), Strips);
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
  return static_cast<int>(Order.size());
}
