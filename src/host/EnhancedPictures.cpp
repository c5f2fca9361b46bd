#include "host/EnhancedPictures.h"

#include <algorithm>

#include "host/Fly.h"
#include "shell/Startup.h"

EnhancedPictures::EnhancedPictures(const BasicMachine& Machine, int Threads, int Width, int Height)
    : Machine(Machine),
      Threads(Threads),
      FollowsHost(Width == 0),
      // Before the host says, the smallest 4:3 picture.
      Width(FollowsHost ? EnhancedMinWidth : Width),
      Height(FollowsHost ? EnhancedMinWidth * 3 / 4 : Height) {}

void EnhancedPictures::Prepare() {
  if (!Renderer) Renderer = std::make_unique<EnhancedRenderer>(Threads);
  if (!FollowsHost)
    Frame.Pixels.reserve(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
}

void EnhancedPictures::Presented(const PresentedFrame& Presented) {
  Before = SceneNumber == 0 ? SceneOf(Presented) : Scene;
  Scene = SceneOf(Presented);
  SceneNumber = Presented.Number;
  Weight = BlendOne;
}

void EnhancedPictures::ShownBetween(U32 Between) { Weight = std::min(Between, BlendOne); }

void EnhancedPictures::ShownAt(int ShownWidth, int ShownHeight) {
  if (!FollowsHost) return;
  Width = ShownWidth;
  Height = ShownHeight;
}

Picture EnhancedPictures::Current() {
  const int W = std::clamp(Width, EnhancedMinWidth, EnhancedMaxWidth);
  const int H = std::clamp(Height, EnhancedMinHeight, EnhancedMaxHeight);
  const PaletteTable& Palette = Machine.Palette();
  if (SceneNumber == 0) {
    // Before the first frame the screen is cleared to colour 0.
    if (Frame.Width != W || Frame.Height != H) {
      const U8 Cleared = 0;
      Frame.Width = W;
      Frame.Height = H;
      Frame.Pixels.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H),
                          ArgbOf({1, 1, &Cleared, &Palette}, 0));
    }
  } else if (DrawnNumber != SceneNumber || DrawnWeight != Weight || Frame.Width != W ||
             Frame.Height != H) {
    if (!Renderer) Renderer = std::make_unique<EnhancedRenderer>(Threads);
    // Frames passed undrawn while the exact picture was shown: what they
    // would have left outside the refreshed window is not there to keep.
    if (DrawnNumber + 1 != SceneNumber && DrawnNumber != SceneNumber) Frame.LastHalfWidth = -1;
    const std::int64_t Began = Needed ? Clock.Now() : 0;
    Renderer->Render(BlendScenes(Before, Scene, Weight), Flown->World, Flown->Tables, Palette, W, H,
                     Frame);
    if (Needed) Renderer->UseThreads(Needed->Drawn(Clock.Now() - Began));
    DrawnNumber = SceneNumber;
    DrawnWeight = Weight;
  }
  return {Frame.Width, Frame.Height, nullptr, &Palette, PixelFormat::Argb, Frame.Pixels.data()};
}

int FlyEnhanced(BasicMachine& Machine, EnhancedPictures& Enhanced, const WorldChoice& World) {
  Machine.AddFrameObserver(Enhanced);
  Program P(Machine, World);
  Enhanced.Attach(P);
  const int ExitCode = Machine.Finish(RunCaught(P));
  Machine.EndOutputLine();
  return ExitCode;
}
