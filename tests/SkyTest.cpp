// The sky plane: texture coordinates, the exchanged axes and pixel pairs.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "render/RenderPath.h"
#include "render/Sky.h"

namespace {

// Every case runs on every render path.
class SkyTest : public ::testing::TestWithParam<RenderPath> {
 protected:
  // Only texel (P, Q) is raised, so only its pixels show the brightest sky.
  void OnlyTexel(int P, int Q) {
    std::fill(B.Heights.begin(), B.Heights.end(), U8{0});
    B.Height(P, Q) = 255;
  }
  std::vector<U8> Sky(I32 PosX, I32 PosY, I16 Heading) {
    KernelsOf(GetParam()).DrawSky(B.P, PosX, PosY, Heading);
    return {B.Frame.begin(), B.Frame.begin() + 100 * ScreenWidth};
  }
  BareProgram B;
};

}  // namespace

TEST(SkyColour, TexelColours) {
  const std::pair<U8, U8> Cases[] = {{0, 64}, {3, 64}, {4, 65}, {255, 127}};
  for (auto [Texel, Index] : Cases) EXPECT_EQ(SkyColour(Texel), Index) << int{Texel};
}

TEST_P(SkyTest, HeadingZeroFromTheOrigin) {
  // Row 0: U = 0x3238A11E (texture row 50) for every pixel, as StepC is 0;
  // V = 0xCDC75EE2 (column 205) moving by DV = 5254598 per pixel, to
  // column 49 at the last pixel after wrapping past 255.
  struct Case {
    int Q, Lit, Unlit;
  };
  for (const Case& C : {Case{205, 0, 1}, Case{49, 319, 316}}) {
    OnlyTexel(50, C.Q);
    Sky(0, 0, 0);
    EXPECT_EQ(B.Pixel(0, C.Lit), 127) << "column " << C.Q;
    EXPECT_EQ(B.Pixel(0, C.Unlit), 64) << "column " << C.Q;
  }
  // Row 99: d x 46341 keeps its low 32 bits, U = 0xF634E122: texel (246, 9).
  OnlyTexel(246, 9);
  Sky(0, 0, 0);
  EXPECT_EQ(B.Pixel(99, 0), 127);
  // A whole texture row lit lights all of screen row 0.
  std::fill(B.Heights.begin(), B.Heights.end(), U8{0});
  std::fill_n(B.Heights.begin() + 50 * 256, 256, U8{255});
  Sky(0, 0, 0);
  for (int X = 0; X < ScreenWidth; ++X) ASSERT_EQ(B.Pixel(0, X), 127) << X;
}

TEST_P(SkyTest, HeadingsThatReduceAlikePaintAlike) {
  StartedProgram S;
  B.Heights.assign(S.P.World.HeightMap, S.P.World.HeightMap + MapBytes);
  EXPECT_EQ(Sky(1 << 20, 3 << 20, 2048), Sky(1 << 20, 3 << 20, 0));
  EXPECT_EQ(Sky(1 << 20, 3 << 20, -1), Sky(1 << 20, 3 << 20, 2047));
  EXPECT_NE(Sky(1 << 20, 3 << 20, -1), Sky(1 << 20, 3 << 20, 0));
}

TEST_P(SkyTest, DriftsOneTextureRowPerFourMapUnitsInX) {
  StartedProgram S;
  B.Heights.assign(S.P.World.HeightMap, S.P.World.HeightMap + MapBytes);
  const auto Moved = Sky(4 << 16, 0, 300);
  // The same sky as from 0 over a texture shifted up by one row.
  std::rotate(B.Heights.begin(), B.Heights.begin() + 256, B.Heights.end());
  EXPECT_EQ(Sky(0, 0, 300), Moved);
  B.Heights.assign(S.P.World.HeightMap, S.P.World.HeightMap + MapBytes);
  EXPECT_EQ(Sky(1024 << 16, 77, 300), Sky(0, 77, 300)) << "1024.0 apart: the same sky";
  EXPECT_EQ(Sky(-(1024 << 16), 77, 300), Sky(0, 77, 300));
}

TEST_P(SkyTest, LowDetailDoublesEachSample) {
  StartedProgram S;
  B.Heights.assign(S.P.World.HeightMap, S.P.World.HeightMap + MapBytes);
  B.P.View.LowDetail = true;
  Sky(123456, 654321, 777);
  for (int Y = 0; Y < 100; ++Y)
    for (int X = 0; X < ScreenWidth; X += 2)
      ASSERT_EQ(B.Pixel(Y, X), B.Pixel(Y, X + 1)) << Y << "," << X;
  B.P.View.LowDetail = false;
  Sky(123456, 654321, 777);
  int Differ = 0;
  for (int X = 0; X < ScreenWidth; X += 2) Differ += B.Pixel(50, X) != B.Pixel(50, X + 1);
  EXPECT_GT(Differ, 0) << "in high detail the pixels of a pair are two samples";
}

TEST_P(SkyTest, WritesRowsZeroTo99Only) {
  std::fill(B.Frame.begin(), B.Frame.end(), U8{3});
  KernelsOf(GetParam()).DrawSky(B.P, 0, 0, 0);
  EXPECT_TRUE(std::all_of(B.Frame.begin(), B.Frame.begin() + 32000,
                          [](U8 V) { return V >= 64 && V <= 127; }));
  EXPECT_TRUE(std::all_of(B.Frame.begin() + 32000, B.Frame.end(), [](U8 V) { return V == 3; }));
}

INSTANTIATE_TEST_SUITE_P(RenderPaths, SkyTest, ::testing::ValuesIn(SupportedRenderPaths()),
                         [](const auto& Info) { return std::string(RenderPathName(Info.param)); });
