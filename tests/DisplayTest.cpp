// The palette ramps and the presentation window.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "render/Present.h"
#include "shell/Display.h"

namespace {

struct Rgb {
  int Red, Green, Blue;
  bool operator==(const Rgb&) const = default;
};

Rgb Entry(const BasicMachine& M, int E) {
  const auto& C = M.Palette();
  const auto I = static_cast<std::size_t>(E * 3);
  return {C[I], C[I + 1], C[I + 2]};
}

}  // namespace

TEST(LoadPalette, ThreeRampsAndUntouchedDefaults) {
  BareProgram B;
  B.Machine.SetVideoMode(GraphicsMode);
  const PaletteTable Defaults = B.Machine.Palette();
  LoadPalette(B.P);
  const std::pair<int, Rgb> Samples[] = {
      {0, {0, 0, 0}},     {8, {8, 8, 0}},      {9, {9, 9, 1}},     {63, {63, 63, 55}},
      {64, {63, 63, 63}}, {100, {27, 27, 39}}, {127, {0, 0, 21}},  {128, {0, 0, 0}},
      {144, {16, 0, 0}},  {176, {48, 32, 0}},  {191, {63, 47, 15}}};
  for (auto [E, Colour] : Samples) EXPECT_EQ(Entry(B.Machine, E), Colour) << "entry " << E;
  EXPECT_TRUE(
      std::equal(Defaults.begin() + 192 * 3, Defaults.end(), B.Machine.Palette().begin() + 192 * 3))
      << "entries 192 to 255 keep the mode's defaults";
  EXPECT_EQ(Entry(B.Machine, 0), (Rgb{0, 0, 0})) << "the default entry 0 is black too";
}

class PresentFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { B.Machine.SetVideoMode(GraphicsMode); }

  // Fills the frame buffer with Value and presents it.
  void Present(U8 Value) {
    std::fill(B.Frame.begin(), B.Frame.end(), Value);
    PresentFrame(B.P);
  }
  // The columns of a row of video memory that show Value.
  std::pair<int, int> Span(int Row, U8 Value) {
    const U8* V = B.Machine.VideoMemory() + Row * ScreenWidth;
    int First = -1;
    int Last = -1;
    for (int X = 0; X < ScreenWidth; ++X)
      if (V[X] == Value) {
        if (First < 0) First = X;
        Last = X;
      }
    return {First, Last};
  }
  void ExpectEveryRow(U8 Value, std::pair<int, int> Columns) {
    for (int Y = 0; Y < ScreenHeight; ++Y) ASSERT_EQ(Span(Y, Value), Columns) << "row " << Y;
  }
  BareProgram B;
};

TEST_F(PresentFrameTest, FirstPresentationCopiesTheWholeFrame) {
  B.P.View.HalfWidth = 10;  // whatever the width, PreviousHalfWidth is -1
  Present(7);
  ExpectEveryRow(7, {0, 319});
  EXPECT_EQ(B.P.View.PreviousHalfWidth, 10);
}

TEST_F(PresentFrameTest, WindowCases) {
  struct Step {
    I16 HalfWidth;
    U8 Value;
    std::pair<int, int> Columns;  // where Value shows afterwards
    U8 Edges;                     // what columns 0 and 319 show
  };
  const Step Steps[] = {
      {160, 1, {0, 319}, 1},  // whole width, first copy
      {160, 2, {0, 319}, 2},  // whole width unchanged: every byte copied
      {159, 3, {0, 319}, 3},  // changed: the whole frame once
      {159, 4, {1, 318}, 3},  // then the window only; the edges keep the whole copy
      {159, 5, {1, 318}, 3}, {0, 6, {0, 319}, 6},  // changed to 0: one whole copy
      {0, 7, {-1, -1}, 6},                         // 0 unchanged: nothing copied
  };
  for (const Step& S : Steps) {
    B.P.View.HalfWidth = S.HalfWidth;
    Present(S.Value);
    ExpectEveryRow(S.Value, S.Columns);
    for (int Y = 0; Y < ScreenHeight; ++Y) {
      ASSERT_EQ(B.Machine.VideoMemory()[Y * ScreenWidth], S.Edges) << "row " << Y;
      ASSERT_EQ(B.Machine.VideoMemory()[Y * ScreenWidth + 319], S.Edges) << "row " << Y;
    }
  }
}

TEST_F(PresentFrameTest, WidthChangedAndBackWithinAFrameMakesNoWholeCopy) {
  B.P.View.HalfWidth = 100;
  Present(1);
  Present(2);
  // "<" then ">" in the same drain: the width the presentation sees is the
  // one it saw last time.
  B.P.View.HalfWidth = 99;
  B.P.View.HalfWidth = 100;
  Present(3);
  ExpectEveryRow(3, {60, 259});
}
