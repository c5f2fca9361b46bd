// The filtered sky's vector kernels against the plain one, sample by
// sample: the runs they read where a row's samples lie close together and
// the texels they read one by one elsewhere give the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "enhanced/StripKernels.h"
#include "enhanced/simd/Avx2Kernels.h"
#include "enhanced/simd/NeonKernels.h"
#include "enhanced/simd/Simd128Kernels.h"

namespace {

// Count samples by the plain kernel and by Kernel (a kernel set's
// SkyUnits), equal or the first case that differs described.
template <class Kernel>
void ExpectSameSky(const SkyPyramid& Sky, Kernel SkyUnitsOf) {
  std::mt19937 Random(24);
  const auto Any = [&] { return static_cast<U32>(Random()); };
  // Steps of a level's texels: far below one, about one (the runs' limit),
  // several; either sign; near the wrap of the texture.
  for (int L = 0; L < SkyPyramid::Levels; ++L)
    for (const int Blend : {0, 1, 97, 255}) {
      if (Blend != 0 && L + 1 == SkyPyramid::Levels) continue;
      for (const double Texels : {0.0, 0.01, 0.13, 0.2, 0.9, 0.9999, 1.0, 1.5, 7.0})
        for (int Case = 0; Case < 40; ++Case) {
          const double Angle = (Case % 8) * 0.785398 + (Case / 8) * 0.1;
          const double Step = Texels * static_cast<double>(1u << (24 + L));
          const auto DU = static_cast<U32>(static_cast<I64>(Step * std::cos(Angle)));
          const auto DV = static_cast<U32>(static_cast<I64>(Step * std::sin(Angle)));
          // Every fifth case starts a sample before the texture wraps.
          const U32 U = Case % 5 == 0 ? 0u - DU : Any(), V = Case % 5 == 1 ? 0u - DV : Any();
          const int Count = 1 + Case * 13 % 64;
          // A pixel a sample, and two in low detail; nothing written past
          // the samples.
          const int Width = 1 + Case % 2;
          std::vector<Shade> Plain(128, 0xFFFF), Vector(128, 0xFFFF);
          SkyUnits(Sky, L, Blend, U, V, DU, DV, Count, Width, Plain.data());
          SkyUnitsOf(Sky, L, Blend, U, V, DU, DV, Count, Width, Vector.data());
          ASSERT_EQ(Plain, Vector) << "level " << L << ", blend " << Blend << ", " << Texels
                                   << " texels a step at angle " << Angle << ", " << Count
                                   << " samples of " << Width << " pixels from " << U << ", " << V;
        }
    }
}

// A height map of noise, with flat fields and single peaks beside each
// other: neighbouring texels far apart and alike.
SkyPyramid TestSky() {
  std::vector<U8> Heights(MapBytes);
  std::mt19937 Random(5);
  for (std::size_t K = 0; K < Heights.size(); ++K)
    Heights[K] = K % 7 == 0 ? 255 : K % 3 == 0 ? 0 : static_cast<U8>(Random());
  return SkyPyramidOf(Heights.data());
}

TEST(SkyKernels, VectorSkyGivesThePlainBytes) {
  const SkyPyramid Sky = TestSky();
  int Sets = 0;
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) {
    ExpectSameSky(Sky, Avx2Kernels::SkyUnits);
    ++Sets;
  }
#elif defined(__aarch64__)
  ExpectSameSky(Sky, NeonKernels::SkyUnits);
  ++Sets;
#elif defined(__wasm_simd128__)
  ExpectSameSky(Sky, Simd128Kernels::SkyUnits);
  ++Sets;
#endif
  if (Sets == 0) GTEST_SKIP() << "no vector unit the sky has kernels for";
}

// Each texel's own value at its centre, the mean of its neighbours
// between them, across the texture's wrap both ways (the padding copies
// of the first column and the first row).
TEST(SkyKernels, PlainSkyFiltersBetweenTexelCentres) {
  const SkyPyramid Sky = TestSky();
  const auto Texel = [&](int Row, int Column) {
    return static_cast<int>(
        Sky.Texels[static_cast<std::size_t>((Row & 255) * SkyPyramid::Stride(0) + (Column & 255))]);
  };
  // The points less half a texel: texel (255, 255) at its centre, half way
  // to (255, 0), and among (255, 255), (255, 0), (0, 255), (0, 0).
  const U32 Row = 255u << 24, Column = 255u << 24, Half = 1u << 23;
  EXPECT_EQ(SkyValue(Sky, 0, Row, Column), Texel(255, 255) * 64);
  EXPECT_EQ(SkyValue(Sky, 0, Row, Column + Half), (Texel(255, 255) + Texel(255, 0)) * 32);
  const int Four = Texel(255, 255) + Texel(255, 0) + Texel(0, 255) + Texel(0, 0);
  EXPECT_EQ(SkyValue(Sky, 0, Row + Half, Column + Half), Four * 16);
}

}  // namespace
