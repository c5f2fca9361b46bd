// The enhanced picture: the same bytes on any number of threads, the exact
// frame's scene when box-filtered down to 320 x 200, and the refreshed
// window and the detail level as the exact program has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "QuietMachine.h"
#include "TestFlights.h"
#include "TestWorld.h"
#include "enhanced/EnhancedRenderer.h"
#include "platform/RomFont.h"
#include "render/Overlays.h"
#include "render/RenderPath.h"
#include "render/Sampling.h"
#include "shell/Startup.h"

namespace {

// A frame of a flight: the scene and the exact picture.
struct Sample {
  SceneState Scene;
  std::vector<U8> Exact;
};

// A flight of the fixtures flown headless, its world kept for drawing, with
// the scene and exact frame of every Every-th presented frame.
struct FlownFlight {
  FlownFlight(const std::string& Name, U32 Every) : Machine({}, ReferenceFlight(Name)), P(Machine) {
    Machine.OnFrame = [this, Every](const PresentedFrame& Frame) {
      if (Frame.Number % Every != 0) return;
      Samples.push_back({SceneOf(P), {Frame.FrameBuffer, Frame.FrameBuffer + ScreenBytes}});
      // The palette of graphics mode, which the return to text mode replaces.
      Colours = Machine.Palette();
    };
    RunProgram(P);
  }
  QuietMachine Machine;
  Program P;
  PaletteTable Colours{};
  std::vector<Sample> Samples;
};

// The palette the program loads, the same in every run.
const PaletteTable& LoadedPalette() {
  static const PaletteTable Loaded = StartedProgram().Machine.Palette();
  return Loaded;
}

// A scene drawn whole into a fresh picture, in the program's palette.
std::vector<U32> Draw(EnhancedRenderer& R, const Program& P, const SceneState& S, int W, int H) {
  EnhancedFrame Frame;
  R.Render(S, P.World, P.Tables, LoadedPalette(), W, H, Frame);
  return Frame.Pixels;
}

// The exact frame's colours.
std::vector<U32> ColoursOf(const std::vector<U8>& Exact, const PaletteTable& Palette) {
  std::vector<U32> Colours(Exact.size());
  const Picture Shown{ScreenWidth, ScreenHeight, Exact.data(), &Palette};
  for (std::size_t K = 0; K < Exact.size(); ++K) Colours[K] = ArgbOf(Shown, K);
  return Colours;
}

constexpr int FilterWidth = 1600, FilterHeight = 1200;  // 4:3, 5 x 6 pixels an exact one

// Red, green and blue of each pixel of a 320 x 200 picture, in the
// palette's 6-bit units: a W x H picture box-filtered down to it, moved
// down by ShiftRows rows (its top row repeated).
using Colours = std::vector<double>;
Colours Filtered(const std::vector<U32>& Pixels, int W, int H, int ShiftRows = 0) {
  const int SX = W / ScreenWidth, SY = H / ScreenHeight;
  std::vector<int> Sum(3 * ScreenBytes);
  for (int Y = 0; Y < H; ++Y) {
    const U32* Row =
        &Pixels[static_cast<std::size_t>(std::clamp(Y - ShiftRows * SY, 0, H - 1) * W)];
    int* Out = &Sum[static_cast<std::size_t>(3 * (Y / SY) * ScreenWidth)];
    for (int X = 0; X < W; ++X) {
      int* Cell = Out + 3 * (X / SX);
      Cell[0] += static_cast<int>((Row[X] >> 16) & 0xFF);
      Cell[1] += static_cast<int>((Row[X] >> 8) & 0xFF);
      Cell[2] += static_cast<int>(Row[X] & 0xFF);
    }
  }
  Colours Result(Sum.size());
  for (std::size_t K = 0; K < Sum.size(); ++K) Result[K] = Sum[K] * 63.0 / 255 / double(SX * SY);
  return Result;
}
// The same averaged over 4 x 4 pixels.
Colours Coarse(const Colours& Fine) {
  Colours Result(Fine.size() / 16);
  for (std::size_t Y = 0; Y < ScreenHeight; ++Y)
    for (std::size_t X = 0; X < ScreenWidth; ++X)
      for (std::size_t C = 0; C < 3; ++C)
        Result[3 * ((Y / 4) * (ScreenWidth / 4) + X / 4) + C] +=
            Fine[3 * (Y * ScreenWidth + X) + C] / 16;
  return Result;
}
double PixelDistance(const Colours& A, const Colours& B, std::size_t K) {
  double Square = 0;
  for (std::size_t C = 3 * K; C < 3 * K + 3; ++C) Square += (A[C] - B[C]) * (A[C] - B[C]);
  return std::sqrt(Square);
}

// How far a 4:3 picture, box-filtered to 320 x 200 (and moved down by
// ShiftRows of those rows), lies from the exact frame, in the palette's
// 6-bit components: the mean distance of 4 x 4 blocks of pixels, which
// passes over the exact frame's pixel grain but not over a moved horizon or
// a turn, and the mean distance of single pixels on the exact ball.
struct Distance {
  double Frame = 0;
  double Ball = 0;
  int BallPixels = 0;
};
Distance Compare(const std::vector<U32>& Picture, const Sample& S, const PaletteTable& Palette,
                 int ShiftRows = 0) {
  const Colours Fine = Filtered(Picture, FilterWidth, FilterHeight, ShiftRows);
  const Colours Exact = Filtered(ColoursOf(S.Exact, Palette), ScreenWidth, ScreenHeight);
  const Colours A = Coarse(Fine), B = Coarse(Exact);
  Distance D;
  for (std::size_t K = 0; K < A.size() / 3; ++K) D.Frame += PixelDistance(A, B, K);
  D.Frame /= double(A.size() / 3);
  double BallSum = 0;
  for (std::size_t K = 0; K < ScreenBytes; ++K)
    if (S.Exact[K] >= 128) {  // the ball's ramp
      BallSum += PixelDistance(Fine, Exact, K);
      ++D.BallPixels;
    }
  D.Ball = D.BallPixels > 0 ? BallSum / D.BallPixels : 0;
  return D;
}

// Between what the reference flights' scenes give (at most 1.08 and 8.6)
// and what a picture turned by 3 degrees (at least 2.9), moved by 3 rows
// (2.0) or without its ball (42) gives.
constexpr double FrameLimit = 1.4;
constexpr double BallLimit = 16;
// The ball is judged where at least this much of it shows: its rim, a
// pixel wide, differs where it is round and the exact ball is tall.
constexpr int BallPixelsJudged = 200;

TEST(Enhanced, HeldToTheExactFramesOfTheReferenceFlights) {
  EnhancedRenderer Renderer;
  int Frames = 0, BallFrames = 0;
  for (const char* Name : {"idle", "n1-chaos", "n5-break", "n7-low"}) {
    FlownFlight F(Name, 60);
    const PaletteTable& Palette = F.Colours;
    for (const Sample& S : F.Samples) {
      SCOPED_TRACE(std::string(Name) + ", sample " + std::to_string(Frames));
      const std::vector<U32> Picture = Draw(Renderer, F.P, S.Scene, FilterWidth, FilterHeight);
      const Distance Same = Compare(Picture, S, Palette);
      EXPECT_LT(Same.Frame, FrameLimit);
      const bool BallShows = Same.BallPixels >= BallPixelsJudged;
      if (BallShows) {
        EXPECT_LT(Same.Ball, BallLimit);
      }
      BallFrames += BallShows;

      // The faults the comparison must catch, on every other sample.
      if (Frames++ % 2 != 0) continue;
      SceneState Turned = S.Scene;
      Turned.Heading = Add16(Turned.Heading, 17);  // 3 degrees
      EXPECT_GT(Compare(Draw(Renderer, F.P, Turned, FilterWidth, FilterHeight), S, Palette).Frame,
                FrameLimit);
      EXPECT_GT(Compare(Picture, S, Palette, 3).Frame, FrameLimit);
      if (!BallShows) continue;
      SceneState NoBall = S.Scene;
      NoBall.BallAltitude = Sub16(NoBall.CameraAltitude, 10000);  // far above the picture
      EXPECT_GT(Compare(Draw(Renderer, F.P, NoBall, FilterWidth, FilterHeight), S, Palette).Ball,
                BallLimit);
    }
  }
  EXPECT_GT(Frames, 70);  // one in 60 of about 4,800
  EXPECT_GT(BallFrames, Frames / 2);
}

// Scenes of a started program: a turn, low detail, a narrow window, the
// ball low over the camera.
std::vector<SceneState> VariedScenes(const Program& P) {
  SceneState S = SceneOf(P);
  S.CameraAltitude = -150;
  S.BallAltitude = -260;
  std::vector<SceneState> Scenes{S};
  S.Heading = 700;
  S.PosX = Add32(S.PosX, 0x123456);
  Scenes.push_back(S);
  S.LowDetail = true;
  Scenes.push_back(S);
  S.HalfWidth = 57;
  Scenes.push_back(S);
  S.BallAltitude = -120;
  S.HalfWidth = 160;
  Scenes.push_back(S);
  return Scenes;
}

TEST(Enhanced, SameBytesOnOneToEightThreadsWithAndWithoutVectors) {
  StartedProgram S;
  // One thread and the plain loop; two, five and eight and the vector unit.
  EnhancedRenderer One(1, false), Two(2), Five(5), Eight(8);
  EXPECT_EQ(Eight.Threads(), 8);
  // From 600 x 1000 on large enough to be streamed past the cache; the odd
  // widths 333 (cached) and 2201 (streamed) start their rows anywhere in a
  // cache line.
  const int Sizes[][2] = {{320, 200},  {333, 217},   {1920, 1080},
                          {600, 1000}, {2560, 1080}, {2201, 1999}};
  for (const auto& Size : Sizes) {
    EnhancedFrame A, B;
    for (const SceneState& Scene : VariedScenes(S.P)) {
      One.Render(Scene, S.P.World, S.P.Tables, S.Machine.Palette(), Size[0], Size[1], A);
      for (EnhancedRenderer* Many : {&Two, &Five, &Eight}) {
        Many->Render(Scene, S.P.World, S.P.Tables, S.Machine.Palette(), Size[0], Size[1], B);
        ASSERT_TRUE(A.Pixels == B.Pixels)
            << Size[0] << " x " << Size[1] << " on " << Many->Threads() << " threads";
      }
    }
  }
}

// The vector kernels are those of the exact frame's render path, so that a
// build pinned to a path (FLYOVER_RENDER_PATH) draws the enhanced picture
// with it too, and the comparisons with the plain kernels above compare
// the vector unit's on every processor that has them.
TEST(Enhanced, DrawsWithTheKernelsOfTheRenderPath) {
  const RenderPath Path = SelectRenderPath();
  const KernelSet Expected = Path == RenderPath::Avx2   ? KernelSet::Avx2
                             : Path == RenderPath::Neon ? KernelSet::Neon
                                                        : KernelSet::Plain;
  EXPECT_EQ(EnhancedRenderer(1).Kernels(), Expected) << RenderPathName(Path);
  EXPECT_EQ(EnhancedRenderer(1, false).Kernels(), KernelSet::Plain);
}

// The renderer works out what it samples from the maps once and keeps it
// while they stay the same: a map changed between pictures, or another
// world, is drawn as a fresh renderer draws it.
TEST(Enhanced, AChangedMapIsDrawnAsItIs) {
  StartedProgram S;
  EnhancedRenderer Kept(2);
  constexpr int W = 640, H = 400;
  const SceneState Scene = VariedScenes(S.P)[0];
  const std::vector<U32> Before = Draw(Kept, S.P, Scene, W, H);
  // Raise and recolour the ground ahead of the camera.
  const auto Ahead = [&](I32 Units) {
    const auto A = static_cast<std::size_t>(Scene.Heading & 2047);
    return CellIndex(Add32(Scene.PosX, Mul32(S.P.Tables.CosTable[A], Units)),
                     Add32(Scene.PosY, Mul32(S.P.Tables.SinTable[A], Units)));
  };
  for (I32 Units = 10; Units < 60; ++Units) {
    S.P.World.HeightMap[Ahead(Units)] = 250;
    S.P.World.ColourMap[Ahead(Units)] = 5;
  }
  const std::vector<U32> After = Draw(Kept, S.P, Scene, W, H);
  EnhancedRenderer Fresh(1);
  EXPECT_TRUE(After == Draw(Fresh, S.P, Scene, W, H));
  EXPECT_FALSE(After == Before);
}

TEST(Enhanced, OutsideTheRefreshedWindowTheLastPictureStays) {
  StartedProgram S;
  EnhancedRenderer R(3);
  constexpr int W = 1000, H = 600;
  SceneState Scene = VariedScenes(S.P)[0];
  Scene.HalfWidth = 100;
  EnhancedFrame Frame;
  R.Render(Scene, S.P.World, S.P.Tables, S.Machine.Palette(), W, H,
           Frame);  // a first picture: whole
  const std::vector<U32> First = Frame.Pixels;
  Scene.Heading = Add16(Scene.Heading, 300);
  R.Render(Scene, S.P.World, S.P.Tables, S.Machine.Palette(), W, H,
           Frame);  // the same window: only its columns
  const std::vector<U32> Turned = Draw(R, S.P, Scene, W, H);
  // Columns (160 - 100) / 320 of the width to the same from the right.
  constexpr int Left = 60 * W / 320, Right = W - Left;
  int Changed = 0;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const auto K = static_cast<std::size_t>(Y * W + X);
      const bool Inside = X >= Left && X < Right;
      ASSERT_EQ(Frame.Pixels[K], Inside ? Turned[K] : First[K]) << X << ", " << Y;
      Changed += First[K] != Turned[K];
    }
  EXPECT_GT(Changed, W * H / 2);
  Scene.HalfWidth = 99;  // a changed window: whole again
  R.Render(Scene, S.P.World, S.P.Tables, S.Machine.Palette(), W, H, Frame);
  EXPECT_TRUE(Frame.Pixels == Draw(R, S.P, Scene, W, H));
}

// Drawn into pixels of its own (a window's surface), rows a pitch apart,
// written past the cache or not, the picture has the bytes of the frame's
// own, a narrowed window's part included, and nothing past its rows is
// touched.
TEST(Enhanced, IntoRowsOfAnyPitchTheSameBytes) {
  StartedProgram S;
  EnhancedRenderer Vectors(2), Plain(1, false);
  struct Case {
    EnhancedRenderer* R;
    int W, H, Spare;  // Spare: words past each row
    bool PastCache;
  };
  const Case Cases[] = {{&Vectors, 320, 200, 0, false},  {&Vectors, 1000, 600, 480, true},
                        {&Vectors, 643, 401, 13, true},  {&Vectors, 643, 401, 13, false},
                        {&Plain, 1000, 600, 480, false}, {&Plain, 333, 217, 3, true}};
  constexpr U32 Untouched = 0x12345678u;
  for (const Case& C : Cases) {
    const std::ptrdiff_t Stride = C.W + C.Spare;
    std::vector<U32> Rows(static_cast<std::size_t>(Stride * C.H), Untouched);
    EnhancedFrame Own, Lent;
    SceneState Scene = VariedScenes(S.P)[1];
    Scene.HalfWidth = 160;
    // Whole, then turned in a narrowed window, then in it again.
    for (const I16 Half : {160, 90, 90}) {
      Scene.HalfWidth = Half;
      Scene.Heading = Add16(Scene.Heading, 200);
      C.R->Render(Scene, S.P.World, S.P.Tables, S.Machine.Palette(), C.W, C.H, Own);
      C.R->Render(Scene, S.P.World, S.P.Tables, S.Machine.Palette(), C.W, C.H, Lent,
                  {Rows.data(), Stride * 4, C.PastCache});
      EXPECT_EQ(Lent.Width, C.W);
      EXPECT_EQ(Lent.LastHalfWidth, Half);
      EXPECT_TRUE(Lent.Pixels.empty()) << "the frame's own pixels are left alone";
      for (int Y = 0; Y < C.H; ++Y) {
        const U32* Row = Rows.data() + Y * Stride;
        ASSERT_TRUE(std::equal(Row, Row + C.W, Own.Pixels.begin() + Y * C.W))
            << C.W << " x " << C.H << ", pitch " << Stride << ", row " << Y << ", half " << Half;
        ASSERT_TRUE(std::all_of(Row + C.W, Row + Stride, [](U32 P) { return P == Untouched; }))
            << C.W << " x " << C.H << ": past row " << Y;
      }
    }
  }
}

TEST(Enhanced, LowDetailHalvesTheColumnsOfTerrainAndSky) {
  StartedProgram S;
  EnhancedRenderer R(2);
  SceneState Scene = VariedScenes(S.P)[1];
  Scene.BallAltitude = Sub16(Scene.CameraAltitude, 10000);  // no ball
  constexpr int W = 800, H = 600;
  for (bool Low : {false, true}) {
    Scene.LowDetail = Low;
    const std::vector<U32> Picture = Draw(R, S.P, Scene, W, H);
    int Unequal = 0;
    for (int Y = 0; Y < H - 8 * 3; ++Y)  // above the caption
      for (int X = 0; X < W; X += 2)
        Unequal += Picture[static_cast<std::size_t>(Y * W + X)] !=
                   Picture[static_cast<std::size_t>(Y * W + X + 1)];
    if (Low)
      EXPECT_EQ(Unequal, 0);
    else
      EXPECT_GT(Unequal, W * H / 20);
  }
}

TEST(Enhanced, CaptionInTheCornerAtTheSmallestAndLargestSizes) {
  StartedProgram S;
  EnhancedRenderer R;
  // The glyphs scaled by whole pixels, 1 and 21 times: what the exact frame
  // shows in its bottom-right 32 x 8 pixels, each pixel a square block.
  const int Sizes[][3] = {{320, 200, 1}, {7680, 4320, 21}};
  const U32 Stroke = ArgbOf({1, 1, &CaptionColour, &LoadedPalette()}, 0);
  for (const auto& Size : Sizes) {
    const int W = Size[0], H = Size[1], Scale = Size[2];
    const std::vector<U32> Picture = Draw(R, S.P, VariedScenes(S.P)[0], W, H);
    for (int Y = 0; Y < 8; ++Y)
      for (int X = 0; X < 32; ++X) {
        const bool Lit =
            RomFont[static_cast<std::size_t>(8 * (static_cast<U8>(Caption[1 + X / 8]) - 1) + Y)] &
            (0x80 >> (X % 8));
        for (int J = 0; J < Scale; ++J)
          for (int I = 0; I < Scale; ++I) {
            const U32 P = Picture[static_cast<std::size_t>(H - 8 * Scale + Y * Scale + J) * W +
                                  static_cast<std::size_t>(W - 32 * Scale + X * Scale + I)];
            if (Lit) {
              ASSERT_EQ(P, Stroke) << W << ": " << X << ", " << Y;
            }
          }
      }
  }
}

}  // namespace
