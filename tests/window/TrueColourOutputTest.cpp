// True-colour pictures where outputs hold palette indices (the GIF
// recording) or colours (PNG files).
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/capture/PaletteDither.h"
#include "host/capture/PngFile.h"

namespace {

// A palette of grey entries: entry K has 6-bit level K, for K below 64;
// the rest pure red.
PaletteTable Greys() {
  PaletteTable Palette{};
  for (std::size_t K = 0; K < 256; ++K) {
    const auto Level = static_cast<U8>(K < 64 ? K : 0);
    Palette[K * 3] = K < 64 ? Level : 63;
    Palette[K * 3 + 1] = Level;
    Palette[K * 3 + 2] = Level;
  }
  return Palette;
}

U32 Grey(U32 Level) { return 0xFF000000u | Level << 16 | Level << 8 | Level; }

TEST(PaletteDither, ColoursBetweenTwoLevelsTakeEachInTheShareOfTheirPlace) {
  const PaletteTable Palette = Greys();
  // 8-bit greys and the 6-bit levels they lie between: widened level 20
  // is 81, level 21 is 85.
  struct Case {
    U32 Colour;
    U8 Low;
    int HighOf16;  // how many pixels of a 4 x 4 block show Low + 1
  };
  const Case Cases[] = {{81, 20, 0}, {83, 20, 8},  {85, 21, 0},
                        {0, 0, 0},   {255, 63, 0}, {82, 20, 4}};
  for (const Case& C : Cases) {
    std::vector<U32> Colours(8 * 8, Grey(C.Colour));
    PaletteDither Dither;
    std::vector<U8> Indices;
    Dither.Indices({8, 8, nullptr, &Palette, PixelFormat::Argb, Colours.data()}, Indices);
    ASSERT_EQ(Indices.size(), 64u);
    // Each 4 x 4 block alike, as the pattern repeats.
    for (int BY = 0; BY < 8; BY += 4)
      for (int BX = 0; BX < 8; BX += 4) {
        int High = 0;
        for (int Y = BY; Y < BY + 4; ++Y)
          for (int X = BX; X < BX + 4; ++X) {
            const U8 Index = Indices[static_cast<std::size_t>(Y * 8 + X)];
            ASSERT_TRUE(Index == C.Low || Index == C.Low + 1) << C.Colour << ": " << int{Index};
            High += Index == C.Low + 1;
          }
        EXPECT_EQ(High, C.HighOf16) << C.Colour;
      }
  }
}

TEST(PaletteDither, TheNearestEntryAndIndicesAsTheyAre) {
  const PaletteTable Palette = Greys();
  // Red lies nearest to the red entries, the first of which is taken.
  const U32 Colours[] = {0xFFFF0000u, 0xFFF00808u, Grey(130)};
  PaletteDither Dither;
  std::vector<U8> Indices;
  Dither.Indices({3, 1, nullptr, &Palette, PixelFormat::Argb, Colours}, Indices);
  EXPECT_EQ(Indices, (std::vector<U8>{64, 64, 32}));
  const U8 Given[] = {7, 200, 0};
  Dither.Indices({3, 1, Given, &Palette}, Indices);
  EXPECT_EQ(Indices, (std::vector<U8>{7, 200, 0}));
}

TEST(PngFile, TrueColourReadsBackAsItWasWritten) {
  char Folder[] = "/tmp/flyover-png-XXXXXX";
  ASSERT_NE(mkdtemp(Folder), nullptr);
  const std::string Path = std::string(Folder) + "/colours.png";
  const U32 Colours[] = {0xFF000000u, 0xFF123456u, 0xFFFFFFFFu,
                         0xFF800001u, 0xFF00FF00u, 0xFF0000FEu};
  const PaletteTable Palette = Greys();
  ASSERT_EQ(WritePng(Path, {3, 2, nullptr, &Palette, PixelFormat::Argb, Colours}), "");
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&Image, Path.c_str()));
  EXPECT_EQ(Image.width, 3u);
  EXPECT_EQ(Image.height, 2u);
  EXPECT_EQ(Image.format, PNG_FORMAT_RGB) << "true colour, not a palette";
  std::vector<U8> Read(PNG_IMAGE_SIZE(Image));
  ASSERT_TRUE(png_image_finish_read(&Image, nullptr, Read.data(), 0, nullptr));
  for (std::size_t K = 0; K < 6; ++K)
    EXPECT_EQ(0xFF000000u | U32{Read[K * 3]} << 16 | U32{Read[K * 3 + 1]} << 8 | Read[K * 3 + 2],
              Colours[K])
        << K;
  std::remove(Path.c_str());
  rmdir(Folder);
}

}  // namespace
