// Other landscapes: worlds grown from other seeds, and maps of the user's
// own fitted to the program's 256 x 256 map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "QuietMachine.h"
#include "TestFlights.h"
#include "host/ExportMaps.h"
#include "host/Fly.h"
#include "host/LoadedMaps.h"
#include "host/capture/CaptureSink.h"
#include "render/RenderPath.h"
#include "shell/Startup.h"

namespace {

// The trace of Script flown over World, drawn with the kernels of Path.
std::string TraceOf(const std::string& ScriptPath, const WorldChoice& World, RenderPath Path,
                    std::optional<U32> Frames = std::nullopt) {
  std::FILE* Trace = std::tmpfile();
  QuietMachine Machine({.FrameLimit = Frames}, FlightFromFile(ScriptPath));
  CaptureSink Capture({.Trace = Trace}, Machine);
  Machine.AddFrameObserver(Capture);
  Program P(Machine, World);
  const RenderKernels& Kernels = KernelsOf(Path);
  const int Code = ExitCodeOf([&] {
                     StartUp(P);
                     while (RunFrameWith(Kernels, P)) {
                     }
                   }).value_or(0);
  EXPECT_EQ(Machine.Finish(Code), 0);
  return TakeFile(Trace);
}

const std::string Worlds = FLYOVER_FIXTURES "/worlds/";

MapPicture Sized(int Width, int Height) {
  MapPicture Picture;
  Picture.Width = Width;
  Picture.Height = Height;
  return Picture;
}

}  // namespace

// A flight with input over several worlds gives the same trace on every
// render path, in every build and on every machine: the traces pinned
// beside the flight.
TEST(Worlds, EverySeedFliesItsPinnedTraceOnEveryRenderPath) {
  const std::pair<const char*, U32> Seeds[] = {
      {"0", 0}, {"1", 1},       {"0xDEADBEEF", 0xDEADBEEF}, {"4294967295", 0xFFFFFFFF},
      {"7", 7}, {"2027", 2027}, {"0x80000000", 0x80000000}};
  std::string Original;
  for (auto [Name, Seed] : Seeds) {
    const std::string Expected = ReadFile(Worlds + "seed-" + Name + ".trace");
    ASSERT_FALSE(Expected.empty()) << Name;
    for (RenderPath Path : SupportedRenderPaths()) {
      SCOPED_TRACE(std::string("seed ") + Name + ", " + std::string(RenderPathName(Path)));
      EXPECT_EQ(TraceOf(Worlds + "input.flight", {.Seed = Seed}, Path), Expected);
    }
    if (Seed == 0) Original = Expected;
    // Each seed is a world of its own.
    if (Seed != 0) {
      EXPECT_NE(Expected.substr(0, 90), Original.substr(0, 90)) << Name;
    }
  }
}

// Maps that --export-maps wrote fly their world again, in every field of
// every frame; the height map alone does too, its colours shaded again.
TEST(Worlds, ExportedMapsFlyTheirWorldAgain) {
  const auto Folder =
      std::filesystem::temp_directory_path() / ("flyover-worlds-" + std::to_string(getpid()));
  std::filesystem::create_directories(Folder);
  QuietMachine Builder({}, {});
  ASSERT_EQ(ExportMaps(Builder, Folder.string(), {.Seed = 7}), 0);
  const std::string Heights = (Folder / "height.png").string();
  const std::string Colours = (Folder / "colour.png").string();
  const std::string Seven = TraceOf(Worlds + "input.flight", {.Seed = 7}, RenderPath::Scalar);
  EXPECT_EQ(Seven, ReadFile(Worlds + "seed-7.trace"));
  for (const std::string& Colour : {Colours, std::string()}) {
    SCOPED_TRACE(Colour.empty() ? "heights alone" : "heights and colours");
    LoadedWorld Loaded;
    std::string Error;
    ASSERT_TRUE(LoadMaps(Heights, Colour, Loaded, Error)) << Error;
    EXPECT_EQ(TraceOf(Worlds + "input.flight", Loaded.Choice(), RenderPath::Scalar), Seven);
  }
  std::filesystem::remove_all(Folder);
}

// One axis resampled, a single bright pixel (column 1 of 300, column 0 of
// 128, column 3 of 512) on a dark picture: the cells it reaches and by how
// much, wrapping at the edges.
TEST(Worlds, ResamplingAveragesWhenReducingAndIsBilinearWhenEnlarging) {
  struct Case {
    const char* What;
    int Width;
    int Bright;
    std::vector<std::pair<int, U16>> Cells;  // every other cell is 0
  };
  const Case Cases[] = {
      {"512 halved: a cell is two pixels", 512, 3, {{1, 32768}}},
      // Cell 0 covers pixel 0 and 44/256 of pixel 1, cell 1 the rest of it.
      {"300 reduced: cells cover parts of pixels", 300, 1, {{0, 9612}, {1, 46311}}},
      // Cell centres at a quarter and three quarters between pixels; cell
      // 255 reaches back round to pixel 0.
      {"128 doubled", 128, 0, {{0, 49151}, {1, 49151}, {2, 16384}, {255, 16384}}},
      {"256 as it is", 256, 9, {{9, 65535}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    constexpr int Rows = 256;
    std::vector<U16> Levels(static_cast<std::size_t>(C.Width) * Rows, 0);
    for (int Y = 0; Y < Rows; ++Y) Levels[static_cast<std::size_t>(Y * C.Width + C.Bright)] = 65535;
    const std::vector<U16> Fitted = FitToMap(Levels, C.Width, Rows);
    ASSERT_EQ(Fitted.size(), std::size_t{MapBytes});
    std::vector<U16> Expected(MapSide, 0);
    for (auto [Cell, Level] : C.Cells) Expected[static_cast<std::size_t>(Cell)] = Level;
    for (int Y : {0, 100, 255})
      EXPECT_EQ(std::vector<U16>(Fitted.begin() + Y * MapSide, Fitted.begin() + (Y + 1) * MapSide),
                Expected)
          << "row " << Y;
  }
}

// A level map of any size stays level, reduced, enlarged or both at once
// (the weights of a cell add up to one), and every grey level of an 8-bit
// map is its height exactly.
TEST(Worlds, LevelMapsStayLevelAndGreyLevelsAreHeights) {
  for (auto [W, H] : {std::pair{16, 16}, {64, 64}, {300, 200}, {1024, 1024}, {8192, 16}}) {
    MapPicture Picture = Sized(W, H);
    Picture.Levels.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), 40000);
    const std::vector<U8> Heights = FittedHeights(Picture);
    EXPECT_EQ(Heights, std::vector<U8>(MapBytes, 156)) << W << " x " << H;  // 40000 of 65535
  }
  MapPicture Grey = Sized(256, 256);
  for (int K = 0; K < MapBytes; ++K) Grey.Levels.push_back(static_cast<U16>((K & 255) * 257));
  const std::vector<U8> Heights = FittedHeights(Grey);
  for (int K = 0; K < MapBytes; ++K) ASSERT_EQ(Heights[static_cast<std::size_t>(K)], K & 255);
}

// Colours become the palette's: each of the program's own colours finds an
// entry of that very colour, and a foreign palette its nearest colours,
// while the program's own palette keeps every place (0 and 128 are both
// black).
TEST(Worlds, ColoursBecomeThePalettesNearest) {
  const PaletteTable& Palette = ProgramPalette();
  auto Colour = [&](int Entry, int C) {
    return WidenComponent(Palette[static_cast<std::size_t>(Entry * 3 + C)]);
  };
  MapPicture Rgb = Sized(256, 256);
  MapPicture Own = Sized(256, 256);
  Own.Palette.assign(256 * 3, 0);
  for (int E = 0; E < 256; ++E)
    for (int C = 0; C < 3; ++C) Own.Palette[static_cast<std::size_t>(E * 3 + C)] = Colour(E, C);
  for (int K = 0; K < MapBytes; ++K) {
    const int Entry = K % 192;
    for (int C = 0; C < 3; ++C) Rgb.Rgb.push_back(Colour(Entry, C));
    Own.Indices.push_back(static_cast<U8>(Entry));
  }
  const std::vector<U8> Matched = FittedColours(Rgb);
  for (int K = 0; K < 192; ++K)
    for (int C = 0; C < 3; ++C)
      ASSERT_EQ(Colour(Matched[static_cast<std::size_t>(K)], C), Colour(K, C)) << "entry " << K;
  const std::vector<U8> Kept = FittedColours(Own);
  for (int K = 0; K < MapBytes; ++K) ASSERT_EQ(Kept[static_cast<std::size_t>(K)], K % 192);

  // A palette of its own: pure white, black, a red and a dark blue.
  MapPicture Foreign = Sized(256, 256);
  Foreign.Palette.assign(256 * 3, 0);
  const U8 Entries[4][3] = {{255, 255, 255}, {0, 0, 0}, {255, 190, 60}, {0, 0, 85}};
  const U8 Nearest[4] = {64, 0, 191, 127};
  for (int E = 0; E < 4; ++E)
    for (int C = 0; C < 3; ++C)
      Foreign.Palette[static_cast<std::size_t>(E * 3 + C)] = Entries[E][C];
  for (int K = 0; K < MapBytes; ++K) Foreign.Indices.push_back(static_cast<U8>(K % 4));
  const std::vector<U8> Found = FittedColours(Foreign);
  for (int E = 0; E < 4; ++E) EXPECT_EQ(Found[static_cast<std::size_t>(E)], Nearest[E]) << E;
}
