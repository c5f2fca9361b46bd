#include "host/window/WindowMachine.h"

#include <SDL.h>

#include <cstdlib>

#include "host/window/KeyMap.h"

namespace {

// An environment variable that is set and not empty.
bool Given(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value && *Value;
}

constexpr int AspectHeight = 240;  // 320 x 200 pixels 1.2 times taller than wide

}  // namespace

std::unique_ptr<WindowMachine> WindowMachine::Open(const MachineOptions& Machine,
                                                   const WindowOptions& Options,
                                                   std::string& Error) {
  std::unique_ptr<WindowMachine> Result(new WindowMachine(Machine, Options));
  if (!Result->Create(Error)) {
    Error = "no display for the window: " + Error + " (try --headless, see --help)";
    return nullptr;
  }
  return Result;
}

WindowMachine::WindowMachine(const MachineOptions& Machine, const WindowOptions& Options)
    : BasicMachine(Machine),
      Settings(Options),
      MouseInstalled(Machine.MouseInstalled),
      Frames(Machine.Fps) {}

WindowMachine::~WindowMachine() {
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
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    Error = SDL_GetError();
    return false;
  }
  // The window exists from the start, hidden, so that a display that cannot
  // show it is found before the program writes anything.
  const int Height = Settings.SquarePixels ? ScreenHeight : AspectHeight;
  Window = SDL_CreateWindow("flyover", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            Settings.Scale * ScreenWidth, Settings.Scale * Height,
                            SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!Window) {
    Error = SDL_GetError();
    return false;
  }
  Screen = Presenter::Open(
      Window,
      {.LogicalHeight = Height, .IntegerScale = Settings.IntegerScale, .Vsync = Settings.Vsync},
      Error);
  if (!Screen) return false;
  SDL_SetWindowMinimumSize(Window, ScreenWidth, Height);
  return true;
}

void WindowMachine::RecordTo(std::FILE* Trace, GifRecorder* Recorder) {
  // Flushed at once, so that the trace can be followed while flying; the
  // recording is timed as the frames were shown.
  Outputs = CaptureSink({.Trace = Trace, .FlushEachLine = true, .Recorder = Recorder});
}

void WindowMachine::Destroy() {
  Capture(false);
  Screen.reset();
  if (Window) SDL_DestroyWindow(Window);
  Window = nullptr;
  Visible = false;
}

void WindowMachine::SetVideoMode(U8 Mode) {
  BasicMachine::SetVideoMode(Mode);
  if (Mode != GraphicsMode) {
    Destroy();
    return;
  }
  if (!Window) return;
  SDL_ShowWindow(Window);
  if (Settings.Fullscreen) SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  Visible = true;
  ShowTitle();
  SDL_StartTextInput();
  Show();
  Frames.Start();
  Refresh = RefreshGate(Screen->Vsync() ? RefreshRateOf(Window) : 0, Options().Fps);
}

void WindowMachine::FramePresented(const PresentedFrame& Frame) {
  ShowTick();
  Outputs.Add(Frame, ShownPicture());
  PollInput();
  if (Timing) TickBegan = Frames.Clock().Now();
}

int WindowMachine::Finish(int ExitCode) {
  Destroy();
  return Outputs.Finish(ExitCode, *this);
}

void WindowMachine::PollInput() {
  SDL_Event Event;
  while (SDL_PollEvent(&Event)) Handle(Event);
}

void WindowMachine::WaitForKeystroke() {
  SDL_Event Event;
  if (SDL_WaitEventTimeout(&Event, 50)) Handle(Event);
}

void WindowMachine::End(int Code) {
  Destroy();
  ExitProcess(Code);
}

void WindowMachine::Handle(const SDL_Event& Event) {
  switch (Event.type) {
    case SDL_QUIT: End(0);
    case SDL_WINDOWEVENT:
      if (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Capture(false);
      // The picture is drawn again whenever the window may have lost it,
      // also while the program waits for a keystroke.
      else if (Event.window.event == SDL_WINDOWEVENT_EXPOSED ||
               Event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        Show();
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
          if (!Repeat) Outputs.Screenshot(Settings.ScreenshotDirectory, ShownPicture(), *this);
          return;
        case WindowCommand::ReleaseMouse: Capture(false); return;
        case WindowCommand::ToggleTiming:
          if (!Repeat) ToggleTiming();
          return;
        case WindowCommand::None: break;
      }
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
  if (Visible) Screen->Show(ShownPicture());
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
}

void WindowMachine::Capture(bool On) {
  if (On == Captured || !Window) return;
  if (SDL_SetRelativeMouseMode(On ? SDL_TRUE : SDL_FALSE) != 0) return;
  Captured = On;
  DropPointerFraction();
  ShowTitle();
}

void WindowMachine::ShowTitle() {
  std::string Title = !MouseInstalled ? "flyover"
                      : Captured      ? "flyover - mouse captured, Ctrl+F10 releases it"
                                      : "flyover - click to steer with the mouse";
  if (Timing) {
    const char* Vsync = Screen->Vsync()  ? "vsync"
                        : Settings.Vsync ? "no vsync offered"
                                         : "vsync off";
    Title += " - " + (Timing->Text().empty() ? std::string("measuring") : Timing->Text()) + " (" +
             Screen->Road() + ", " + Vsync + ")";
  }
  SDL_SetWindowTitle(Window, Title.c_str());
}

void WindowMachine::ToggleFullscreen() {
  const bool Full = (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(Window, Full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Show();
}
