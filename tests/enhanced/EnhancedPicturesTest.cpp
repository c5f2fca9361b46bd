// The enhanced picture as the picture a backend shows: each presented frame
// drawn again from its scene, whole after frames that passed while the
// exact picture was shown, at the size the host shows it at or its own,
// into its own pixels or those the host lends.
#include <gtest/gtest.h>

#include <functional>

#include "TestFlights.h"
#include "TestWorld.h"
#include "host/EnhancedPictures.h"
#include "host/common/PictureChoice.h"
#include "host/headless/HeadlessMachine.h"

namespace {

// A headless flight whose every presented frame is handed to Check once
// the backend has shown it.
class CheckingMachine : public HeadlessMachine {
 public:
  explicit CheckingMachine(const std::string& Text)
      : HeadlessMachine({}, {.Script = ParsedScript(Text)}) {}
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }
  void FramePresented(const PresentedFrame& Frame) override {
    if (Before) Before(Frame);
    HeadlessMachine::FramePresented(Frame);
    Check(Frame);
  }
  std::function<void(const PresentedFrame&)> Before, Check;
};

// The world is the same in every run: pictures to compare with are drawn
// over a program of its own.
std::vector<U32> Whole(const StartedProgram& S, const PresentedFrame& Frame, int W, int H) {
  EnhancedRenderer R(2);
  EnhancedFrame Picture;
  R.Render(SceneOf(Frame), S.P.World, S.P.Tables, S.Machine.Palette(), W, H, Picture);
  return Picture.Pixels;
}

// The colours of a picture, whatever its format.
std::vector<U32> PixelsOf(const Picture& Shown) {
  std::vector<U32> Colours(static_cast<std::size_t>(Shown.Width * Shown.Height));
  for (std::size_t K = 0; K < Colours.size(); ++K) Colours[K] = ArgbOf(Shown, K);
  return Colours;
}

// Pixels a host lends: Width x Height, Spare words past each row, and
// whether they still hold what was drawn into them.
struct LentPixels {
  LentPixels(int Width, int Height, int Spare)
      : Stride(Width + Spare),
        Rows(static_cast<std::size_t>(Stride * Height), 0x12345678u),
        Kept(std::make_shared<bool>(true)),
        Target{Rows.data(), Stride * 4, Width, Height, Kept} {}
  // The host drew over them, and lends them again.
  void DrawnOver() {
    *Kept = false;
    Kept = std::make_shared<bool>(true);
    Target.Kept = Kept;
  }
  // The picture in them, row after row.
  std::vector<U32> Picture() const {
    std::vector<U32> Colours;
    for (int Y = 0; Y < Target.Height; ++Y)
      Colours.insert(Colours.end(), Rows.begin() + Y * Stride,
                     Rows.begin() + Y * Stride + Target.Width);
    return Colours;
  }
  std::ptrdiff_t Stride;
  std::vector<U32> Rows;
  std::shared_ptr<bool> Kept;
  PictureTarget Target;
};

}  // namespace

TEST(EnhancedPictures, DrawnIntoLentPixelsAsIntoTheirOwn) {
  // The window narrowed at frame 3, so that from frame 4 on only its part
  // is drawn: the rest is what the pictures before left, wherever they
  // were drawn. Each frame is drawn as a host does it (into the pixels it
  // lends, which the outputs then read through Current, or into the
  // picture's own), and by a renderer of its own into a frame of its own.
  constexpr int W = 640, H = 400;
  StartedProgram World;
  CheckingMachine Machine("frames 3\nkey < < < < <\nframes 14\n");
  EnhancedPictures Pictures(Machine, 2, 0, 0);
  PictureChoice Choice(Machine);
  Choice.Choose(Pictures);
  EnhancedRenderer Reference(1);
  EnhancedFrame Expected;
  LentPixels Wide(W, H, 77), Other(W, H, 0), Small(W / 2, H / 2, 5);
  Machine.Check = [&](const PresentedFrame& Frame) {
    const U32 N = Frame.Number;
    Reference.Render(SceneOf(Frame), World.P.World, World.P.Tables, World.Machine.Palette(), W, H,
                     Expected);
    Choice.ShownAt(W, H);
    EXPECT_FALSE(Choice.DrawInto(Small.Target)) << "pixels of another size are not drawn into";
    if (N == 7 || N == 8) {
      // The picture's own, then the pixels lent again, which still hold
      // frame 6 (the outside of 7 and 8 being 6's again).
      EXPECT_TRUE(PixelsOf(Choice.Current()) == Expected.Pixels) << N;
      return;
    }
    if (N == 11) {
      // The host drew over the pixels after frame 10, which Current had
      // read out of them first: the others lent now get the picture before.
      Wide.DrawnOver();
    }
    if (N == 13) Other.DrawnOver();  // frame 12 lost: 13 is drawn whole
    LentPixels& Into = N >= 11 ? Other : Wide;
    ASSERT_TRUE(Choice.DrawInto(Into.Target)) << N;
    // Asked again, the frame is already there.
    EXPECT_TRUE(Choice.DrawInto(Into.Target));
    if (N == 13) {
      EXPECT_TRUE(Into.Picture() == Whole(World, Frame, W, H));
      EXPECT_FALSE(Into.Picture() == Expected.Pixels);
      Expected.LastHalfWidth = -1;
      Reference.Render(SceneOf(Frame), World.P.World, World.P.Tables, World.Machine.Palette(), W, H,
                       Expected);
    }
    EXPECT_TRUE(Into.Picture() == Expected.Pixels) << "frame " << N;
    for (int Y = 0; Y < H && Into.Stride > W; ++Y)
      ASSERT_EQ(Into.Rows[static_cast<std::size_t>(Y * Into.Stride + W)], 0x12345678u)
          << "past row " << Y;
    if (N == 5 || N == 10) {
      EXPECT_TRUE(PixelsOf(Choice.Current()) == Expected.Pixels) << "read out, frame " << N;
    }
  };
  EXPECT_EQ(FlyEnhanced(Machine, Pictures), 0);
}

TEST(EnhancedPictures, FramesMissedWhileTheExactPictureWasShownAreDrawnWhole) {
  // The window narrowed at frame 3; the exact picture shown for frames 10
  // to 14. Outside the window the enhanced picture keeps frame 9's part
  // until frame 15, which is drawn whole, as frame 16 then keeps it.
  constexpr U32 Off = 10, On = 15;
  constexpr int W = 640, H = 400;
  StartedProgram World;
  CheckingMachine Machine("frames 3\nkey < < < < <\nframes 17\n");
  EnhancedPictures Pictures(Machine, 2, W, H);
  PictureChoice Choice(Machine);
  Choice.Choose(Pictures);
  EnhancedRenderer Reference(1);
  EnhancedFrame Expected;
  int Checked = 0;
  Machine.Before = [&](const PresentedFrame& Frame) {
    if (Frame.Number == Off || Frame.Number == On) {
      EXPECT_TRUE(Choice.Switch());
    }
  };
  Machine.Check = [&](const PresentedFrame& Frame) {
    const Picture Shown = Choice.Current();
    if (Frame.Number >= Off && Frame.Number < On) {
      EXPECT_TRUE(Choice.ShowsExact());
      EXPECT_EQ(Shown.Format, PixelFormat::Indexed);
      EXPECT_TRUE(std::equal(Shown.Pixels, Shown.Pixels + ScreenBytes, Frame.VideoMemory));
      return;
    }
    if (Frame.Number == On) {
      EXPECT_LT(Frame.HalfWidth, 160);
      Expected = {};
    }
    Reference.Render(SceneOf(Frame), World.P.World, World.P.Tables, World.Machine.Palette(), W, H,
                     Expected);
    ASSERT_EQ(Shown.Format, PixelFormat::Argb);
    ASSERT_EQ(Shown.Width, W);
    ASSERT_EQ(Shown.Height, H);
    EXPECT_TRUE(PixelsOf(Shown) == Expected.Pixels) << "frame " << Frame.Number;
    ++Checked;
  };
  EXPECT_EQ(FlyEnhanced(Machine, Pictures), 0);
  EXPECT_EQ(Checked, 20 - 5);
}

TEST(EnhancedPictures, DrawnAtTheSizeShownOrAtTheirOwn) {
  StartedProgram World;
  for (const bool Follows : {true, false}) {
    CheckingMachine Machine("frames 4\n");
    EnhancedPictures Pictures(Machine, 2, Follows ? 0 : 500, Follows ? 0 : 300);
    PictureChoice Choice(Machine);
    Choice.Choose(Pictures);
    // The host shows frame 2 at 800 x 600, then frame 4 at 720 x 405 after
    // it was shown: the same frame drawn again at the new size.
    Machine.Before = [&](const PresentedFrame& Frame) {
      if (Frame.Number == 2) Choice.ShownAt(800, 600);
    };
    Machine.Check = [&](const PresentedFrame& Frame) {
      if (Frame.Number == 4) {
        Choice.ShownAt(720, 405);
        const Picture Again = Choice.Current();
        const int W = Follows ? 720 : 500, H = Follows ? 405 : 300;
        EXPECT_EQ(Again.Width, W);
        EXPECT_EQ(Again.Height, H);
        EXPECT_TRUE(PixelsOf(Again) == Whole(World, Frame, W, H)) << Follows;
      } else if (Frame.Number == 2) {
        const Picture Now = Choice.Current();
        const int W = Follows ? 800 : 500, H = Follows ? 600 : 300;
        EXPECT_EQ(Now.Width, W);
        EXPECT_EQ(Now.Height, H);
        EXPECT_TRUE(PixelsOf(Now) == Whole(World, Frame, W, H)) << Follows;
      }
    };
    EXPECT_EQ(FlyEnhanced(Machine, Pictures), 0);
  }
}

TEST(EnhancedPictures, BetweenTwoFramesTheBlendOfTheirScenes) {
  // Turning and flying: after each frame the pictures a quarter and three
  // quarters of the way from the frame before; the next frame is shown as
  // itself until the host asks for pictures between again.
  constexpr int W = 480, H = 300;
  StartedProgram World;
  CheckingMachine Machine("key right right\nframes 6\n");
  EnhancedPictures Pictures(Machine, 2, W, H);
  PictureChoice Choice(Machine);
  Choice.Choose(Pictures);
  SceneState Before{};
  int Checked = 0;
  Machine.Check = [&](const PresentedFrame& Frame) {
    const SceneState Scene = SceneOf(Frame);
    EXPECT_TRUE(PixelsOf(Choice.Current()) == Whole(World, Frame, W, H)) << Frame.Number;
    if (Frame.Number > 1) {
      for (U32 Weight : {BlendOne / 4, 3 * BlendOne / 4}) {
        Choice.ShownBetween(Weight);
        EnhancedRenderer R(1);
        EnhancedFrame Expected;
        R.Render(BlendScenes(Before, Scene, Weight), World.P.World, World.P.Tables,
                 World.Machine.Palette(), W, H, Expected);
        EXPECT_TRUE(PixelsOf(Choice.Current()) == Expected.Pixels) << Frame.Number;
        EXPECT_FALSE(PixelsOf(Choice.Current()) == Whole(World, Frame, W, H))
            << Frame.Number << ": a turning flight's picture between moves";
        ++Checked;
      }
    }
    Before = Scene;
  };
  EXPECT_EQ(FlyEnhanced(Machine, Pictures), 0);
  EXPECT_EQ(Checked, 2 * 5);
}
