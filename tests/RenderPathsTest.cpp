// Every render path against the scalar reference, byte for byte: a long,
// varied flight drawn twice in lockstep, and single slices and skies drawn
// from random arguments and column states.
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "TestWorld.h"
#include "platform/KeyboardBuffer.h"
#include "render/Frame.h"
#include "render/RenderPath.h"
#include "render/Sky.h"
#include "render/Slice.h"
#include "shell/Startup.h"

// Failures name the path.
static void PrintTo(RenderPath Path, std::ostream* Out) { *Out << RenderPathName(Path); }

namespace {

class RenderPathsTest : public ::testing::TestWithParam<RenderPath> {
 protected:
  // The reference program draws on the scalar path, the other on the one
  // under test.
  const RenderKernels& Kernels(bool Reference) const {
    return KernelsOf(Reference ? RenderPath::Scalar : GetParam());
  }
};

// The SIMD paths this processor runs; there may be none.
std::vector<RenderPath> SimdPaths() {
  std::vector<RenderPath> Paths = SupportedRenderPaths();
  std::erase(Paths, RenderPath::Scalar);
  return Paths;
}

bool SameBytes(const U8* A, const U8* B, std::size_t Size, std::size_t& First) {
  for (First = 0; First < Size; ++First)
    if (A[First] != B[First]) return false;
  return true;
}

// The keys and mouse motion given before frame K: turns both ways, speeds
// up to fast sweeps and back, detail switches, window changes and mouse
// looks that stop the flight.
void Steer(StartedProgram& S, int K) {
  auto Press = [&](U8 Character, U8 ScanCode, int Times) {
    for (int T = 0; T < Times; ++T) S.Machine.Keys().Put(Keystroke(Character, ScanCode));
  };
  if (K % 97 == 0) Press('!', 0, 1);
  if (K % 61 == 0) Press(0, K % 122 == 0 ? 0x4B : 0x4D, 1 + K % 5);   // left or right
  if (K % 89 == 0) Press(0, K % 178 == 0 ? 0x50 : 0x48, 8 + K % 13);  // slower or faster
  if (K % 143 == 0) Press(K % 286 == 0 ? '>' : '<', 0, 1 + K % 40);
  if (K % 211 == 0) S.Machine.AddMouseMotion(static_cast<I16>(K % 120 - 60), -17);
}

TEST_P(RenderPathsTest, LongFlightGivesTheScalarFramesAndColourMap) {
  StartedProgram Reference;
  StartedProgram Fast;
  constexpr int Frames = 3000;
  int LowDetailFrames = 0;
  for (int K = 0; K < Frames; ++K) {
    for (StartedProgram* S : {&Reference, &Fast}) {
      Steer(*S, K);
      ASSERT_TRUE(RunFrameWith(Kernels(S == &Reference), S->P));
    }
    LowDetailFrames += Reference.P.View.LowDetail;
    std::size_t At = 0;
    ASSERT_TRUE(SameBytes(Reference.P.View.FrameBuffer, Fast.P.View.FrameBuffer, ScreenBytes, At))
        << "frame " << K << ", FrameBuffer byte " << At;
    ASSERT_TRUE(SameBytes(Reference.P.World.ColourMap, Fast.P.World.ColourMap, MapBytes, At))
        << "frame " << K << ", ColourMap byte " << At;
    ASSERT_TRUE(
        SameBytes(Reference.Machine.VideoMemory(), Fast.Machine.VideoMemory(), ScreenBytes, At))
        << "frame " << K << ", video byte " << At;
    ASSERT_EQ(Reference.P.Render.ColumnTop, Fast.P.Render.ColumnTop) << "frame " << K;
    ASSERT_EQ(Reference.P.Render.ColumnColour, Fast.P.Render.ColumnColour) << "frame " << K;
    ASSERT_EQ(Reference.P.Render.CameraAltitude, Fast.P.Render.CameraAltitude) << "frame " << K;
  }
  // The flight really covered both detail levels.
  EXPECT_GT(LowDetailFrames, Frames / 4);
  EXPECT_LT(LowDetailFrames, 3 * Frames / 4);
}

// Random maps, positions, depth scales, camera altitudes and column states,
// far outside what a flight produces.
TEST_P(RenderPathsTest, RandomSlicesAndSkiesGiveTheScalarBytesAndState) {
  BareProgram Reference;
  BareProgram Fast;
  std::mt19937 Random(20261223);
  auto Any = [&](I32 Low, I32 High) {
    return std::uniform_int_distribution<I32>(Low, High)(Random);
  };
  for (std::size_t K = 0; K < MapBytes; ++K) {
    const U8 Height = static_cast<U8>(Any(0, 255));
    const U8 Colour = static_cast<U8>(Any(0, 255));
    for (BareProgram* B : {&Reference, &Fast}) {
      B->Heights[K] = Height;
      B->Colours[K] = Colour;
    }
  }
  for (int Case = 0; Case < 4000; ++Case) {
    const bool Low = Any(0, 1) == 1;
    const I32 LX = Any(INT32_MIN, INT32_MAX), LY = Any(INT32_MIN, INT32_MAX);
    // Mostly slices of a flight's width, some spanning the whole map.
    const I32 Reach = Case % 4 == 0 ? INT32_MAX : 1 << 23;
    const I32 RX = Add32(LX, Any(-Reach, Reach)), RY = Add32(LY, Any(-Reach, Reach));
    I16 Z = static_cast<I16>(Any(-32768, 32767));
    if (Case % 2 == 0) Z = static_cast<I16>(Any(1, 2400));
    if (Z == 0) Z = 1;
    const I16 Camera = static_cast<I16>(Case % 3 == 0 ? Any(-32768, 32767) : Any(-1000, 0));
    const I16 Heading = static_cast<I16>(Any(-32768, 32767));
    std::array<I16, ScreenWidth> Tops;
    std::array<U16, ScreenWidth> Colours;
    for (std::size_t C = 0; C < ScreenWidth; ++C) {
      // Painting relies on recorded rows of 0 to 200; the odd entries are
      // never read and hold anything.
      Tops[C] = static_cast<I16>(C % 2 == 0 ? Any(0, ScreenHeight) : Any(-32768, 32767));
      Colours[C] = static_cast<U16>(Any(0, 65535));
    }
    for (BareProgram* B : {&Reference, &Fast}) {
      B->P.View.LowDetail = Low;
      B->P.Render.CameraAltitude = Camera;
      B->P.Render.ColumnTop = Tops;
      B->P.Render.ColumnColour = Colours;
      Kernels(B == &Reference).DrawSlice(B->P, LX, LY, RX, RY, Z);
      if (Case % 8 == 0) Kernels(B == &Reference).DrawSky(B->P, LX, LY, Heading);
    }
    std::size_t At = 0;
    ASSERT_TRUE(SameBytes(Reference.Frame.data(), Fast.Frame.data(), ScreenBytes, At))
        << "case " << Case << ", FrameBuffer byte " << At << ", z " << Z;
    ASSERT_EQ(Reference.P.Render.ColumnTop, Fast.P.Render.ColumnTop) << "case " << Case;
    ASSERT_EQ(Reference.P.Render.ColumnColour, Fast.P.Render.ColumnColour) << "case " << Case;
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RenderPathsTest);
INSTANTIATE_TEST_SUITE_P(SimdPaths, RenderPathsTest, ::testing::ValuesIn(SimdPaths()),
                         [](const auto& Info) { return std::string(RenderPathName(Info.param)); });

}  // namespace
