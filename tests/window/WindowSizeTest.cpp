// The first window's size on desktops of several sizes.
#include <gtest/gtest.h>

#include "host/window/WindowSize.h"

TEST(WindowSize, TheLargestScaleThatFitsWithRoomForTheFrame) {
  struct Case {
    int Scale;
    int PictureHeight;
    Extent Usable;
    int Expected;
  };
  const Case Cases[] = {
      {3, 240, {1920, 1080}, 3},
      {8, 240, {1920, 1080}, 4},  // 1280 x 960 and its frame fit, 1600 x 1200 does not
      {3, 240, {1366, 768}, 3},   // 720 + 40 of frame within 768
      {3, 240, {1366, 738}, 2},   // a panel takes 30 rows
      {3, 200, {1366, 738}, 3},   // square pixels: 600 rows
      {4, 240, {1296, 1000}, 4},  // 1280 + 16 wide exactly
      {4, 240, {1295, 1000}, 3},
      {2, 240, {320, 240}, 1},  // nothing fits: the smallest
      {1, 240, {100, 100}, 1},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(FittingScale(C.Scale, C.PictureHeight, C.Usable), C.Expected)
        << C.Scale << " in " << C.Usable.Width << " x " << C.Usable.Height;
}

TEST(WindowSize, ARememberedSizeShrinksToTheDesktopButNotBelowThePicture) {
  struct Case {
    Extent Size;
    Extent Usable;
    Extent Expected;
  };
  const Case Cases[] = {
      {{800, 500}, {1366, 768}, {800, 500}},
      {{1366, 768}, {1366, 768}, {1350, 728}},
      {{3000, 400}, {1920, 1080}, {1904, 400}},
      {{800, 600}, {300, 200}, {320, 240}},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(FittingSize(C.Size, {320, 240}, C.Usable), C.Expected)
        << C.Size.Width << " x " << C.Size.Height;
}
