// The window's presentation: where each picture lands and which picture
// pixels each window pixel shows (as SDL's renderer places and samples it),
// which ticks a display slower than them is given, and the frame-timing
// text of the title bar.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/window/FrameTiming.h"
#include "host/window/Presenter.h"

namespace {

constexpr std::int64_t Second = 1'000'000'000;

TEST(Presenter, PlacesEachPictureAsItIsFitted) {
  struct Case {
    int Width, Height, PictureWidth, PictureHeight;
    Fit How;
    bool SquarePixels, IntegerScale;
    Placement Expected;
  };
  constexpr Fit Shape = Fit::Shape;
  constexpr Fit Own = Fit::Own;
  const Case Cases[] = {
      // The exact picture as SDL's logical size of 320 x 240 places it.
      {960, 720, 320, 200, Shape, false, false, {0, 0, 960, 720}},     // the opening size
      {1200, 720, 320, 200, Shape, false, false, {120, 0, 960, 720}},  // bars left and right
      {800, 900, 320, 200, Shape, false, false, {0, 150, 800, 600}},   // bars above and below
      {1000, 700, 320, 200, Shape, false, false, {33, 0, 933, 700}},   // 933.33, whole pixels
      {1280, 1024, 320, 200, Shape, false, false, {0, 32, 1280, 960}},
      {960, 600, 320, 200, Shape, true, false, {0, 0, 960, 600}},  // square pixels
      // --integer-scale: whole factors per axis, centred.
      {1600, 1200, 320, 200, Shape, false, true, {0, 0, 1600, 1200}},    // 5 x 6
      {1280, 1024, 320, 200, Shape, false, true, {0, 12, 1280, 1000}},   // 4 x 5
      {1000, 700, 320, 200, Shape, false, true, {20, 50, 960, 600}},     // 3 x 3
      {1700, 1300, 320, 200, Shape, true, true, {50, 150, 1600, 1000}},  // square: 5 x 5
      // Other pictures at their own shape: pixel for pixel, by a whole
      // multiple, or smoothly.
      {1920, 1080, 1440, 1080, Own, false, false, {240, 0, 1440, 1080}},
      {1920, 1080, 1920, 1080, Own, false, false, {0, 0, 1920, 1080}},
      {800, 900, 800, 600, Own, false, false, {0, 150, 800, 600}},
      {960, 720, 640, 400, Own, false, false, {0, 60, 960, 600, true}},
      {1280, 900, 640, 400, Own, false, false, {0, 50, 1280, 800}},
      {960, 720, 320, 200, Own, true, true, {0, 60, 960, 600}},  // not the exact picture's options
      {1000, 700, 640, 480, Own, false, false, {33, 0, 933, 700, true}},
  };
  for (const Case& C : Cases) {
    const Placement P =
        PlacementOf(C.Width, C.Height, C.PictureWidth, C.PictureHeight, C.How,
                    {.SquarePixels = C.SquarePixels, .IntegerScale = C.IntegerScale});
    const Placement& E = C.Expected;
    const std::string Name = std::to_string(C.PictureWidth) + " x " +
                             std::to_string(C.PictureHeight) + " in " + std::to_string(C.Width) +
                             " x " + std::to_string(C.Height);
    EXPECT_EQ(P.ViewX, E.ViewX) << Name;
    EXPECT_EQ(P.ViewY, E.ViewY) << Name;
    EXPECT_EQ(P.ViewWidth, E.ViewWidth) << Name;
    EXPECT_EQ(P.ViewHeight, E.ViewHeight) << Name;
    EXPECT_EQ(P.Smooth, E.Smooth) << Name;
  }
}

TEST(Presenter, EachWindowPixelShowsThePicturePixelUnderItsCentre) {
  // 200 rows in 720: 3.6 window rows each, the centre of window row Y at
  // (Y + 0.5) / 3.6 picture rows.
  const std::vector<int> Rows = SampledPixels(720, 200);
  ASSERT_EQ(Rows.size(), 720u);
  EXPECT_EQ(std::vector<int>(Rows.begin(), Rows.begin() + 22),
            (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5}));
  EXPECT_EQ(Rows.back(), 199);
  EXPECT_TRUE(std::is_sorted(Rows.begin(), Rows.end()));
  // Three window columns a picture column.
  const std::vector<int> Columns = SampledPixels(960, 320);
  for (int X = 0; X < 960; ++X) EXPECT_EQ(Columns[static_cast<std::size_t>(X)], X / 3) << X;
  // 2.5 columns each: the centre of column 2 lies on the border of picture
  // columns 0 and 1 and takes the second.
  EXPECT_EQ(SampledPixels(10, 4), (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 3, 3, 3}));
  // Fewer window pixels than picture pixels: every other one.
  EXPECT_EQ(SampledPixels(4, 8), (std::vector<int>{1, 3, 5, 7}));
}

TEST(Presenter, SmoothlyEachWindowPixelBlendsThePicturePixelsAroundItsCentre) {
  // Pixel for pixel: each its own, nothing blended.
  const std::vector<Blended> Same = BlendedPixels(640, 640);
  for (int X = 0; X < 640; ++X) EXPECT_EQ(Same[static_cast<std::size_t>(X)], (Blended{X, 0})) << X;
  // 4 picture pixels in 6: centres 1/3, 1, 5/3, ... picture pixels along,
  // half a pixel past the centre of the one blended from; the edge ones
  // held at the edge.
  EXPECT_EQ(BlendedPixels(6, 4),
            (std::vector<Blended>{{0, 0}, {0, 128}, {1, 42}, {1, 213}, {2, 128}, {3, 0}}));
  // Twice as large: a quarter and three quarters between neighbours.
  EXPECT_EQ(BlendedPixels(8, 4),
            (std::vector<Blended>{
                {0, 0}, {0, 64}, {0, 192}, {1, 64}, {1, 192}, {2, 64}, {2, 192}, {3, 0}}));
}

// Which of N ticks at Fps a display of RefreshRate is given.
std::vector<int> Presented(int RefreshRate, int Fps, int N) {
  RefreshGate Gate(RefreshRate, Fps);
  std::vector<int> Ticks;
  for (int K = 0; K < N; ++K)
    if (Gate.Present(7 * Second + K * Second / Fps)) Ticks.push_back(K);
  return Ticks;
}

TEST(Presenter, ADisplaySlowerThanTheTicksIsGivenOneTickARefresh) {
  // 60 Hz against 70 ticks a second: 60 of every 70, never two in one refresh.
  const std::vector<int> Ticks = Presented(60, 70, 700);
  EXPECT_EQ(Ticks.size(), 600u);
  constexpr std::int64_t Refresh = Second / 60;
  for (std::size_t K = 1; K < Ticks.size(); ++K)
    EXPECT_NE(Ticks[K] * Second / 70 / Refresh, Ticks[K - 1] * Second / 70 / Refresh) << K;
  // A display as fast as the ticks, faster, or of no known rate: every tick.
  for (int Rate : {70, 144, 240, 0}) EXPECT_EQ(Presented(Rate, 70, 700).size(), 700u) << Rate;
}

TEST(Presenter, TheTimingTextIsRenewedTwiceASecond) {
  FrameTiming Timing;
  Timing.Restart(Second);
  std::int64_t Now = Second;
  // 35 ticks a little over half a second, 30 of them drawn.
  for (int K = 0; K < 35; ++K) {
    Now += Second / 70 + 1;
    Timing.Ticked(250'000);
    if (K % 7 != 0) Timing.Drawn(1'500'000);
    EXPECT_EQ(Timing.Renew(Now), K == 34) << K;
  }
  EXPECT_EQ(Timing.Text(), "70.0 ticks/s, 60.0 frames/s, render 0.25 ms, present 1.50 ms");
  EXPECT_FALSE(Timing.Renew(Now + Second / 70));
}

}  // namespace
