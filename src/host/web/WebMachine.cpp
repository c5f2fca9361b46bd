#include "host/web/WebMachine.h"

#include "host/capture/TraceLine.h"
#include "host/web/Page.h"
#include "host/web/WebKeys.h"

namespace {

// An unpaced run still hands the browser control this often, in
// milliseconds, so that the page stays alive.
constexpr double YieldInterval = 16;
// A paced run this far behind its schedule starts the schedule anew rather
// than racing to catch up.
constexpr double MostLate = 100;
constexpr int LongestKeyName = 32;
// The buttons of the Gamepad API's standard layout.
constexpr int StandardButtons = 17;

}  // namespace

WebMachine::WebMachine(const MachineOptions& Machine, const WebOptions& Options)
    : BasicMachine(Machine), Settings(Options) {
  PageOfferFps(Machine.Fps);
  LastYield = PageNow();
}

void WebMachine::SetVideoMode(U8 Mode) {
  BasicMachine::SetVideoMode(Mode);
  PageShowGraphics(Mode == GraphicsMode);
  if (Mode == GraphicsMode) Show();
}

void WebMachine::ShowFrame(const PresentedFrame& Frame) {
  if (Settings.Trace) PageWriteTrace(TraceLine(Frame).c_str());
  const int Fps = Settings.Trace ? 0 : PageFps();
  if (Settings.Smooth && Fps > 0 && !Choice.ShowsExact()) {
    PageFrameShown(Frame.Number, Frame.Heading);
    ShowUntilTick(Fps);
  } else {
    Schedule.reset();
    Show();
    PageFrameShown(Frame.Number, Frame.Heading);
    Pace();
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
  if (Settings.Trace) return;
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
  if (Settings.Trace) return;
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
  if (!Choice.ShowsExact()) {
    int Width = 0, Height = 0;
    PageShownSize(&Width, &Height);
    Choice.ShownAt(Width, Height);
  }
  const Picture Shown = Choice.Current();
  const PaletteTable& Colours = *Shown.Palette;
  const std::size_t Count =
      static_cast<std::size_t>(Shown.Width) * static_cast<std::size_t>(Shown.Height);
  Rgba.resize(Count * 4);
  for (std::size_t P = 0; P < Count; ++P) {
    const std::size_t Entry = std::size_t{Shown.Pixels[P]} * 3;
    Rgba[P * 4] = WidenComponent(Colours[Entry]);
    Rgba[P * 4 + 1] = WidenComponent(Colours[Entry + 1]);
    Rgba[P * 4 + 2] = WidenComponent(Colours[Entry + 2]);
    Rgba[P * 4 + 3] = 255;
  }
  PageDraw(Rgba.data(), Shown.Width, Shown.Height);
}

void WebMachine::AwaitAnimationFrame() {
  LastRefresh = PageAwaitAnimationFrame();
  LastYield = PageNow();
}

void WebMachine::ShowUntilTick(int Fps) {
  const auto Nanoseconds = static_cast<I64>(LastRefresh * 1e6);
  if (!Schedule || Fps != ScheduledFps) {
    Schedule.emplace(Fps, Nanoseconds);
    Schedule->Next(Nanoseconds, Nanoseconds, true);  // this frame's tick, due at once
    ScheduledFps = Fps;
  }
  DrawUntilTick(*Schedule, *this);
}

// A picture at each display refresh, asked for as it comes. A hidden page
// has no refreshes: it waits.
SmoothHost::Moment WebMachine::Look() {
  AwaitAnimationFrame();
  const auto Refresh = static_cast<I64>(LastRefresh * 1e6);
  return {Refresh, Refresh, true};
}

void WebMachine::DrawBetween(U32 Weight) {
  Choice.ShownBetween(Weight);
  Show();
}

void WebMachine::Pace() {
  const int Fps = Settings.Trace ? 0 : PageFps();
  if (Fps <= 0) {
    PacedFps = Fps;
    if (PageNow() - LastYield >= YieldInterval) {
      PageYield();
      LastYield = PageNow();
    }
    return;
  }
  ++FramesPaced;
  for (;;) {
    const double Due = PaceStart + FramesPaced * 1000.0 / Fps;
    if (Fps != PacedFps || Due < LastRefresh - MostLate) {
      AwaitAnimationFrame();
      PacedFps = Fps;
      PaceStart = LastRefresh;
      FramesPaced = 0;
      return;
    }
    if (Due <= LastRefresh) return;
    AwaitAnimationFrame();
  }
}
