// The window's presentation: where the picture lands and which picture
// pixel each window pixel shows (as SDL's renderer places and samples it),
// which ticks a display slower than them is given, and the frame-timing
// text of the title bar.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/window/FrameTiming.h"
#include "host/window/Presenter.h"

namespace {

constexpr std::int64_t Second = 1'000'000'000;

TEST(Presenter, PlacesThePictureAsSdlsLogicalSize) {
  struct Case {
    int Width, Height, LogicalHeight;
    bool IntegerScale;
    int X, Y, ViewWidth, ViewHeight;
  };
  const Case Cases[] = {
      {960, 720, 240, false, 0, 0, 960, 720},     // the opening size
      {1200, 720, 240, false, 120, 0, 960, 720},  // wider: bars left and right
      {800, 900, 240, false, 0, 150, 800, 600},   // taller: bars above and below
      {1000, 700, 240, false, 33, 0, 933, 700},   // 933.33 wide, cut to whole pixels
      {1280, 1024, 240, false, 0, 32, 1280, 960},
      {1000, 700, 240, true, 180, 110, 640, 480},  // whole multiples only
      {300, 200, 240, true, -10, -20, 320, 240},   // never below one
      {960, 600, 200, false, 0, 0, 960, 600},      // square pixels
  };
  for (const Case& C : Cases) {
    const Placement P = PlacementOf(C.Width, C.Height, 320, C.LogicalHeight, C.IntegerScale);
    const std::string Name = std::to_string(C.Width) + " x " + std::to_string(C.Height);
    EXPECT_EQ(P.ViewX, C.X) << Name;
    EXPECT_EQ(P.ViewY, C.Y) << Name;
    EXPECT_EQ(P.ViewWidth, C.ViewWidth) << Name;
    EXPECT_EQ(P.ViewHeight, C.ViewHeight) << Name;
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
