// --integer-scale: which whole factors per axis a window of a size shows.
#include <gtest/gtest.h>

#include "host/window/WholeScale.h"

TEST(WholeScale, ThePixelShapeFirstThenTheLargest) {
  struct Case {
    int AreaWidth, AreaHeight;
    bool SquarePixels;
    int X, Y;
  };
  const Case Cases[] = {
      // 5 x 6 is the 1.2 shape exactly: 1600 x 1200, and twice that.
      {1600, 1200, false, 5, 6},
      {3840, 2160, false, 5, 6},
      {3200, 2400, false, 10, 12},
      // No such pair fits: the nearest shape, the largest of equals.
      {1920, 1080, false, 4, 5},
      {1280, 1024, false, 4, 5},
      {960, 720, false, 3, 3},
      {1000, 700, false, 3, 3},
      {640, 480, false, 2, 2},
      {320, 240, false, 1, 1},
      {100, 100, false, 1, 1},
      // Square pixels: the largest equal pair.
      {960, 600, true, 3, 3},
      {1920, 1080, true, 5, 5},
      {319, 199, true, 1, 1},
  };
  for (const Case& C : Cases) {
    const WholeScale S = WholeScaleFor(C.AreaWidth, C.AreaHeight, 320, 200, C.SquarePixels);
    EXPECT_EQ(S.X, C.X) << C.AreaWidth << " x " << C.AreaHeight;
    EXPECT_EQ(S.Y, C.Y) << C.AreaWidth << " x " << C.AreaHeight;
  }
}

TEST(WholeScale, APictureOfAnotherSizeKeepsTheFourByThreeShape) {
  // 640 x 400 pixels are also 1.2 times taller than wide; 640 x 480 square.
  EXPECT_EQ(WholeScaleFor(3200, 2400, 640, 400, false).X, 5);
  EXPECT_EQ(WholeScaleFor(3200, 2400, 640, 400, false).Y, 6);
  EXPECT_EQ(WholeScaleFor(1920, 1440, 640, 480, false).X, 3);
  EXPECT_EQ(WholeScaleFor(1920, 1440, 640, 480, false).Y, 3);
}
