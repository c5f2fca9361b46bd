// The picture drawn with half blocks: its place on the terminal, its
// colours, and the cells that each drawing writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TestWorld.h"
#include "host/terminal/TerminalMachine.h"
#include "host/terminal/TerminalPicture.h"
#include "platform/Platform.h"
#include "shell/Display.h"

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

// OKLab in floating point, straight from its definition: the yardstick for
// the program's integer colour choice.
struct Oklab {
  double L, A, B;
};

double Linear(int C) {
  const double X = C / 255.0;
  return X <= 0.04045 ? X / 12.92 : std::pow((X + 0.055) / 1.055, 2.4);
}

Oklab FromLinear(double R, double G, double B) {
  const double L = std::cbrt(0.4122214708 * R + 0.5363325363 * G + 0.0514459929 * B);
  const double M = std::cbrt(0.2119034982 * R + 0.6806995451 * G + 0.1073969566 * B);
  const double S = std::cbrt(0.0883024619 * R + 0.2817188376 * G + 0.6299787005 * B);
  return {0.2104542553 * L + 0.7936177850 * M - 0.0040720468 * S,
          1.9779984951 * L - 2.4285922050 * M + 0.4505937099 * S,
          0.0259040371 * L + 0.7827717662 * M - 0.8086757660 * S};
}

Oklab FromRgb(U32 Rgb) {
  return FromLinear(Linear(static_cast<int>(Rgb >> 16)), Linear(static_cast<int>(Rgb >> 8 & 255)),
                    Linear(static_cast<int>(Rgb & 255)));
}

// What a mix looks like: its two colours averaged in linear light.
Oklab FromMix(const XtermMix& M) {
  const double T = M.Level / 16.0;
  auto Channel = [&](int Shift) {
    return (1 - T) * Linear(static_cast<int>(XtermRgb(M.First) >> Shift & 255)) +
           T * Linear(static_cast<int>(XtermRgb(M.Second) >> Shift & 255));
  };
  return FromLinear(Channel(16), Channel(8), Channel(0));
}

double Distance(const Oklab& X, const Oklab& Y) {
  return std::hypot(X.L - Y.L, X.A - Y.A, X.B - Y.B);
}

double Chroma(const Oklab& X) { return std::hypot(X.A, X.B); }

bool Neutral(U8 Xterm) {
  const U32 Rgb = XtermRgb(Xterm);
  return (Rgb >> 16) == (Rgb & 255) && ((Rgb >> 8) & 255) == (Rgb & 255);
}

// The palette the fly-over loads, as 8-bit colours.
std::vector<U32> FlightColours() {
  BareProgram B;
  B.Machine.SetVideoMode(GraphicsMode);
  LoadPalette(B.P);
  std::vector<U32> Colours;
  for (std::size_t E = 0; E < 192; ++E) {
    const auto& P = B.Machine.Palette();
    Colours.push_back(U32{WidenComponent(P[E * 3])} << 16 | U32{WidenComponent(P[E * 3 + 1])} << 8 |
                      WidenComponent(P[E * 3 + 2]));
  }
  return Colours;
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

TEST(TerminalPicture, XtermColoursAreThePerceptuallyNearest) {
  // Every colour of the flight's palette, and every grey.
  std::vector<U32> Colours = FlightColours();
  for (U32 Grey = 0; Grey < 256; ++Grey) Colours.push_back(Grey * 0x010101);
  for (U32 Rgb : Colours) {
    const Oklab Target = FromRgb(Rgb);
    double Nearest = 1e9;
    for (int K = 16; K < 256; ++K)
      Nearest = std::min(Nearest, Distance(Target, FromRgb(XtermRgb(static_cast<U8>(K)))));
    const U8 Chosen = NearestXtermColour(static_cast<U8>(Rgb >> 16), static_cast<U8>(Rgb >> 8),
                                         static_cast<U8>(Rgb));
    // Within what 16 fraction bits can tell apart.
    EXPECT_LE(Distance(Target, FromRgb(XtermRgb(Chosen))), Nearest + 1e-4)
        << std::hex << Rgb << " shown as " << std::dec << int{Chosen};
    // A mix is chosen only where it comes nearer than the nearest colour.
    const XtermMix Mix =
        ChooseXtermMix(static_cast<U8>(Rgb >> 16), static_cast<U8>(Rgb >> 8), static_cast<U8>(Rgb));
    EXPECT_LE(Distance(Target, FromMix(Mix)), Nearest + 1e-4) << std::hex << Rgb;
  }
}

TEST(TerminalPicture, GreysStayGreyAndTintsKeepTheirHue) {
  // A grey is never shown with a tinted colour of the cube.
  for (int Grey = 0; Grey < 256; ++Grey) {
    const U8 G = static_cast<U8>(Grey);
    const XtermMix Mix = ChooseXtermMix(G, G, G);
    EXPECT_TRUE(Neutral(NearestXtermColour(G, G, G))) << Grey;
    EXPECT_TRUE(Neutral(Mix.First) && (Mix.Level == 0 || Neutral(Mix.Second)))
        << Grey << ": " << int{Mix.First} << " and " << int{Mix.Second} << " at " << int{Mix.Level};
  }
  // The landscape's colours (the first 64, yellowish greys) and the ball's
  // (128 to 191, black through red and orange) keep at least a third of
  // their chroma, and their hue within 30 degrees, instead of turning grey.
  // Not the darkest: between black and the cube's first level (95) a mix
  // would be a loud texture for a hue that hardly shows.
  const std::vector<U32> Colours = FlightColours();
  for (std::size_t E = 0; E < Colours.size(); ++E) {
    if (E >= 64 && E < 128) continue;
    const U32 Rgb = Colours[E];
    const Oklab Target = FromRgb(Rgb);
    if (Chroma(Target) < 0.02 || Target.L < 0.4) continue;  // nearly grey, or dark
    const Oklab Shown = FromMix(ChooseXtermMix(static_cast<U8>(Rgb >> 16),
                                               static_cast<U8>(Rgb >> 8), static_cast<U8>(Rgb)));
    EXPECT_GE(Chroma(Shown), Chroma(Target) / 3) << "entry " << E;
    const double Turn = std::remainder(
        std::atan2(Shown.B, Shown.A) - std::atan2(Target.B, Target.A), 2 * std::acos(-1.0));
    EXPECT_LE(std::abs(Turn), std::acos(-1.0) / 6) << "entry " << E;
  }
}

TEST(TerminalPicture, DitherIsFixedToThePlace) {
  // Every 4 x 4 block of pixels has each threshold once, so a mix of Level
  // sixteenths shows its second colour in Level of 16 pixels.
  for (int Left = 0; Left < 8; Left += 3) {
    std::vector<int> Seen;
    for (int Y = 0; Y < 4; ++Y)
      for (int X = 0; X < 4; ++X) Seen.push_back(DitherThreshold(Left + X, Left + Y));
    std::sort(Seen.begin(), Seen.end());
    for (int K = 0; K < 16; ++K) EXPECT_EQ(Seen[static_cast<std::size_t>(K)], K);
  }
  // A still picture of a dithered colour is not drawn again.
  PaletteTable Palette{};
  Palette[3] = 36, Palette[4] = 36, Palette[5] = 28;  // a landscape olive
  const XtermMix Mix = ChooseXtermMix(WidenComponent(36), WidenComponent(36), WidenComponent(28));
  ASSERT_GT(Mix.Level, 0);
  TerminalPicture Picture(ColourDepth::Xterm256);
  std::string Out;
  Picture.Resize(80, 24, Out);
  std::vector<U8> Video(ScreenBytes, 1);
  Picture.Draw(Video.data(), Palette, Out);
  auto Uses = [&](U8 Colour) {
    const std::string Set = ";5;" + std::to_string(Colour);
    return Out.find(Set + "m") != std::string::npos || Out.find(Set + ";") != std::string::npos;
  };
  EXPECT_TRUE(Uses(Mix.First) && Uses(Mix.Second)) << int{Mix.First} << ", " << int{Mix.Second};
  Out.clear();
  Picture.Draw(Video.data(), Palette, Out);
  EXPECT_EQ(Out, "");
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

TEST(TerminalPicture, ANoteStaysOverTheBottomLeftUntilItGoes) {
  TerminalPicture Picture(ColourDepth::Xterm256);
  std::string Out;
  Picture.Resize(80, 24, Out);  // the picture at columns 9 to 72
  std::vector<U8> Video(ScreenBytes, 0);
  const PaletteTable Palette = BlackAndWhite();
  Picture.SetNote("Esc leaves");
  Out.clear();
  Picture.Draw(Video.data(), Palette, Out);
  // The picture but the twelve cells of the note, then the note, in white
  // on the black already set.
  const std::string Note = "\x1b[24;9H\x1b[38;5;231m Esc leaves ";
  ASSERT_TRUE(Out.ends_with(Note));
  EXPECT_EQ(CellsWritten(Out.substr(0, Out.size() - Note.size())), 64 * 24 - 12);

  // While it stays, neither it nor the cells under it are written again.
  Out.clear();
  Picture.Draw(Video.data(), Palette, Out);
  EXPECT_EQ(Out, "");
  std::fill(Video.begin(), Video.end(), U8{1});
  Picture.Draw(Video.data(), Palette, Out);
  EXPECT_EQ(CellsWritten(Out), 64 * 24 - 12);
  EXPECT_EQ(Out.find("Esc"), std::string::npos);

  // Gone: the picture is drawn in its cells, and only there.
  Picture.SetNote("");
  Out.clear();
  Picture.Draw(Video.data(), Palette, Out);
  EXPECT_EQ(Out, "\x1b[24;9H" + std::string(12, ' '));

  // After a change of size it is written again, cut to a narrow picture.
  for (const auto& [Columns, Rows] : {std::pair{100, 30}, std::pair{4, 2}}) {
    Picture.SetNote("Esc leaves");
    Out.clear();
    Picture.Resize(Columns, Rows, Out);
    Picture.Draw(Video.data(), Palette, Out);
    const std::size_t Shown = static_cast<std::size_t>(Picture.Layout().Columns);
    EXPECT_TRUE(
        Out.ends_with(std::string(" Esc leaves ").substr(0, std::min<std::size_t>(Shown, 12))))
        << Columns;
    Picture.SetNote("");
  }
}

TEST(TerminalPicture, TheWayOutIsWrittenForTheFirstThreeSecondsOfTicks) {
  struct Case {
    U32 Tick;
    int Fps;
    bool Shown;
  };
  for (const Case C :
       {Case{1, 70, true}, Case{210, 70, true}, Case{211, 70, false}, Case{60, 20, true},
        Case{61, 20, false}, Case{210, 0, true}, Case{211, 0, false}, Case{3000, 1000, true},
        Case{3001, 1000, false}, Case{0xFFFFFFFFu, 1000, false}})
    EXPECT_EQ(LeavingNoteAt(C.Tick, C.Fps), C.Shown ? "Esc leaves" : "")
        << C.Tick << " at " << C.Fps;
}
