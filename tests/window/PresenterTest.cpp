// The window's presentation: where each picture lands and which picture
// pixels each window pixel shows (as SDL's renderer places and samples it),
// which ticks a display slower than them is given, the frame-timing text
// of the title bar, the lines written over the picture, and the window's
// pixels lent for a picture shown pixel for pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "host/window/FrameTiming.h"
#include "host/window/Presenter.h"
#include "platform/RomFont.h"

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
  EXPECT_EQ(Timing.Lines(), (std::vector<std::string>{"70.0 ticks/s, 60.0 frames/s",
                                                      "render 0.25 ms, present 1.50 ms"}));
  EXPECT_FALSE(Timing.Renew(Now + Second / 70));
  // An enhanced picture drawn in the next half second is named in it; the
  // half second after, with none drawn, drops it.
  Timing.Pictured(3'200'000);
  EXPECT_TRUE(Timing.Renew(Now + Second / 2));
  EXPECT_EQ(Timing.Lines()[1], "render 0.25 ms, enhanced 3.20 ms, present 1.50 ms");
  EXPECT_TRUE(Timing.Renew(Now + Second));
  EXPECT_EQ(Timing.Lines()[1], "render 0.25 ms, present 1.50 ms");
}

// The box of a line: the glyphs of the PC's font at the scale, a font pixel
// of black around them; the lines stacked with one between them.
TEST(Presenter, TextIsTheFontsGlyphsScaledInABlackBox) {
  struct Case {
    std::vector<std::string> Lines;
    int Scale;
    int Width, Height;
  };
  const Case Cases[] = {
      {{}, 2, 0, 0},
      {{"A"}, 1, 10, 10},
      {{"Esc", "x"}, 3, 78, 57},
      {{"", "\xE9"}, 1, 10, 19},  // beyond the font: '?'
  };
  for (const Case& C : Cases) {
    const TextBox Box = LayOutText(C.Lines, C.Scale);
    ASSERT_EQ(Box.Width, C.Width) << C.Lines.size();
    ASSERT_EQ(Box.Height, C.Height) << C.Lines.size();
    ASSERT_EQ(Box.Ink.size(), static_cast<std::size_t>(C.Width * C.Height));
    // Every output pixel shows the font pixel it lies in.
    for (int Y = 0; Y < Box.Height; ++Y)
      for (int X = 0; X < Box.Width; ++X) {
        const int FontX = X / C.Scale - 1;
        const int Row = Y / C.Scale - 1;
        const int Line = Row / 9;
        const int GlyphRow = Row % 9;
        U8 Expected = 0;
        if (FontX >= 0 && Row >= 0 && GlyphRow < 8 &&
            static_cast<std::size_t>(FontX / 8) < C.Lines[static_cast<std::size_t>(Line)].size()) {
          const auto Code = static_cast<unsigned char>(
              C.Lines[static_cast<std::size_t>(Line)][static_cast<std::size_t>(FontX / 8)]);
          const int Glyph = Code < 128 ? Code : '?';
          Expected =
              (RomFont[static_cast<std::size_t>(Glyph * 8 + GlyphRow)] >> (7 - FontX % 8)) & 1;
        }
        ASSERT_EQ(Box.Ink[static_cast<std::size_t>(Y * Box.Width + X)], Expected)
            << "line " << Line << " at " << X << "," << Y;
      }
  }
}

// The timing view at the picture's top left, a message at its bottom left,
// both two font pixels in and kept on the output; a line too long for the
// picture keeps its start and its end.
TEST(Presenter, LinesArePlacedOverThePicture) {
  struct Case {
    Placement P;
    int OutputHeight;
    OnScreen Text;
    std::vector<BoxPlace> Places;
    int Scale;
    std::string Shown;  // the bottom line as laid out, when one is
  };
  const Case Cases[] = {
      {{0, 0, 960, 720}, 720, {{"a", "b"}, ""}, {{4, 4}}, 2, ""},
      {{0, 0, 960, 720}, 720, {{}, "saved"}, {{4, 696}}, 2, "saved"},
      {{120, 0, 960, 720}, 720, {{"t"}, "m"}, {{124, 4}, {124, 696}}, 2, "m"},
      {{0, 150, 800, 600}, 900, {{}, "m"}, {{4, 726}}, 2, "m"},
      {{-10, -20, 1940, 1120}, 1080, {{"t"}, "m"}, {{6, 6}, {6, 1044}}, 3, "m"},
      {{0, 0, 320, 200},
       200,
       {{}, std::string(50, 'x') + "end"},
       {{2, 188}},
       1,
       std::string(12, 'x') + "..." + std::string(21, 'x') + "end"},
  };
  for (const Case& C : Cases) {
    const std::vector<PlacedBox> Boxes = PlaceText(C.Text, C.P, C.OutputHeight);
    ASSERT_EQ(Boxes.size(), C.Places.size()) << C.P.ViewWidth;
    for (std::size_t I = 0; I < Boxes.size(); ++I)
      EXPECT_EQ(Boxes[I].Place, C.Places[I]) << C.P.ViewWidth << " box " << I;
    if (!C.Shown.empty()) {
      const TextBox Expected = LayOutText({C.Shown}, C.Scale);
      EXPECT_EQ(Boxes.back().Box.Ink, Expected.Ink) << C.P.ViewWidth;
    }
  }
}

// Where the window's own surface shows a true-colour picture pixel for
// pixel, its pixels are lent for the picture to be drawn into (SDL's dummy
// driver gives such a surface): they hold the picture alone after it is
// shown with lines over it, the bars around it are black, and they are
// said to be lost once the copying road draws there or the surface is
// made anew.
TEST(Presenter, LendsTheSurfacesPixelsWhereThePictureIsShownPixelForPixel) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The dummy driver saves each picture shown in the current folder.
  char Folder[] = "/tmp/flyover-lent-XXXXXX";
  ASSERT_NE(mkdtemp(Folder), nullptr);
  const std::filesystem::path Was = std::filesystem::current_path();
  std::filesystem::current_path(Folder);
  setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* Window = SDL_CreateWindow("lent", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN);
  ASSERT_NE(Window, nullptr) << SDL_GetError();
  std::string Error;
  std::unique_ptr<Presenter> Screen = Presenter::Open(Window, {}, Error);
  ASSERT_NE(Screen, nullptr) << Error;
  ASSERT_EQ(Screen->Road(), "window surface");
  // The picture at its own shape as large as fits, and only pixel for pixel.
  EXPECT_FALSE(Screen->Lend(960, 540)) << "scaled by 2";
  EXPECT_FALSE(Screen->Lend(800, 600)) << "scaled smoothly";
  struct Case {
    int Width, Height, X, Y;
  };
  for (const Case& C :
       {Case{1440, 1080, 240, 0}, Case{1920, 1000, 0, 40}, Case{1920, 1080, 0, 0}}) {
    const std::optional<PictureTarget> Lent = Screen->Lend(C.Width, C.Height);
    ASSERT_TRUE(Lent) << C.Width << " x " << C.Height;
    const SDL_Surface* Surface = SDL_GetWindowSurface(Window);
    ASSERT_GE(Surface->pitch, 1920 * 4);
    EXPECT_EQ(Lent->Pitch, Surface->pitch);
    EXPECT_EQ(Lent->Width, C.Width);
    EXPECT_EQ(Lent->Height, C.Height);
    const auto* Pixels = static_cast<const U8*>(Surface->pixels);
    EXPECT_EQ(reinterpret_cast<const U8*>(Lent->Pixels), Pixels + C.Y * Surface->pitch + C.X * 4);
    ASSERT_TRUE(Lent->Kept && *Lent->Kept);
    const auto RowOf = [&](int Y) {
      return reinterpret_cast<const U32*>(Pixels + static_cast<std::ptrdiff_t>(Y) * Surface->pitch);
    };
    // A picture of its own colour at each pixel, with lines over it.
    const auto ColourAt = [](int X, int Y) {
      return 0xFF000000u | (static_cast<U32>(X * 4099 + Y * 131) & 0xFFFFFFu);
    };
    for (int Y = 0; Y < C.Height; ++Y) {
      auto* Row = reinterpret_cast<U32*>(reinterpret_cast<U8*>(Lent->Pixels) + Y * Lent->Pitch);
      for (int X = 0; X < C.Width; ++X) Row[X] = ColourAt(X, Y);
    }
    const OnScreen Text{.Top = {"timing", "window surface"}, .Bottom = "a message"};
    Screen->ShowLent(Text);
    // What was shown differs from what the pixels hold in the lines' boxes
    // alone, and there.
    const std::vector<PlacedBox> Boxes =
        PlaceText(Text, PlacementOf(1920, 1080, C.Width, C.Height, Fit::Own, {}), 1080);
    ASSERT_EQ(Boxes.size(), 2u);
    std::vector<std::filesystem::path> Saved;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
      Saved.push_back(Entry.path());
    ASSERT_EQ(Saved.size(), 1u);
    SDL_Surface* Loaded = SDL_LoadBMP(Saved[0].c_str());
    std::filesystem::remove(Saved[0]);
    ASSERT_NE(Loaded, nullptr) << Saved[0] << ": " << SDL_GetError();
    SDL_Surface* Seen = SDL_ConvertSurfaceFormat(Loaded, Surface->format->format, 0);
    SDL_FreeSurface(Loaded);
    ASSERT_NE(Seen, nullptr);
    int Inked = 0;
    for (int Y = 0; Y < 1080; ++Y)
      for (int X = 0; X < 1920; ++X) {
        const bool InBox = std::any_of(Boxes.begin(), Boxes.end(), [&](const PlacedBox& B) {
          return X >= B.Place.X && X < B.Place.X + B.Box.Width && Y >= B.Place.Y &&
                 Y < B.Place.Y + B.Box.Height;
        });
        const U32 Was = RowOf(Y)[X] & 0xFFFFFFu;
        const U32 Now = reinterpret_cast<const U32*>(static_cast<const U8*>(Seen->pixels) +
                                                     Y * Seen->pitch)[X] &
                        0xFFFFFFu;
        if (!InBox) {
          ASSERT_EQ(Now, Was) << X << ", " << Y << " shown";
        }
        Inked += InBox && Now != Was;
      }
    SDL_FreeSurface(Seen);
    EXPECT_GT(Inked, 1000) << "the lines were not shown";
    for (int Y = 0; Y < 1080; ++Y) {
      const U32* Row = RowOf(Y);
      for (int X = 0; X < 1920; ++X) {
        const bool Inside = X >= C.X && X < C.X + C.Width && Y >= C.Y && Y < C.Y + C.Height;
        ASSERT_EQ(Row[X] & 0xFFFFFFu, Inside ? ColourAt(X - C.X, Y - C.Y) & 0xFFFFFFu : 0u)
            << C.Width << " x " << C.Height << " at " << X << ", " << Y;
      }
    }
    EXPECT_TRUE(*Lent->Kept);
    // Lent again unchanged, the pixels still hold the picture.
    const std::optional<PictureTarget> Again = Screen->Lend(C.Width, C.Height);
    ASSERT_TRUE(Again);
    EXPECT_EQ(Again->Kept, Lent->Kept);
    // The copying road draws over them.
    const U8 Black = 0;
    const PaletteTable Palette{};
    Screen->Show({1, 1, &Black, &Palette}, Fit::Own, {});
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
      std::filesystem::remove(Entry.path());
    EXPECT_FALSE(*Lent->Kept);
  }
  // A new surface (a resize): what was lent from the old one is gone.
  const std::optional<PictureTarget> Before = Screen->Lend(1920, 1080);
  ASSERT_TRUE(Before && *Before->Kept);
  SDL_SetWindowSize(Window, 1280, 720);
  const std::optional<PictureTarget> After = Screen->Lend(1280, 720);
  EXPECT_FALSE(*Before->Kept);
  ASSERT_TRUE(After && *After->Kept);
  Screen.reset();
  EXPECT_FALSE(*After->Kept) << "the road closed";
  SDL_DestroyWindow(Window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
  std::filesystem::current_path(Was);
  std::filesystem::remove_all(Folder);
}

}  // namespace
