// The colours of the enhanced picture's shades, blended in the palette's
// values or in linear light.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "enhanced/ShadeColours.h"
#include "host/LoadedMaps.h"
#include "host/capture/Crc.h"

namespace {

constexpr ShadeBlend Blends[] = {ShadeBlend::PaletteValues, ShadeBlend::LinearLight};

int Channel(U32 Colour, int C) { return static_cast<int>((Colour >> (16 - 8 * C)) & 0xFF); }

// The shade of entry E blended F 256ths of the way toward entry E + 1
// (past 127 the exact frame's entry is E + 1).
constexpr std::size_t ShadeOf(int E, int F) { return static_cast<std::size_t>(E * 256 + 128 + F); }

// A palette whose ramps run through large steps, so that every blend is
// seen: even entries black, odd ones white, and entries 62 and 63 red
// and green for the blend that must stay within a ramp of 64.
PaletteTable Steps() {
  PaletteTable P{};
  for (int E = 0; E < 256; ++E)
    for (int C = 0; C < 3; ++C) P[static_cast<std::size_t>(E * 3 + C)] = E % 2 ? 63 : 0;
  const U8 Red[3] = {63, 0, 0}, Green[3] = {0, 63, 0};
  std::copy(Red, Red + 3, P.begin() + 62 * 3);
  std::copy(Green, Green + 3, P.begin() + 63 * 3);
  return P;
}

}  // namespace

TEST(ShadeColours, EachEntryAloneShowsAsThePaletteAndBlendsRunBetweenNeighbours) {
  const PaletteTable& Palette = ProgramPalette();
  for (const ShadeBlend Blend : Blends) {
    const std::vector<U32> Colours = ShadeColours(Palette, Blend);
    ASSERT_EQ(Colours.size(), 65536u);
    for (int E = 0; E < 256; ++E) {
      // The ramp's last entry blends with none; its shades end halfway on,
      // where the next entry's begin.
      const bool Last = E % 64 == 63;
      const int Next = Last ? E : E + 1;
      for (int C = 0; C < 3; ++C) {
        const int A = WidenComponent(Palette[static_cast<std::size_t>(E * 3 + C)]);
        const int B = WidenComponent(Palette[static_cast<std::size_t>(Next * 3 + C)]);
        ASSERT_EQ(Channel(Colours[ShadeOf(E, 0)], C), A) << "entry " << E;
        int Before = A;
        for (int F = 1; F < (Last ? 128 : 256); ++F) {
          const int V = Channel(Colours[ShadeOf(E, F)], C);
          ASSERT_TRUE(A <= B ? (V >= Before && V <= B) : (V <= Before && V >= B))
              << "entry " << E << " + " << F << "/256, channel " << C;
          Before = V;
        }
      }
      ASSERT_EQ(Colours[ShadeOf(E, 0)] >> 24, 0xFFu);
    }
    // Below the first entry's middle, its colour alone.
    EXPECT_EQ(Colours[0], Colours[ShadeOf(0, 0)]);
  }
}

// Halfway from black to white: in the palette's values the middle code,
// in linear light half the light, which sRGB codes as 188; a quarter of the
// way, 64 against 137. Never across the end of a ramp: entry 63 stays green.
TEST(ShadeColours, LinearLightIsBrighterBetweenDarkAndLight) {
  const struct {
    ShadeBlend Blend;
    int Quarter, Half;
  } Cases[] = {{ShadeBlend::PaletteValues, 64, 128}, {ShadeBlend::LinearLight, 137, 188}};
  for (const auto& Case : Cases) {
    const std::vector<U32> Colours = ShadeColours(Steps(), Case.Blend);
    for (const int E : {0, 64, 128, 192}) {
      EXPECT_EQ(Colours[ShadeOf(E, 64)], 0xFF000000u + 0x010101u * static_cast<U32>(Case.Quarter));
      EXPECT_EQ(Colours[ShadeOf(E, 128)], 0xFF000000u + 0x010101u * static_cast<U32>(Case.Half));
      // From white down to black the same blend mirrored.
      EXPECT_EQ(Colours[ShadeOf(E + 1, 128)], Colours[ShadeOf(E, 128)]);
    }
    EXPECT_EQ(Colours[ShadeOf(63, 100)], 0xFF00FF00u);
    EXPECT_EQ(Channel(Colours[ShadeOf(62, 128)], 0), Case.Half);
    EXPECT_EQ(Channel(Colours[ShadeOf(62, 128)], 1), Case.Half);
  }
}

// The same colours on every machine (the light of each code is rounded from
// pow far from a half), as the picture's bytes must be.
TEST(ShadeColours, PinnedForTheProgramsPalette) {
  const auto Crc = [](ShadeBlend Blend) {
    std::vector<U8> Bytes;
    for (const U32 Colour : ShadeColours(ProgramPalette(), Blend))
      for (int C = 0; C < 3; ++C) Bytes.push_back(static_cast<U8>(Channel(Colour, C)));
    return Crc32(Bytes.data(), Bytes.size());
  };
  EXPECT_EQ(Crc(ShadeBlend::PaletteValues), 0x06a4a612u);
  EXPECT_EQ(Crc(ShadeBlend::LinearLight), 0xf5fb4a29u);
}
