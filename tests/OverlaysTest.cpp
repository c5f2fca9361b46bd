// The ball's shadow, the ball and the caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "TestWorld.h"
#include "platform/RomFont.h"
#include "render/Overlays.h"

namespace {

// Draws an overlay over known contents and looks at what changed. The shadow tests work on the
// colour map, the ball and caption tests on the frame, which SetUp fills with Background before
// each test so that an untouched pixel can be told from a painted one. DrawBall also advances the
// phase and altitude kept in the program, so its results depend on earlier calls, and tests set
// both where they need a known start.
class OverlaysTest : public ::testing::Test {
 protected:
  void SetUp() override { std::fill(B.Frame.begin(), B.Frame.end(), Background); }
  // Screen rows that show sprite row A (0 to 30) exactly.
  bool ShowsSpriteRow(int ScreenRow, int A) {
    for (int J = 0; J < 31; ++J) {
      const I16 E = B.P.Tables.BallSprite[static_cast<std::size_t>(A)][static_cast<std::size_t>(J)];
      // The sprite covers columns 145 to 175. A negative entry must have left Background there.
      if (B.Pixel(ScreenRow, 145 + J) != (E < 0 ? Background : E)) return false;
    }
    return true;
  }
  // Counts the rows with at least one pixel that differs from Background, so stray painting
  // outside the expected rows shows up too.
  int PaintedRows() {
    int Rows = 0;
    for (int Y = 0; Y < ScreenHeight; ++Y)
      Rows +=
          std::any_of(B.Frame.begin() + Y * ScreenWidth, B.Frame.begin() + (Y + 1) * ScreenWidth,
                      [](U8 V) { return V != Background; });
    return Rows;
  }
  static constexpr U8 Background = 0xEE;
  BareProgram B;
};

}  // namespace

TEST_F(OverlaysTest, PatchColumnsWrapAroundTheMap) {
  struct Case {
    I32 X;
    std::set<int> Columns;
  };
  // Positions are 16.16 fixed point and round down, not toward zero: -1 is just below 0 and lands
  // in column 255, as 255.5 does. The patch reaches three columns to either side.
  const Case Cases[] = {{(255 << 16) | 0x8000, {252, 253, 254, 255, 0, 1, 2}},
                        {-1, {252, 253, 254, 255, 0, 1, 2}},
                        {-(1 << 16), {252, 253, 254, 255, 0, 1, 2}},
                        {(5 << 16) | 0x8000, {2, 3, 4, 5, 6, 7, 8}}};
  for (const Case& C : Cases) {
    std::fill(B.Colours.begin(), B.Colours.end(), U8{200});
    StampShadow(B.P, 1, C.X, 100 << 16);
    std::set<int> Changed;
    for (int R = 0; R < 256; ++R)
      for (int Column = 0; Column < 256; ++Column)
        if (B.Colour(R, Column) != 200) Changed.insert(Column);
    EXPECT_EQ(Changed, C.Columns) << C.X;
  }
}

TEST_F(OverlaysTest, ShadowValues) {
  std::fill(B.Colours.begin(), B.Colours.end(), U8{200});
  StampShadow(B.P, 1, 10 << 16, 20 << 16);
  EXPECT_EQ(B.Colour(20, 10), 0) << "the centre";
  // The factor is out of 63 and the result rounds down: 200 * 55 / 63 = 174.6 gives 174.
  EXPECT_EQ(B.Colour(20, 13), 174) << "200 under factor 55";
  EXPECT_EQ(B.Colour(23, 11), 184) << "200 under factor 58";
  int Kept = 0;
  for (int R = 17; R <= 23; ++R)
    for (int C = 7; C <= 13; ++C) Kept += B.Colour(R, C) == 200;
  EXPECT_EQ(Kept, 12) << "the cells whose factor is 63";
  // The save holds the centre's value from before it was darkened to 0.
  EXPECT_EQ(B.P.Render.ShadowSave[0][3][3], 200);
}

TEST_F(OverlaysTest, StampThenRestoreIsTheIdentity) {
  StartedProgram S;
  const U32 Before = MapCrc(S.P.World.ColourMap);
  // These patches cross the map's edges. The last point is a raw fraction, so it means cell 0,0,
  // not column 77 and row 99.
  const std::pair<I32, I32> Points[] = {
      {(255 << 16) | 0x8000, -0x8000}, {1 << 16, (254 << 16) | 0xFFFF}, {77, 99}};
  for (auto [X, Y] : Points) {
    StampShadow(S.P, 1, X, Y);
    EXPECT_NE(MapCrc(S.P.World.ColourMap), Before);
    RestoreShadow(S.P, 1, X, Y);
    EXPECT_EQ(MapCrc(S.P.World.ColourMap), Before) << X << "," << Y;
  }
}

TEST_F(OverlaysTest, BallAltitudeSettlesWithTheBob) {
  std::fill(B.Heights.begin(), B.Heights.end(), U8{100});  // ground -100
  B.P.Render.BallAltitude = -1000;
  DrawBall(B.P, 0, 0);
  EXPECT_EQ(B.P.Render.BallPhase, 1);
  // Each call moves a quarter of the way to 200 above the ground plus the bob, rounding down: (3 *
  // -1000 - 359) / 4 = -839.75 gives -840. Up is negative.
  EXPECT_EQ(B.P.Render.BallAltitude, -840);  // bob 59
  DrawBall(B.P, 0, 0);
  EXPECT_EQ(B.P.Render.BallAltitude, -717);  // bob 45
  // Bob 0 at phase 4: the step toward -300 gives -150, and the ball is
  // lifted to 60 units above the ground.
  B.P.Render.BallPhase = 3;
  B.P.Render.BallAltitude = -100;
  DrawBall(B.P, 0, 0);
  EXPECT_EQ(B.P.Render.BallAltitude, -160);
}

TEST_F(OverlaysTest, SpriteRowsOffTheScreenAreSkipped) {
  std::fill(B.Heights.begin(), B.Heights.end(), U8{100});
  // The first frame's ball settles at -840; the camera altitude sets top.
  struct Case {
    I16 Camera;
    int Top;  // first screen row of the sprite
  };
  // Tops -31 and 200 just stand for a sprite wholly off the screen. Top -5 leaves 26 rows visible
  // and 190 leaves 10.
  for (const Case& C : {Case{-840 + 240, -5}, Case{-840 - 280, 190}, Case{-840 + 2000, -31},
                        Case{-840 - 1000, 200}, Case{-840, 85}}) {
    // The last case's pixels would otherwise count in PaintedRows, and its phase and altitude
    // would move the ball away from -840.
    SetUp();
    B.P.Render.BallPhase = 0;
    B.P.Render.BallAltitude = -1000;
    B.P.Render.CameraAltitude = C.Camera;
    DrawBall(B.P, 0, 0);
    int Shown = 0;
    for (int A = 0; A < 31; ++A) {
      const int Y = C.Top + A;
      if (Y < 0 || Y >= ScreenHeight) continue;
      EXPECT_TRUE(ShowsSpriteRow(Y, A)) << "sprite row " << A << " at " << Y;
      ++Shown;
    }
    EXPECT_EQ(PaintedRows(), Shown) << "top " << C.Top;
  }
}

TEST_F(OverlaysTest, NegativeEntriesAreTransparentAndZeroIsPainted) {
  std::fill(B.Heights.begin(), B.Heights.end(), U8{100});
  B.P.Render.BallAltitude = -1000;
  B.P.Render.CameraAltitude = -840;  // the sprite's top row lands on row 85
  B.P.Tables.BallSprite[15][15] = 0;
  // Entry [15][16] belongs at row 85 + 15, column 145 + 16. Cut to a byte, -300 would paint 212.
  B.P.Tables.BallSprite[15][16] = -300;
  DrawBall(B.P, 0, 0);
  EXPECT_EQ(B.Pixel(100, 160), 0);
  EXPECT_EQ(B.Pixel(100, 161), Background);
  EXPECT_EQ(B.Pixel(85, 145), Background) << "the corner of the sprite is transparent";
}

TEST_F(OverlaysTest, CaptionShowsTheGlyphOneCodeBelow) {
  // "0" shows the glyph of "/", whose row 6 is 0x80: only its leftmost pixel.
  DrawCaption(B.P, std::string_view("\x02"
                                    "A0",
                                    3));
  for (int X = 296; X < 304; ++X) EXPECT_EQ(B.Pixel(198, X), X == 296 ? 63 : Background) << X;
  // The first character shows the glyph of "@", bit 7 leftmost.
  for (int R = 0; R < 8; ++R)
    for (int Bit = 0; Bit < 8; ++Bit) {
      const bool Lit = RomFont[8 * ('@') + static_cast<std::size_t>(R)] & (0x80 >> Bit);
      EXPECT_EQ(B.Pixel(192 + R, 288 + Bit), Lit ? 63 : Background) << R << "," << Bit;
    }
}

TEST_F(OverlaysTest, EmptyCaptionDrawsNothing) {
  // The length byte is 0, so the letters after it must not show. The explicit 5 keeps the view
  // from ending at that zero.
  DrawCaption(B.P, std::string_view("\0Pelk", 5));
  EXPECT_EQ(PaintedRows(), 0);
  DrawCaption(B.P);
  // With the default text only the columns left of the caption, which starts at 288, are checked.
  for (int X = 0; X < 288; ++X)
    for (int Y = 0; Y < ScreenHeight; ++Y) ASSERT_EQ(B.Pixel(Y, X), Background);
}
