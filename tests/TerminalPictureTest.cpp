// The picture drawn with half blocks: its place on the terminal, its
// colours, and the cells that each drawing writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/terminal/TerminalPicture.h"
#include "platform/Platform.h"

namespace {

int CellsWritten(const std::string& Out) {
  int Cells = 0;
  for (std::size_t K = 0; K < Out.size(); ++K) {
    if (Out.compare(K, 3, "\xE2\x96\x80") == 0 || Out.compare(K, 3, "\xE2\x96\x84") == 0 ||
        Out[K] == ' ')
      ++Cells;
  }
  return Cells;
}

// Entry 0 black, entry 1 white.
PaletteTable BlackAndWhite() {
  PaletteTable P{};
  P[3] = P[4] = P[5] = 63;
  return P;
}

}  // namespace

TEST(TerminalPicture, FitsTheTerminalWithTheShapeKept) {
  struct Case {
    int Columns, Rows;
    PictureLayout Expected;
  };
  const Case Cases[] = {
      {80, 24, {8, 0, 64, 24}},     // rows limit: 64 x 48 pixels
      {160, 50, {13, 0, 133, 50}},  //
      {80, 100, {0, 35, 80, 30}},   // columns limit: centred from top to bottom
      {320, 100, {27, 0, 266, 100}}, {1, 1, {0, 0, 1, 1}},
      {0, 0, {0, 0, 1, 1}},  // a terminal that gives no size
  };
  for (const Case& C : Cases) {
    const PictureLayout L = FitPicture(C.Columns, C.Rows);
    EXPECT_EQ(L.Left, C.Expected.Left) << C.Columns << "x" << C.Rows;
    EXPECT_EQ(L.Top, C.Expected.Top) << C.Columns << "x" << C.Rows;
    EXPECT_EQ(L.Columns, C.Expected.Columns) << C.Columns << "x" << C.Rows;
    EXPECT_EQ(L.Rows, C.Expected.Rows) << C.Columns << "x" << C.Rows;
  }
}

TEST(TerminalPicture, NearestXtermColours) {
  struct Case {
    U8 R, G, B, Expected;
  };
  const Case Cases[] = {
      {0, 0, 0, 16},      {255, 255, 255, 231}, {255, 0, 0, 196},
      {95, 135, 175, 67}, {128, 128, 128, 244},  // the grey ramp is nearer than the cube
      {8, 8, 8, 232},     {114, 0, 0, 52},      {116, 0, 0, 88},  // either side of 95..135
  };
  for (const Case& C : Cases)
    EXPECT_EQ(NearestXtermColour(C.R, C.G, C.B), C.Expected)
        << int{C.R} << "," << int{C.G} << "," << int{C.B};
}

TEST(TerminalPicture, WritesOnlyTheCellsThatChanged) {
  TerminalPicture Picture(ColourDepth::TrueColour);
  std::string Out;
  Picture.Resize(80, 24, Out);
  EXPECT_EQ(Out, "\x1b[0m\x1b[2J");
  std::vector<U8> Video(ScreenBytes, 0);
  const PaletteTable Palette = BlackAndWhite();

  Out.clear();
  Picture.Draw(Video.data(), Palette, Out);
  EXPECT_EQ(CellsWritten(Out), 64 * 24);

  Out.clear();
  Picture.Draw(Video.data(), Palette, Out);
  EXPECT_EQ(Out, "");

  // A stroke one pixel wide, as thin as the caption's, in rows 192 to 199
  // of column 300: it lies in picture column 60 (screen columns 300 to 304)
  // and pixel rows 46 (screen rows 191 to 194) and 47 (195 to 199) of cell
  // row 23, and shows there as the average of the pixels it covers.
  for (int Y = 192; Y < 200; ++Y) Video[static_cast<std::size_t>(Y * ScreenWidth + 300)] = 1;
  Out.clear();
  Picture.Draw(Video.data(), Palette, Out);
  EXPECT_EQ(Out, "\x1b[24;69H\x1b[38;2;38;38;38;48;2;51;51;51m\xE2\x96\x80");

  // After a change of size every cell is drawn again.
  Out.clear();
  Picture.Resize(100, 30, Out);
  Picture.Draw(Video.data(), Palette, Out);
  EXPECT_EQ(CellsWritten(Out), Picture.Layout().Columns * Picture.Layout().Rows);
}

TEST(TerminalPicture, TrueColourCellsStayUntilTheyChangeVisibly) {
  TerminalPicture Picture(ColourDepth::TrueColour);
  std::string Out;
  Picture.Resize(80, 24, Out);
  PaletteTable Palette{};
  for (std::size_t Component = 3; Component < 6; ++Component) {
    Palette[Component] = 2;      // entry 1: 8 of 255 on each component
    Palette[Component + 3] = 3;  // entry 2: 12 of 255
  }
  std::vector<U8> Video(ScreenBytes, 0);
  Picture.Draw(Video.data(), Palette, Out);
  Out.clear();
  std::fill(Video.begin(), Video.end(), U8{1});
  Picture.Draw(Video.data(), Palette, Out);
  EXPECT_EQ(Out, "");
  std::fill(Video.begin(), Video.end(), U8{2});
  Picture.Draw(Video.data(), Palette, Out);
  EXPECT_EQ(CellsWritten(Out), 64 * 24);
}

TEST(TerminalPicture, XtermColoursAndSharedColoursAreNotRepeated) {
  TerminalPicture Picture(ColourDepth::Xterm256);
  std::string Out;
  Picture.Resize(8, 3, Out);  // 8 x 3 cells
  std::vector<U8> Video(ScreenBytes, 1);
  // The top half of the screen white, the bottom half black.
  for (int K = ScreenBytes / 2; K < ScreenBytes; ++K) Video[static_cast<std::size_t>(K)] = 0;
  Out.clear();
  Picture.Draw(Video.data(), BlackAndWhite(), Out);
  // The middle row, white over black, keeps the white background already
  // set and draws black lower halves on it; each colour is set once.
  EXPECT_EQ(Out,
            "\x1b[1;1H\x1b[48;5;231m        "
            "\x1b[2;1H\x1b[38;5;16m\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84"
            "\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84"
            "\x1b[3;1H\x1b[48;5;16m        ");
}
