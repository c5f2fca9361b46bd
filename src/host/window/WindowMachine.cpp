#include "host/window/WindowMachine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/capture/FilmRecorder.h"
#include "host/common/ExitCodes.h"
#include "host/window/DesktopEntry.h"
#include "host/window/DisplayLoss.h"
#include "host/window/KeyMap.h"
#include "host/window/WholeScale.h"
#include "host/window/WindowPause.h"
#include "platform/Signals.h"

namespace {

// An environment variable that is set and not empty.
bool Given(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value && *Value;
}

// What was tried when no display could be opened, in the program's words.
std::string NoDisplayTried() {
  if (std::getenv("SDL_VIDEODRIVER")) return SDL_GetError();
  const char* X = std::getenv("DISPLAY");
  std::string Tried = X && *X ? "the X display $DISPLAY ('" + std::string(X) + "') cannot be opened"
                              : "$DISPLAY is not set";
#ifdef __linux__
  if (Given("WAYLAND_DISPLAY") && Given("XDG_RUNTIME_DIR"))
    Tried += ", nor the Wayland display $WAYLAND_DISPLAY ('" +
             std::string(std::getenv("WAYLAND_DISPLAY")) + "')";
  Tried += ", and no console display was free";
#endif
  return Tried;
}

constexpr int AspectHeight = 240;  // 320 x 200 pixels 1.2 times taller than wide
constexpr int ShotRows = 1200;     // about as high as F12 makes the exact picture

}  // namespace

std::unique_ptr<WindowMachine> WindowMachine::Open(const MachineOptions& Machine,
                                                   const WindowOptions& Options,
                                                   std::string& Error) {
  std::unique_ptr<WindowMachine> Result(new WindowMachine(Machine, Options));
  if (!Result->Create(Error)) {
    // A screensaver's window that is not there is no reason to fly headless.
    Error = Options.ExistingWindow
                ? "cannot draw into the screensaver's window: " + Error
                : "no display for the window: " + Error + " (try --headless, see --help)";
    return nullptr;
  }
  return Result;
}

WindowMachine::WindowMachine(const MachineOptions& Machine, const WindowOptions& Options)
    : BasicMachine(Machine),
      Chosen(Options),
      MouseInstalled(Machine.MouseInstalled),
      Frames(Machine.Fps) {}

WindowMachine::~WindowMachine() {
  Pad.Close();
  Destroy();
  SDL_Quit();
}

bool WindowMachine::Create(std::string& Error) {
  // Interrupts from outside stay ours: they close the display and end with 255.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // One mickey per pixel the pointer moved, whatever the window's size.
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
#ifdef __linux__
  // Only drivers that reach a screen: SDL would otherwise fall back to one
  // that draws nowhere, and a Wayland client without a compositor prints
  // lines of its own.
  if (!std::getenv("SDL_VIDEODRIVER"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, Given("WAYLAND_DISPLAY") && Given("XDG_RUNTIME_DIR")
                                          ? "x11,wayland,kmsdrm"
                                          : "x11,kmsdrm");
#endif
  NameWindowClass();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    Error = NoDisplayTried();
    return false;
  }
  Pad.Start();
  // The window exists from the start, hidden, so that a display that cannot
  // show it is found before the program writes anything.
  const int Height = Chosen.SquarePixels ? ScreenHeight : AspectHeight;
  Window = Chosen.ExistingWindow ? OpenExisting() : OpenFitted(Height);
  if (!Window) {
    Error = SDL_GetError();
    return false;
  }
  Screen = Presenter::Open(Window,
                           {.SquarePixels = Chosen.SquarePixels,
                            .IntegerScale = Chosen.IntegerScale,
                            .Vsync = Chosen.Vsync},
                           Error);
  if (!Screen) return false;
  WatchDisplay(Window, [this](const std::string& What) { DisplayLost(What); });
  return true;
}

void WindowMachine::DisplayLost(const std::string& What) {
  // Called from inside the X library: the outputs are finished as at any
  // end of the run, but the display is not touched again.
  const std::string Line = "flyover: " + What + "\n";
  WriteStandardError(Line.c_str(), Line.size());
  const int Code = FinishObservers(DisplayLostExitCode);
  EndOutputLine();
  std::_Exit(Code);
}

void WindowMachine::Destroy() {
  Capture(false);
  Screen.reset();
  if (Window) SDL_DestroyWindow(Window);
  Window = nullptr;
  Visible = false;
}

int WindowMachine::WriteStandardOutput(const char* Text, std::size_t Length) {
  return Chosen.ExistingWindow ? 0 : BasicMachine::WriteStandardOutput(Text, Length);
}

void WindowMachine::SetVideoMode(U8 Mode) {
  BasicMachine::SetVideoMode(Mode);
  if (Mode != GraphicsMode) {
    Destroy();
    return;
  }
  if (!Window) return;
  if (!Chosen.ExistingWindow) {
    SDL_ShowWindow(Window);
    if (Chosen.Fullscreen) EnterFullscreen();
    ShowTitle();
  }
  Visible = true;
  SDL_StartTextInput();
  if (AutopilotFlying()) {
    Say("autopilot flying: a key or the mouse takes over");
  } else if (Chosen.HintKeys && !Changed.KeysHinted) {
    Say("F11 fullscreen, F8 enhanced, F12 screenshot, Pause, Esc leaves");
    Changed.KeysHinted = true;
  }
  Piloted = AutopilotFlying();
  Show();
  Frames.Start();
  Refresh = RefreshGate(Screen->Vsync() ? RefreshRateOf(Window) : 0, Options().Fps);
}

void WindowMachine::StartFrame(U32) {
  // The timing view counts the program's time for a tick from here.
  if (Timing) TickBegan = Frames.Clock().Now();
  // The last frame's steering handed the flight back, or kept it.
  if (Piloted && !AutopilotFlying()) Say("the autopilot handed the flight back");
  Piloted = AutopilotFlying();
  PollInput();
}

void WindowMachine::ShowFrame(const PresentedFrame&) {
  if (Chosen.Smooth && !Choice.ShowsExact())
    ShowUntilTick();
  else
    ShowTick();
}

void WindowMachine::SampleGamepad() {
  // The gamepad once a frame: its mickeys are a frame's motion.
  const PadMotion Motion = Pad.Sample(SDL_GetTicks(), Keys());
  AddMouseMotion(Motion.DX, Motion.DY);
}

int WindowMachine::Close(int ExitCode) {
  Destroy();
  // A screensaver is ended by SIGTERM as a matter of course.
  if (Chosen.ExistingWindow && ExitCode == InterruptExitCode) ExitCode = 0;
  return ExitCode;
}

void WindowMachine::PollInput() {
  SDL_Event Event;
  while (SDL_PollEvent(&Event)) Handle(Event);
  if (Foreign && Foreign->Touched()) End(0);
  if (!Latch.Paused()) return;
  ShowSkipped();
  // Paused: only the window goes on (and an interrupt or closing it ends
  // the run) until the key that releases the pause.
  while (Latch.Paused()) {
    if (InterruptRequested()) ExitProcess(InterruptExitCode);
    if (SDL_WaitEventTimeout(&Event, 100)) Handle(Event);
    ShowExpired();
  }
  // A control held through the pause is pressed anew, not a burst of the
  // repeats that fell due meanwhile.
  Pad.Release();
  // The timing view counts from the end of the pause.
  if (Timing) {
    TickBegan = Frames.Clock().Now();
    Timing->Restart(TickBegan);
  }
}

void WindowMachine::WaitForKeystroke() {
  ShowSkipped();
  SDL_Event Event;
  if (SDL_WaitEventTimeout(&Event, 50)) Handle(Event);
  if (Foreign && Foreign->Touched()) End(0);
  ShowExpired();
}

void WindowMachine::End(int Code) {
  Destroy();
  ExitProcess(Code);
}

void WindowMachine::Handle(const SDL_Event& Event) {
  if (Chosen.ExistingWindow && HandleExisting(Event)) return;
  switch (Event.type) {
    case SDL_QUIT: End(0);
    case SDL_WINDOWEVENT:
      if (Event.window.event == SDL_WINDOWEVENT_RESIZED)
        NoteResize(Event.window.data1, Event.window.data2);
      if (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Capture(false);
      // The picture is drawn again whenever the window may have lost it,
      // also while the program waits for a keystroke.
      else if (Event.window.event == SDL_WINDOWEVENT_EXPOSED ||
               Event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        Show();
      if (Chosen.PauseUnfocused && (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                    Event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) {
        Latch.SetUnfocused(Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
        ShowTitle();
      }
      break;
    case SDL_KEYDOWN: {
      TextFollows = false;
      // A window key held down acts once, not at the typematic rate.
      const bool Repeat = Event.key.repeat != 0;
      switch (WindowCommandFor(Event.key.keysym)) {
        case WindowCommand::ToggleFullscreen:
          if (!Repeat) ToggleFullscreen();
          return;
        case WindowCommand::Screenshot:
        case WindowCommand::ScreenshotDrawn:
          if (!Repeat && Screenshots)
            Say(Screenshot(WindowCommandFor(Event.key.keysym) == WindowCommand::Screenshot));
          return;
        case WindowCommand::ToggleRecording:
          if (!Repeat && Screenshots)
            Say(Screenshots->ToggleRecording(Chosen.ScreenshotDirectory, RecordedFilm(), *this));
          return;
        case WindowCommand::ReleaseMouse: Capture(false); return;
        case WindowCommand::SwitchPictures:
          if (!Repeat) SwitchShownPictures();
          return;
        case WindowCommand::ToggleTiming:
          if (!Repeat) ToggleTiming();
          return;
        case WindowCommand::ToggleSquarePixels:
        case WindowCommand::ToggleIntegerScale:
        case WindowCommand::ToggleWidescreen:
        case WindowCommand::ToggleSmooth:
          if (!Repeat) Toggle(WindowCommandFor(Event.key.keysym));
          return;
        case WindowCommand::None: break;
      }
      // Pause and the key that releases it never reach the PC, nor does
      // the text that key types.
      const bool WasPaused = Latch.Paused();
      const PressFate Fate = Latch.Press(HostKeyOf(Event.key.keysym.scancode),
                                         (Event.key.keysym.mod & KMOD_CTRL) != 0, Repeat);
      if (Latch.Paused() != WasPaused) {
        ShowTitle();
        // The picture may stand still: the pause's line comes and goes.
        Show();
      }
      if (Fate == PressFate::Consume) return;
      if (auto Key = KeystrokeForKey(Event.key.keysym)) {
        Keys().Put(*Key);
      } else {
        TextFollows = true;
        TextScanCode = PcScanCode(Event.key.keysym.scancode);
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (TextFollows)
        if (auto Key = KeystrokeForText(Event.text.text, TextScanCode)) Keys().Put(*Key);
      TextFollows = false;
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: Pad.Handle(Event); break;
    case SDL_MOUSEBUTTONDOWN:
      if (MouseInstalled) Capture(true);
      break;
    case SDL_MOUSEMOTION:
      if (Captured) AddPointerMotion(Event.motion.xrel, Event.motion.yrel);
      break;
    default: break;
  }
}

void WindowMachine::Show() {
  if (!Visible) return;
  const bool Exact = Choice.ShowsExact();
  Extent Size;
  if (!Exact) {
    Size = Screen->OutputSize();
    // Drawn at the size shown: the 4:3 part of the window, or all of it.
    if (!Chosen.Widescreen) {
      const int Wide = std::min(Size.Width, Size.Height * 4 / 3);
      Size.Height = std::min(Size.Height, Size.Width * 3 / 4);
      Size.Width = Wide;
    }
    Choice.ShownAt(Size.Width, Size.Height);
  }
  const std::int64_t Asked = Timing && !Exact ? Frames.Clock().Now() : 0;
  // The enhanced picture is drawn when first asked for: straight into the
  // window where it is shown pixel for pixel, else to be copied there.
  const std::optional<PictureTarget> Target =
      Exact ? std::nullopt : Screen->Lend(Size.Width, Size.Height);
  const bool Lent = Target && Choice.DrawInto(*Target);
  const Picture Shown = Lent ? Picture{Target->Width, Target->Height} : Choice.Current();
  if (Timing && !Exact) Timing->Pictured(Frames.Clock().Now() - Asked);
  if (Lent)
    Screen->ShowLent(Written());
  else
    Screen->Show(Shown, Exact ? Fit::Shape : Fit::Own, Written());
  if (!Exact && (Shown.Width != TitledWidth || Shown.Height != TitledHeight)) ShowTitle();
}

void WindowMachine::Say(std::string Text) {
  if (Chosen.ExistingWindow) return;
  Message = std::move(Text);
  MessageUntil = SDL_GetTicks64() + 3000;
  Show();
}

OnScreen WindowMachine::Written() {
  OnScreen Text;
  if (Timing) {
    Text.Top = Timing->Lines();
    if (Text.Top.empty()) Text.Top = {"measuring"};
    Text.Top.push_back(Screen->Road() + ", " + VsyncText());
  }
  if (!Message.empty() && SDL_GetTicks64() >= MessageUntil) Message.clear();
  Text.Bottom = Latch.Paused() ? "paused: a key goes on" : Message;
  return Text;
}

void WindowMachine::ShowExpired() {
  if (!Message.empty() && SDL_GetTicks64() >= MessageUntil) Show();
}

void WindowMachine::ShowSkipped() {
  if (!Skipped) return;
  Skipped = false;
  Show();
}

// The ticks keep to the pacer's clock; with vsync a display slower than
// them is given one tick a refresh, and never holds a tick back.
void WindowMachine::ShowTick() {
  PaceClock& Clock = Frames.Clock();
  // Read only for the timing view: pacing reads the clock once a tick.
  const std::int64_t Rendered = Timing ? Clock.Now() : 0;
  const bool Drawn = Refresh.Present(Frames.WaitForNextFrame());
  const std::int64_t Woke = Timing ? Clock.Now() : 0;
  if (Drawn) Show();
  Skipped = !Drawn;
  if (!Timing) return;
  const std::int64_t Shown = Clock.Now();
  Timing->Ticked(Rendered - TickBegan);
  if (Drawn) Timing->Drawn(Shown - Woke);
  if (Timing->Renew(Shown)) ShowTitle();
}

void WindowMachine::ToggleTiming() {
  if (Timing) {
    Timing.reset();
  } else {
    TickBegan = Frames.Clock().Now();
    Timing.emplace().Restart(TickBegan);
  }
  ShowTitle();
  Show();
}

void WindowMachine::Toggle(WindowCommand Which) {
  auto OnOff = [](bool On) { return std::string(On ? "on" : "off"); };
  const char* Later = Choice.ShowsExact() ? " (with the enhanced picture, F8)" : "";
  std::string Line;
  switch (Which) {
    case WindowCommand::ToggleSquarePixels:
      Changed.SquarePixels = Chosen.SquarePixels = !Chosen.SquarePixels;
      Line = Chosen.SquarePixels ? "square pixels: 320 x 200 unstretched"
                                 : "4:3, as the old display showed it";
      break;
    case WindowCommand::ToggleIntegerScale:
      Changed.IntegerScale = Chosen.IntegerScale = !Chosen.IntegerScale;
      Line = "integer scale " + OnOff(Chosen.IntegerScale);
      break;
    case WindowCommand::ToggleWidescreen:
      Changed.Widescreen = Chosen.Widescreen = !Chosen.Widescreen;
      Line = "widescreen " + OnOff(Chosen.Widescreen) + Later;
      break;
    case WindowCommand::ToggleSmooth:
      Changed.Smooth = Chosen.Smooth = !Chosen.Smooth;
      // The schedule starts again from the next frame.
      Schedule.reset();
      Line = "smooth motion " + OnOff(Chosen.Smooth) + Later;
      break;
    default: return;
  }
  Screen->Reshape(Chosen.SquarePixels, Chosen.IntegerScale);
  // Saved at once, so that a run that does not end well keeps the choice.
  if (Saver) {
    const std::string Why = Saver(Changed);
    Line += Why.empty() ? "; settings saved" : "; settings not saved: " + Why;
  }
  Say(Line);
}

void WindowMachine::SwitchShownPictures() {
  // The enhanced picture drawn into the window is kept before the exact
  // one covers it, for the same frame may switch back.
  if (!Choice.ShowsExact()) Choice.Current();
  if (!Choice.Switch()) return;
  Show();
  ShowTitle();
}

namespace {
I64 Nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

std::string WindowMachine::Screenshot(bool AsShown) {
  // The exact frame at the shape the window gives it, by whole factors to
  // about 1200 rows; the enhanced picture is drawn at the size shown.
  const WholeScale Factors =
      AsShown && Choice.ShowsExact()
          ? WholeScaleFor(2 * ShotRows, ShotRows, ScreenWidth, ScreenHeight, Chosen.SquarePixels)
          : WholeScale{};
  return Screenshots->Screenshot(Chosen.ScreenshotDirectory, *this, Factors.X, Factors.Y);
}

// As --record films what the window shows: the exact picture enlarged to
// 4:3 by whole factors, or the enhanced one at its size; at the display's
// rate with smooth motion, else at that of the ticks.
FilmSettings WindowMachine::RecordedFilm() const {
  const bool Exact = Choice.ShowsExact();
  FilmSettings Film;
  Film.Rate = Chosen.Smooth && !Exact ? DisplayRate() : Options().Fps > 0 ? Options().Fps : 60;
  if (Exact) {
    Film.Width = ScreenWidth * 5;
    Film.Height = ScreenHeight * 6;
  }
  return Film;
}

int WindowMachine::DisplayRate() const {
  SDL_DisplayMode Mode{};
  return SDL_GetWindowDisplayMode(Window, &Mode) == 0 && Mode.refresh_rate > 0 ? Mode.refresh_rate
                                                                               : 60;
}

void WindowMachine::ShowUntilTick() {
  if (!Schedule) {
    RefreshPeriod = 1'000'000'000 / DisplayRate();
    Refreshes = Nanoseconds();
    Schedule.emplace(Options().Fps, Refreshes);
    Schedule->Next(Refreshes, Refreshes, true);  // this frame's tick, due at once
  }
  if (Timing) Timing->Ticked(Frames.Clock().Now() - TickBegan);
  DrawUntilTick(*Schedule, *this);
}

// The display's refreshes are a timer at its rate: the window draws for
// the next one and sleeps until it.
SmoothHost::Moment WindowMachine::Look() {
  const I64 Now = Nanoseconds();
  const I64 Refresh =
      Refreshes + (Now - Refreshes + RefreshPeriod - 1) / RefreshPeriod * RefreshPeriod;
  const bool Shown =
      Visible && !(SDL_GetWindowFlags(Window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
  return {Now, Refresh, Shown};
}

void WindowMachine::WaitUntil(I64 When) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(When - Nanoseconds()));
}

void WindowMachine::DrawBetween(U32 Weight) {
  Choice.ShownBetween(Weight);
  const std::int64_t Began = Timing ? Frames.Clock().Now() : 0;
  Show();
  const std::int64_t Presented = Timing ? Frames.Clock().Now() : 0;
  if (Screenshots) Screenshots->ShownBetween(*this);
  if (!Timing) return;
  Timing->Drawn(Presented - Began);
  if (Timing->Renew(Presented)) ShowTitle();
}

void WindowMachine::Capture(bool On) {
  if (On == Captured || !Window) return;
  if (SDL_SetRelativeMouseMode(On ? SDL_TRUE : SDL_FALSE) != 0) return;
  Captured = On;
  DropPointerFraction();
  ShowTitle();
  Say(On ? "mouse captured: Ctrl+F10 releases it" : "mouse released: a click captures it");
}

void WindowMachine::ShowTitle() {
  // A screensaver's window keeps the title it was given.
  if (Chosen.ExistingWindow) return;
  std::string Title = "flyover";
  if (!Chosen.World.empty()) Title += " - " + Chosen.World;
  TitledWidth = TitledHeight = 0;
  if (Latch.Paused()) {
    SDL_SetWindowTitle(Window, "flyover - paused, press a key to go on");
    return;
  }
  if (!Choice.ShowsExact()) {
    const Picture Shown = Choice.Current();
    TitledWidth = Shown.Width;
    TitledHeight = Shown.Height;
    Title += " - enhanced " + std::to_string(Shown.Width) + "x" + std::to_string(Shown.Height);
  }
  if (MouseInstalled)
    Title +=
        Captured ? " - mouse captured, Ctrl+F10 releases it" : " - click to steer with the mouse";
  if (Timing)
    Title += " - " + (Timing->Text().empty() ? std::string("measuring") : Timing->Text()) + " (" +
             Screen->Road() + ", " + VsyncText() + ")";
  SDL_SetWindowTitle(Window, Title.c_str());
}

std::string WindowMachine::VsyncText() const {
  return Screen->Vsync() ? "vsync" : Chosen.Vsync ? "no vsync offered" : "vsync off";
}

void WindowMachine::ToggleFullscreen() {
  const bool Full = (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (Full) {
    SDL_SetWindowFullscreen(Window, 0);
    if (PlacedFrom) {
      SDL_SetWindowSize(Window, PlacedFrom->w, PlacedFrom->h);
      SDL_SetWindowPosition(Window, PlacedFrom->x, PlacedFrom->y);
      PlacedFrom.reset();
    }
  } else {
    EnterFullscreen();
  }
  Changed.Fullscreen = !Full;
  // Saved at once, as the other display choices; a line over the picture
  // at each toggle would cover it, and the end of the run says a failure.
  if (Saver) Saver(Changed);
  Show();
}
