#include "host/EnhancedPictures.h"

#include <algorithm>
#include <type_traits>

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
  // Before takes the old scene ahead of its overwriting. The first frame has no predecessor, so it
  // is blended with itself.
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

namespace {

// Row Y of a picture's rows Pitch bytes apart from Pixels.
template <class Pixel>
Pixel* RowOf(Pixel* Pixels, std::ptrdiff_t Pitch, int Y) {
  using Byte = std::conditional_t<std::is_const_v<Pixel>, const unsigned char, unsigned char>;
  return reinterpret_cast<Pixel*>(reinterpret_cast<Byte*>(Pixels) + Pitch * Y);
}

}  // namespace

bool EnhancedPictures::Drawn(int W, int H) const {
  return Frame.Width == W && Frame.Height == H &&
         (SceneNumber == 0 || (DrawnNumber == SceneNumber && DrawnWeight == Weight));
}

void EnhancedPictures::Draw(int W, int H, PictureView Into) {
  const PaletteTable& Palette = Machine.Palette();
  if (SceneNumber == 0) {
    // Before the first frame the screen is cleared to colour 0.
    const U8 Cleared = 0;
    Frame.Width = W;
    Frame.Height = H;
    for (int Y = 0; Y < H; ++Y) {
      U32* Row = RowOf(Into.Pixels, Into.Pitch, Y);
      std::fill(Row, Row + W, ArgbOf({1, 1, &Cleared, &Palette}, 0));
    }
    return;
  }
  if (!Renderer) Renderer = std::make_unique<EnhancedRenderer>(Threads);
  // Frames passed undrawn while the exact picture was shown: what they
  // would have left outside the refreshed window is not there to keep.
  if (DrawnNumber + 1 != SceneNumber && DrawnNumber != SceneNumber) Frame.LastHalfWidth = -1;
  const std::int64_t Began = Needed ? Clock.Now() : 0;
  Renderer->Render(BlendScenes(Before, Scene, Weight), Flown->World, Flown->Tables, Palette, W, H,
                   Frame, Into);
  if (Needed) Renderer->UseThreads(Needed->Drawn(Clock.Now() - Began));
  DrawnNumber = SceneNumber;
  DrawnWeight = Weight;
}

bool EnhancedPictures::Holds(const PictureTarget& Target) const {
  return InTarget && Target.Kept == Lent.Kept && Target.Pixels == Lent.Pixels &&
         Target.Pitch == Lent.Pitch && Lent.Kept && *Lent.Kept;
}

Picture EnhancedPictures::Current() {
  const int W = std::clamp(Width, EnhancedMinWidth, EnhancedMaxWidth);
  const int H = std::clamp(Height, EnhancedMinHeight, EnhancedMaxHeight);
  if (!InFrame) {
    if (Holds(Lent)) {
      // The last picture read out of the window, for the outputs that keep it.
      Frame.Pixels.resize(static_cast<std::size_t>(Lent.Width) *
                          static_cast<std::size_t>(Lent.Height));
      for (int Y = 0; Y < Lent.Height; ++Y) {
        const U32* Row = RowOf(static_cast<const U32*>(Lent.Pixels), Lent.Pitch, Y);
        std::copy(Row, Row + Lent.Width, RowOf(Frame.Pixels.data(), Lent.Width * 4, Y));
      }
    } else {
      // The host has drawn over it since: drawn again, whole.
      Frame.Width = 0;
    }
    InFrame = true;
  }
  if (!Drawn(W, H)) {
    Frame.Pixels.resize(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    Draw(W, H, {Frame.Pixels.data(), static_cast<std::ptrdiff_t>(W) * 4});
    InTarget = false;
  }
  return {Frame.Width,        Frame.Height,      nullptr,
          &Machine.Palette(), PixelFormat::Argb, Frame.Pixels.data()};
}

bool EnhancedPictures::DrawInto(const PictureTarget& Target) {
  const int W = std::clamp(Width, EnhancedMinWidth, EnhancedMaxWidth);
  const int H = std::clamp(Height, EnhancedMinHeight, EnhancedMaxHeight);
  if (Target.Width != W || Target.Height != H) return false;
  const bool Kept = Holds(Target);
  if (Kept && Drawn(W, H)) return true;
  if (!Kept) {
    // Only the window of the picture may be drawn: the rest of the last
    // picture is to be there first.
    if (InFrame && Frame.Width == W && Frame.Height == H) {
      for (int Y = 0; Y < H; ++Y) {
        const U32* Row = RowOf(static_cast<const U32*>(Frame.Pixels.data()), W * 4, Y);
        std::copy(Row, Row + W, RowOf(Target.Pixels, Target.Pitch, Y));
      }
    } else {
      // Not at hand (the host has drawn over it, or it is of another
      // size): drawn again, whole.
      Frame.Width = 0;
    }
  }
  if (!Drawn(W, H)) Draw(W, H, {Target.Pixels, Target.Pitch, true});
  Lent = Target;
  InTarget = true;
  InFrame = false;
  return true;
}

int FlyEnhanced(BasicMachine& Machine, EnhancedPictures& Enhanced, const WorldChoice& World) {
  Machine.AddFrameObserver(Enhanced);
  Program P(Machine, World);
  Enhanced.Attach(P);
  const int ExitCode = Machine.Finish(RunCaught(P));
  Machine.EndOutputLine();
  return ExitCode;
}
