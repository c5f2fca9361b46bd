#include "host/web/WebMachine.h"

#include <array>
#include <new>

#include "host/capture/TraceLine.h"
#include "host/web/Page.h"
#include "host/web/PictureBudget.h"
#include "host/web/WebKeys.h"

namespace {

// An unpaced run still hands the browser control this often, in
// milliseconds, so that the page stays alive: about twice a display
// refresh, so that the browser shows every refresh (at 16, about the
// refresh's own period, it missed one in seven; at 4 the turns cost
// pictures).
constexpr double YieldInterval = 8;
// The enhanced picture's budget at first (a 4K screen's pixels), and the
// smallest it falls to before the exact picture is shown instead.
constexpr long long FirstPixels = 3840LL * 2160;
constexpr long long LeastPixels = 640LL * 400;
constexpr int LongestKeyName = 32;
// The buttons of the Gamepad API's standard layout.
constexpr int StandardButtons = 17;

}  // namespace

WebMachine::WebMachine(const MachineOptions& Machine, const WebOptions& Options)
    : BasicMachine(Machine), Page(Options), MostPixels(FirstPixels) {
  PageOfferFps(Machine.Fps);
  LastYield = PageNow();
}

void WebMachine::SetVideoMode(U8 Mode) {
  BasicMachine::SetVideoMode(Mode);
  PageShowGraphics(Mode == GraphicsMode);
  if (Mode == GraphicsMode) Show();
}

void WebMachine::ShowFrame(const PresentedFrame& Frame) {
  if (Page.Trace) PageWriteTrace(TraceLine(Frame).c_str());
  Fresh = true;
  ShownNumber = Frame.Number;
  ShownHeading = Frame.Heading;
  const int Fps = Page.Trace ? 0 : PageFps();
  if (Fps > 0) {
    ShowAtRefreshes(Fps);
    // A tick passed undrawn: the next was due at the same refresh.
    if (Fresh) PageFrameShown(ShownNumber, ShownHeading);
    return;
  }
  Schedule.reset();
  Show();
  PageFrameShown(Frame.Number, Frame.Heading);
  if (PageNow() - LastYield >= YieldInterval) {
    PageYield();
    LastYield = PageNow();
  }
}

int WebMachine::WriteStandardOutput(const char* Text, std::size_t Length) {
  PageWriteText(Text, static_cast<int>(Length), 0);
  // Lets the page show each progress dot as it comes.
  PageYield();
  LastYield = PageNow();
  return 0;
}

void WebMachine::WriteStandardError(const char* Text, std::size_t Length) {
  PageWriteText(Text, static_cast<int>(Length), 1);
}

int WebMachine::Close(int ExitCode) {
  PageFinished(ExitCode);
  return ExitCode;
}

void WebMachine::WaitForKeystroke() {
  AwaitAnimationFrame();
  PollInput();
}

void WebMachine::PollInput() {
  if (Page.Trace) return;
  TakeKeys();
  if (Latch.Paused()) {
    // Paused: the page goes on, the program waits for the key that ends it.
    PageShowPaused(1);
    while (Latch.Paused()) {
      AwaitAnimationFrame();
      TakeKeys();
    }
    PageShowPaused(0);
    // A control held through the pause is pressed anew, not a burst of the
    // repeats that fell due meanwhile.
    Pad.Release();
  }
  double DX = 0;
  double DY = 0;
  PageTakeMouseMotion(&DX, &DY);
  AddPointerMotion(DX, DY);
}

void WebMachine::TakeKeys() {
  char Name[LongestKeyName];
  int Repeat = 0;
  for (int Length; (Length = PageNextKey(Name, LongestKeyName, &Repeat)) >= 0;) {
    const std::string_view Key(Name, static_cast<std::size_t>(Length));
    if (WebPress(Latch, Key, Repeat != 0) == PressFate::Deliver)
      if (auto Stroke = WebKeystroke(Key)) Keys().Put(*Stroke);
  }
}

void WebMachine::SampleGamepad() {
  if (Page.Trace) return;
  std::array<double, PadAxisCount> Axes{};
  std::array<bool, StandardButtons> Pressed{};
  if (!PageGamepad(Axes.data(), PadAxisCount, Pressed.data(), StandardButtons)) {
    Pad.Release();
    return;
  }
  // The gamepad once a frame: its mickeys are a frame's motion.
  const auto Now = static_cast<U32>(static_cast<unsigned long long>(PageNow()));
  const PadMotion Motion = Pad.Sample(
      StandardGamepadState(Axes.data(), PadAxisCount, Pressed.data(), StandardButtons, Now),
      Keys());
  AddMouseMotion(Motion.DX, Motion.DY);
}

void WebMachine::Show() {
  Fresh = false;
  if (!Choice.ShowsExact()) {
    int Width = 0, Height = 0;
    PageShownSize(&Width, &Height);
    const auto [W, H] = WithinPixels(Width, Height, MostPixels);
    Choice.ShownAt(W, H);
  }
  // A picture the module's memory cannot hold is drawn smaller, and at the
  // smallest the exact picture is shown instead: the page says so and flies on.
  try {
    Draw();
  } catch (const std::bad_alloc&) {
    const Picture Failed = Choice.Current();
    Rgba = {};
    const long long Pixels = static_cast<long long>(Failed.Width) * Failed.Height;
    if (const auto Smaller = SmallerBudget(Pixels, LeastPixels)) {
      MostPixels = *Smaller;
      PageNotice("The enhanced picture is drawn smaller: the page ran out of memory for it.");
    } else {
      Choice.Switch();
      PageNotice("The page ran out of memory for the enhanced picture: it shows the exact one.");
    }
    Show();
  }
}

void WebMachine::Draw() {
  const Picture Shown = Choice.Current();
  const PaletteTable& Colours = *Shown.Palette;
  const std::size_t Count =
      static_cast<std::size_t>(Shown.Width) * static_cast<std::size_t>(Shown.Height);
  // The canvas's four bytes a pixel, red first, are a word 0xAABBGGRR in the
  // module's little-endian memory: a word a pixel, which the compiler turns
  // into vector steps where the build has them.
  Rgba.resize(Count);
  U32* Out = Rgba.data();
  if (Shown.Format == PixelFormat::Argb) {
    for (std::size_t P = 0; P < Count; ++P) {
      const U32 Colour = Shown.Colours[P];
      Out[P] =
          0xFF000000u | (Colour & 0xFF00u) | ((Colour >> 16) & 0xFFu) | ((Colour & 0xFFu) << 16);
    }
  } else {
    // The palette as those words once.
    std::array<U32, 256> Words{};
    for (std::size_t Index = 0; Index < Words.size(); ++Index)
      Words[Index] = 0xFF000000u | U32{WidenComponent(Colours[Index * 3])} |
                     U32{WidenComponent(Colours[Index * 3 + 1])} << 8 |
                     U32{WidenComponent(Colours[Index * 3 + 2])} << 16;
    for (std::size_t P = 0; P < Count; ++P) Out[P] = Words[Shown.Pixels[P]];
  }
  PageDraw(reinterpret_cast<const U8*>(Out), Shown.Width, Shown.Height);
}

void WebMachine::AwaitAnimationFrame() {
  LastRefresh = PageAwaitAnimationFrame();
  LastYield = PageNow();
  Refreshed = false;
}

I64 WebMachine::Clock() const { return static_cast<I64>(LastRefresh * 1e6) + Ahead; }

void WebMachine::ShowAtRefreshes(int Fps) {
  // The ticks' clock is the display's: each refresh runs the ticks due by
  // it, undrawn, and then shows one picture, so that none is drawn that the
  // display does not show. Between ticks the picture is blended at the
  // refresh's time; else it is the tick nearest the refresh, the clock read
  // half a tick ahead.
  Between = Page.Smooth && !Choice.ShowsExact();
  Ahead = Between ? 0 : 500'000'000 / Fps;
  if (!Schedule || Fps != ScheduledFps) {
    if (LastRefresh == 0) AwaitAnimationFrame();
    Schedule.emplace(Fps, Clock());
    Schedule->Next(Clock(), Clock(), true);  // this frame's tick, due at once
    ScheduledFps = Fps;
  }
  DrawUntilTick(*Schedule, *this);
}

// The refresh a picture is drawn for: the one the page is at until it has
// shown one, then the next. A hidden page has no refreshes: it waits.
SmoothHost::Moment WebMachine::Look() {
  if (Refreshed) AwaitAnimationFrame();
  return {Clock(), Clock(), true};
}

void WebMachine::DrawBetween(U32 Weight) {
  Refreshed = true;
  const bool First = Fresh;
  if (Between) {
    Choice.ShownBetween(Weight);
    Show();
  } else if (Fresh) {
    Show();
  }
  if (First) PageFrameShown(ShownNumber, ShownHeading);
}
