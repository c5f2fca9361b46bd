// Frames of the reference flights in the enhanced picture: their bytes
// pinned, the same on every processor, and their quality against the same
// scene drawn four times finer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuietMachine.h"
#include "TestFlights.h"
#include "enhanced/EnhancedRenderer.h"
#include "enhanced/PictureQuality.h"
#include "host/capture/Crc.h"
#include "shell/Startup.h"

namespace {

// The scene of frame Number of a reference flight, its world and palette.
struct FlownFrame {
  FlownFrame(const std::string& Name, U32 Number) : Machine({}, ReferenceFlight(Name)), P(Machine) {
    Machine.OnFrame = [this, Number](const PresentedFrame& Frame) {
      if (Frame.Number != Number) return;
      Scene = SceneOf(P);
      Colours = Machine.Palette();
      Found = true;
    };
    RunProgram(P);
  }
  std::vector<U32> Draw(EnhancedRenderer& R, int W, int H) const {
    EnhancedFrame Frame;
    R.Render(Scene, P.World, P.Tables, Colours, W, H, Frame);
    return Frame.Pixels;
  }
  QuietMachine Machine;
  Program P;
  SceneState Scene;
  PaletteTable Colours{};
  bool Found = false;
};

// Red, green and blue of every pixel in turn, whatever the byte order of
// the processor.
U32 CrcOf(const std::vector<U32>& Pixels) {
  std::vector<U8> Bytes;
  Bytes.reserve(Pixels.size() * 3);
  for (U32 P : Pixels)
    for (int Shift : {16, 8, 0}) Bytes.push_back(static_cast<U8>(P >> Shift));
  return Crc32(Bytes.data(), Bytes.size());
}

TEST(EnhancedFrames, PinnedOnEveryProcessorAndPath) {
  // Any change of a byte shows: a horizon a row off, a view a little wider,
  // the ball a pixel aside. Drawn with the vector unit where there is one
  // and without; the cross check runs them on other processors.
  struct Case {
    const char* Flight;
    U32 Frame;
    int Width, Height;
    U32 Crc;
  };
  const Case Cases[] = {
      {"idle", 120, 1920, 1080, 0x18902cbd},
      {"n1-chaos", 700, 1280, 800, 0xa8820d52},
      {"n5-break", 300, 640, 480, 0xc16be268},
      {"n7-low", 500, 1920, 1080, 0x396c61d2},
      // The camera high above the ground as a flight begins: the slices
      // nearest it, the ball's among them, lie below the picture.
      {"idle", 2, 1920, 1080, 0x74f75e62},
  };
  EnhancedRenderer Vectors(4), Plain(3, false);
  for (const Case& C : Cases) {
    const FlownFrame F(C.Flight, C.Frame);
    ASSERT_TRUE(F.Found) << C.Flight;
    EXPECT_EQ(CrcOf(F.Draw(Vectors, C.Width, C.Height)), C.Crc)
        << C.Flight << " " << C.Width << " x " << C.Height;
    EXPECT_EQ(CrcOf(F.Draw(Plain, C.Width, C.Height)), C.Crc)
        << C.Flight << " " << C.Width << " x " << C.Height << ", plain";
  }
}

// The figures of the palette picture before true colour, measured by
// flyover_picture_quality on the same frames: edge errors 11.41, 7.17 and
// 6.28 levels, sky jumps 0.67, 0.65 and 0.53, 142 to 158 colours.
// For the mean of the three: 8.29 before, 6.47 in true colour with every
// depth step, 7.06 (10.13, 5.72, 5.32) with the far steps thinned.
constexpr double EdgeErrorLimit = 7.3;
constexpr double SkyJumpsLimit = 0.05;
constexpr std::size_t ColourLimit = 1000;

TEST(EnhancedFrames, CloseToTheirFinerRenderingAtTheEdgesWithASmoothSkyInManyColours) {
  EnhancedRenderer R;
  double EdgeError = 0;
  const std::pair<const char*, U32> Frames[] = {{"idle", 120}, {"n1-chaos", 700}, {"n7-low", 500}};
  for (const auto& [Flight, Number] : Frames) {
    const FlownFrame F(Flight, Number);
    ASSERT_TRUE(F.Found) << Flight;
    const PictureQuality Q = QualityOf(F.Draw(R, 1920, 1080), F.Draw(R, 7680, 4320), 1920, 1080, 4);
    EXPECT_GT(Q.EdgePixels, 5000) << Flight;
    EXPECT_LT(Q.SkyJumps, SkyJumpsLimit) << Flight;
    EXPECT_GT(Q.ColourCount, ColourLimit) << Flight;
    EdgeError += Q.EdgeError / 3;
  }
  EXPECT_LT(EdgeError, EdgeErrorLimit);
}

}  // namespace
