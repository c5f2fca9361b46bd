// The slice rasteriser: spans, fog, the row clamp and pixel pairs.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "render/Frame.h"
#include "render/RenderPath.h"
#include "render/Slice.h"

namespace {

constexpr I32 SampleX = (40 << 16) | 0x0600;  // cell (row 30, column 40)
constexpr I32 SampleY = 30 << 16;
constexpr I16 Z = 256;  // fog 4 z = 0x400; a row per height unit

// Every column samples one point on flat ground of height 0; the colour
// there is chosen by its four neighbours, and the camera altitude places
// the ground on the wanted row. Every case runs on every render path.
class SliceTest : public ::testing::TestWithParam<RenderPath> {
 protected:
  void SetUp() override {
    ResetColumns(B.P.Render);
    std::fill(B.Frame.begin(), B.Frame.end(), Background);
  }
  // The fogged colour F of the sample becomes Colour.
  void SampleColour(U16 Colour) {
    const U16 Raw = static_cast<U16>(Colour + 4 * Z);
    const U8 Whole = static_cast<U8>(Raw >> 8);
    B.Colour(30, 39) = Whole;
    B.Colour(30, 41) = static_cast<U8>(Whole + 1);
    B.Colour(29, 40) = Whole;
    B.Colour(31, 40) = Whole;
    // The X fraction 0x600 adds 0x300 / 128 = 6 to KX, which the final
    // halving makes a low byte of 3.
    ASSERT_EQ((Raw & 0xFF), 3u) << "the set-up gives a low byte of 3 only";
  }
  void SampleWholeColour(U8 Whole) {
    for (auto [R, C] : {std::pair{30, 39}, {30, 41}, {29, 40}, {31, 40}}) B.Colour(R, C) = Whole;
  }
  void GroundOnRow(int Row) { B.P.Render.CameraAltitude = static_cast<I16>(100 - Row); }
  void Draw(I16 Depth = Z) { DrawSliceAt(SampleX, SampleY, SampleX, SampleY, Depth); }
  void DrawSliceAt(I32 LX, I32 LY, I32 RX, I32 RY, I16 Depth) {
    KernelsOf(GetParam()).DrawSlice(B.P, LX, LY, RX, RY, Depth);
  }
  void Column(int I, I16 Top, U16 Colour) {
    B.P.Render.ColumnTop[static_cast<std::size_t>(2 * I)] = Top;
    B.P.Render.ColumnColour[static_cast<std::size_t>(2 * I)] = Colour;
  }
  std::pair<int, int> Pair(int Row, int X) { return {B.Pixel(Row, X), B.Pixel(Row, X + 1)}; }
  int PaintedRows(int X) {
    int Rows = 0;
    for (int Y = 0; Y < ScreenHeight; ++Y) Rows += B.Pixel(Y, X) != Background;
    return Rows;
  }

  static constexpr U8 Background = 0xEE;
  BareProgram B;
};

}  // namespace

TEST_P(SliceTest, FirstSliceOfAFramePaintsNothingAndRecordsEveryColumn) {
  SampleWholeColour(40);
  GroundOnRow(150);
  Draw();
  EXPECT_TRUE(std::all_of(B.Frame.begin(), B.Frame.end(), [](U8 V) { return V == Background; }));
  for (int K = 0; K < ScreenWidth; ++K) {
    const auto I = static_cast<std::size_t>(K);
    EXPECT_EQ(B.P.Render.ColumnTop[I], K % 2 ? 200 : 150) << K;
    EXPECT_EQ(B.P.Render.ColumnColour[I], K % 2 ? 0x8000 : 40 * 256 - 4 * Z) << K;
  }
}

TEST_P(SliceTest, SpanColours) {
  struct Case {
    I16 Top;
    int Row;
    U16 From, To;
    std::vector<std::pair<int, int>> Pairs;  // (left, right) of each row from Top
  };
  const Case Cases[] = {
      {120, 124, 0x2000, 0x2800, {{16, 16}, {17, 17}, {18, 18}, {19, 19}}},
      {50, 53, 0x3000, 0x2000, {{24, 24}, {22, 21}, {18, 18}}},  // step -1365, toward zero
      {10, 14, 0x2000, 0x2003, {{16, 16}, {16, 16}, {16, 16}, {16, 16}}},  // step 0
  };
  for (const Case& C : Cases) {
    SetUp();
    if (C.To & 0xFF)
      SampleColour(C.To);
    else
      SampleWholeColour(static_cast<U8>((C.To + 4 * Z) >> 8));
    GroundOnRow(C.Row);
    for (int I = 0; I < 160; ++I) Column(I, C.Top, C.From);
    Draw();
    for (int X : {0, 2, 318}) {
      for (std::size_t K = 0; K < C.Pairs.size(); ++K)
        EXPECT_EQ(Pair(C.Top + static_cast<int>(K), X), C.Pairs[K])
            << "from row " << C.Top << ", x " << X;
      EXPECT_EQ(PaintedRows(X), static_cast<int>(C.Pairs.size()))
          << "the nearer point's row is left";
    }
    EXPECT_EQ(B.P.Render.ColumnTop[0], C.Row);
    EXPECT_EQ(B.P.Render.ColumnColour[0], C.To);
  }
}

TEST(PixelPair, LightsTheLeftPixelForAnOddColour) {
  EXPECT_EQ(PixelPair(0x2001), 0x1011);  // left 17 in the low byte, right 16
  EXPECT_EQ(PixelPair(0x2000), 0x1010);
  EXPECT_EQ(PixelPair(0xFFFF), 0x7F80);
}

TEST_P(SliceTest, RowsAtOrAboveTheRecordedOneOnlyMoveItUp) {
  SampleWholeColour(40);
  GroundOnRow(90);
  for (int I = 0; I < 160; ++I) Column(I, 90, 0x1234);
  Draw();
  EXPECT_EQ(PaintedRows(0), 0);
  EXPECT_EQ(B.P.Render.ColumnColour[0], 40 * 256 - 4 * Z) << "an equal row replaces the colour";
  GroundOnRow(60);
  Draw();
  EXPECT_EQ(PaintedRows(0), 0);
  EXPECT_EQ(B.P.Render.ColumnTop[0], 60);
}

TEST_P(SliceTest, RowsAreClampedToTheScreen) {
  SampleWholeColour(40);
  GroundOnRow(250);
  for (int I = 0; I < 160; ++I) Column(I, 190, 0x2000);
  Draw();
  EXPECT_EQ(B.P.Render.ColumnTop[0], 200);
  EXPECT_EQ(PaintedRows(0), 10) << "the span reaches row 199";
  EXPECT_NE(B.Pixel(199, 0), Background);
  std::fill(B.Frame.begin(), B.Frame.end(), Background);
  Draw();
  EXPECT_EQ(PaintedRows(0), 0) << "a later row of 200 paints nothing";
  GroundOnRow(-30);
  Draw();
  EXPECT_EQ(B.P.Render.ColumnTop[0], 0);
}

TEST_P(SliceTest, FogDarkensByFourTimesTheDepthScale) {
  const std::pair<U8, U16> Cases[] = {{0, 0}, {35, 35 * 256 - 8960}, {36, 36 * 256 - 8960}};
  for (auto [Whole, Fogged] : Cases) {
    SetUp();
    SampleWholeColour(Whole);
    Draw(2240);
    EXPECT_EQ(B.P.Render.ColumnColour[0], Fogged) << "colour " << int{Whole};
  }
  // A colour below 4 z is black, not wrapped: 100 at z = 2240.
  SetUp();
  B.Colour(30, 39) = 0;
  B.Colour(30, 41) = 1;  // KX = 0 + floor(1 x 0x300 / 128) = 6; KY = 0
  B.Colour(29, 40) = 0;
  B.Colour(31, 40) = 0;
  Draw(2240);
  EXPECT_EQ(B.P.Render.ColumnColour[0], 0);
}

TEST_P(SliceTest, LastColumnInBothDetailLevels) {
  SampleWholeColour(40);
  GroundOnRow(120);
  for (bool Low : {false, true}) {
    SetUp();
    B.P.View.LowDetail = Low;
    const int Last = Low ? 79 : 159;
    Column(Last, 100, 0x2000);  // the other columns stay at 200 and paint nothing
    Draw();
    const int First = Low ? 316 : 318;
    for (int X = 0; X < ScreenWidth; ++X)
      EXPECT_EQ(PaintedRows(X), X >= First ? 20 : 0) << "x " << X;
  }
}

TEST_P(SliceTest, ColumnsSampleTheMiddlesOfEqualParts) {
  // Colour of column c is c + 10 in every row, so the middle of cell k
  // samples (k - 1 + k + 1) / 2 = k + 10 in both blends.
  for (int R = 0; R < 256; ++R)
    for (int C = 0; C < 256; ++C) B.Colour(R, C) = static_cast<U8>(C % 100 + 10);
  DrawSliceAt(0, 50 << 16, 160 << 16, 50 << 16, Z);  // StepX 1.0, first sample at 0.5
  for (int K = 1; K < 159; ++K) {
    if (K == 99 || K == 100) continue;  // the colours jump at column 100
    EXPECT_EQ(B.P.Render.ColumnColour[static_cast<std::size_t>(2 * K)],
              (K % 100 + 10) * 256 - 4 * Z)
        << "column " << K;
  }
  // A segment of -1/65536 has a step of 0: every column samples the left end.
  ResetColumns(B.P.Render);
  DrawSliceAt(70 << 16 | 0x8000, 50 << 16, (70 << 16 | 0x8000) - 1, 50 << 16, Z);
  for (int K = 0; K < 160; ++K)
    EXPECT_EQ(B.P.Render.ColumnColour[static_cast<std::size_t>(2 * K)], 80 * 256 - 4 * Z);
}

INSTANTIATE_TEST_SUITE_P(RenderPaths, SliceTest, ::testing::ValuesIn(SupportedRenderPaths()),
                         [](const auto& Info) { return std::string(RenderPathName(Info.param)); });
