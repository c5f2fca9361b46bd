#include "host/window/WindowMachine.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/ExitCodes.h"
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
    : BasicMachine(Machine), Settings(Options), MouseInstalled(Machine.MouseInstalled) {}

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
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    Error = SDL_GetError();
    return false;
  }
  Pad.Start();
  // The window exists from the start, hidden, so that a display that cannot
  // show it is found before the program writes anything.
  const int Height = Settings.SquarePixels ? ScreenHeight : AspectHeight;
  Window = Settings.ExistingWindow ? OpenExisting() : OpenFitted(Height);
  if (Window) {
    Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (Renderer) {
    // Whole factors per axis are chosen at each frame (WholeScaleArea);
    // otherwise SDL scales the picture into the shape.
    if (!Settings.IntegerScale) SDL_RenderSetLogicalSize(Renderer, ScreenWidth, Height);
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                ScreenWidth, ScreenHeight);
  }
  if (!Texture) {
    Error = SDL_GetError();
    return false;
  }
  WatchDisplay(Window, [this](const std::string& What) { DisplayLost(What); });
  return true;
}

void WindowMachine::DisplayLost(const std::string& What) {
  // Called from inside the X library: the outputs are finished as at any
  // end of the run, but the display is not touched again.
  const std::string Line = "flyover: " + What + "\n";
  WriteStandardError(Line.c_str(), Line.size());
  const int Code = Outputs.Finish(DisplayLostExitCode, *this);
  EndOutputLine();
  std::_Exit(Code);
}

void WindowMachine::RecordTo(CaptureOptions Options) {
  // Flushed at once, so that the trace can be followed while flying; the
  // recording is timed as the frames were shown.
  Options.FlushEachLine = true;
  Outputs = CaptureSink(std::move(Options));
}

void WindowMachine::Destroy() {
  Capture(false);
  if (Texture) SDL_DestroyTexture(Texture);
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) SDL_DestroyWindow(Window);
  Texture = nullptr;
  Renderer = nullptr;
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
  if (!Settings.ExistingWindow) {
    SDL_ShowWindow(Window);
    if (Settings.Fullscreen) SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    ShowTitle();
  }
  Visible = true;
  SDL_StartTextInput();
  Show();
  NextFrame = SDL_GetPerformanceCounter();
}

void WindowMachine::FramePresented(const PresentedFrame& Frame) {
  if (Settings.Smooth && !ShowsExactPicture()) {
    ShowUntilTick();
  } else {
    Pace();
    Show();
  }
  Outputs.Add(Frame, ShownPicture(), *this);
  PollInput();
  // The gamepad once a frame: its mickeys are a frame's motion.
  const PadMotion Motion = Pad.Sample(SDL_GetTicks(), Keys());
  AddMouseMotion(Motion.DX, Motion.DY);
  Steer(Frame);
}

int WindowMachine::Finish(int ExitCode) {
  Destroy();
  // A screensaver is ended by SIGTERM as a matter of course.
  if (Settings.ExistingWindow && ExitCode == InterruptExitCode) ExitCode = 0;
  return Outputs.Finish(ExitCode, *this);
}

void WindowMachine::PollInput() {
  SDL_Event Event;
  while (SDL_PollEvent(&Event)) Handle(Event);
  if (!Latch.Paused()) return;
  // Paused: only the window goes on (and an interrupt or closing it ends
  // the run) until the key that releases the pause.
  while (Latch.Paused()) {
    if (InterruptRequested()) ExitProcess(InterruptExitCode);
    if (SDL_WaitEventTimeout(&Event, 100)) Handle(Event);
  }
  // A control held through the pause is pressed anew, not a burst of the
  // repeats that fell due meanwhile.
  Pad.Release();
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
  if (Settings.ExistingWindow && HandleExisting(Event)) return;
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
      if (Settings.PauseUnfocused && (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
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
          if (!Repeat) Outputs.Screenshot(Settings.ScreenshotDirectory, ShownPicture(), *this);
          return;
        case WindowCommand::ReleaseMouse: Capture(false); return;
        case WindowCommand::SwitchPictures:
          if (!Repeat) SwitchShownPictures();
          return;
        case WindowCommand::None: break;
      }
      // Pause and the key that releases it never reach the PC, nor does
      // the text that key types.
      const bool WasPaused = Latch.Paused();
      const PressFate Fate = Latch.Press(HostKeyOf(Event.key.keysym.scancode),
                                         (Event.key.keysym.mod & KMOD_CTRL) != 0, Repeat);
      if (Latch.Paused() != WasPaused) ShowTitle();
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
  if (!ShowsExactPicture()) {
    int Width = 0, Height = 0;
    SDL_GetRendererOutputSize(Renderer, &Width, &Height);
    // Drawn at the size shown: the 4:3 part of the window, or all of it.
    if (!Settings.Widescreen) {
      const int Wide = std::min(Width, Height * 4 / 3);
      Height = std::min(Height, Width * 3 / 4);
      Width = Wide;
    }
    ShowPicturesAt(Width, Height);
  }
  const Picture Shown = ShownPicture();
  // A picture of another size gets a texture of its size; the window keeps
  // its shape and scales it.
  if (Shown.Width != TextureWidth || Shown.Height != TextureHeight) {
    SDL_DestroyTexture(Texture);
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                Shown.Width, Shown.Height);
    TextureWidth = Shown.Width;
    TextureHeight = Shown.Height;
    if (!Texture) return;
  }
  const PaletteTable& Palette = *Shown.Palette;
  std::array<U32, 256> Colours{};
  for (std::size_t E = 0; E < 256; ++E)
    Colours[E] = 0xFF000000u | (U32{WidenComponent(Palette[E * 3])} << 16) |
                 (U32{WidenComponent(Palette[E * 3 + 1])} << 8) |
                 WidenComponent(Palette[E * 3 + 2]);
  void* Pixels = nullptr;
  int Pitch = 0;
  if (SDL_LockTexture(Texture, nullptr, &Pixels, &Pitch) != 0) return;
  const U8* Source = Shown.Pixels;
  for (int Y = 0; Y < Shown.Height; ++Y) {
    U32* Row = reinterpret_cast<U32*>(static_cast<U8*>(Pixels) + Y * Pitch);
    for (int X = 0; X < Shown.Width; ++X) Row[X] = Colours[*Source++];
  }
  SDL_UnlockTexture(Texture);
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  if (ShowsExactPicture()) {
    // Crisp pixels, whatever the enhanced picture last asked of the texture.
    SDL_SetTextureScaleMode(Texture, SDL_ScaleModeNearest);
    SDL_Rect Area{};
    SDL_RenderCopy(Renderer, Texture, nullptr,
                   Settings.IntegerScale ? WholeScaleArea(Shown, Area) : nullptr);
  } else {
    ShowFitted(Shown);
  }
  SDL_RenderPresent(Renderer);
}

void WindowMachine::ShowFitted(const Picture& Shown) {
  // In the window's own pixels: the picture at its own shape, as large as
  // fits, in the middle.
  int LogicalWidth = 0, LogicalHeight = 0;
  SDL_RenderGetLogicalSize(Renderer, &LogicalWidth, &LogicalHeight);
  SDL_RenderSetLogicalSize(Renderer, 0, 0);
  int Width = 0, Height = 0;
  SDL_GetRendererOutputSize(Renderer, &Width, &Height);
  SDL_Rect Box{0, 0, Width, Height};
  if (I64{Width} * Shown.Height > I64{Height} * Shown.Width)
    Box.w = static_cast<int>(I64{Height} * Shown.Width / Shown.Height);
  else
    Box.h = static_cast<int>(I64{Width} * Shown.Height / Shown.Width);
  Box.x = (Width - Box.w) / 2;
  Box.y = (Height - Box.h) / 2;
  // A picture drawn at the size shown is copied pixel for pixel. One of a
  // fixed size is scaled smoothly: at uneven ratios nearest neighbours would
  // make columns and rows of two widths that crawl as the landscape moves;
  // at a whole multiple each pixel is a clean square.
  const bool Whole = Box.w % Shown.Width == 0 && Box.h % Shown.Height == 0 &&
                     Box.w / Shown.Width == Box.h / Shown.Height;
  SDL_SetTextureScaleMode(Texture, Whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_RenderCopy(Renderer, Texture, nullptr, &Box);
  SDL_RenderSetLogicalSize(Renderer, LogicalWidth, LogicalHeight);
  if (Shown.Width != TitledWidth || Shown.Height != TitledHeight) ShowTitle();
}

void WindowMachine::SwitchShownPictures() {
  if (!SwitchPictures()) return;
  Show();
  ShowTitle();
}

const SDL_Rect* WindowMachine::WholeScaleArea(const Picture& Shown, SDL_Rect& Area) const {
  int Width = 0;
  int Height = 0;
  SDL_GetRendererOutputSize(Renderer, &Width, &Height);
  const WholeScale Scale =
      WholeScaleFor(Width, Height, Shown.Width, Shown.Height, Settings.SquarePixels);
  Area.w = Shown.Width * Scale.X;
  Area.h = Shown.Height * Scale.Y;
  Area.x = (Width - Area.w) / 2;
  Area.y = (Height - Area.h) / 2;
  return &Area;
}

namespace {
I64 Nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void WindowMachine::ShowUntilTick() {
  if (!Schedule) {
    SDL_DisplayMode Mode{};
    const int Hz = SDL_GetWindowDisplayMode(Window, &Mode) == 0 && Mode.refresh_rate > 0
                       ? Mode.refresh_rate
                       : 60;
    RefreshPeriod = 1'000'000'000 / Hz;
    Refreshes = Nanoseconds();
    Schedule.emplace(Options().Fps, Refreshes);
    Schedule->Next(Refreshes, Refreshes, true);  // this frame's tick, due at once
  }
  // A picture at each refresh of the display, on a timer at its rate, until
  // the next tick is due; the frame loop then runs it.
  for (;;) {
    const I64 Now = Nanoseconds();
    const I64 Refresh =
        Refreshes + (Now - Refreshes + RefreshPeriod - 1) / RefreshPeriod * RefreshPeriod;
    const bool Shown =
        Visible && !(SDL_GetWindowFlags(Window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
    const SmoothSchedule::Step Step = Schedule->Next(Now, Refresh, Shown);
    if (Step.Tick) return;
    std::this_thread::sleep_for(std::chrono::nanoseconds((Step.Draw ? Refresh : Step.Until) - Now));
    if (!Step.Draw) continue;
    ShowPicturesBetween(Step.Weight);
    Show();
  }
}

void WindowMachine::Pace() {
  const int Fps = Options().Fps;
  if (Fps <= 0) return;
  const unsigned long long Frequency = SDL_GetPerformanceFrequency();
  NextFrame += Frequency / static_cast<unsigned long long>(Fps);
  const unsigned long long Now = SDL_GetPerformanceCounter();
  if (NextFrame <= Now) {
    // Late: show at once, and time the next frame from now.
    NextFrame = Now;
    return;
  }
  // Sleep for all but the last millisecond, then spin to the exact moment.
  const unsigned long long Wait = (NextFrame - Now) * 1000 / Frequency;
  if (Wait > 1) SDL_Delay(static_cast<U32>(Wait - 1));
  while (SDL_GetPerformanceCounter() < NextFrame) {
  }
}

void WindowMachine::Capture(bool On) {
  if (On == Captured || !Window) return;
  if (SDL_SetRelativeMouseMode(On ? SDL_TRUE : SDL_FALSE) != 0) return;
  Captured = On;
  DropPointerFraction();
  ShowTitle();
}

void WindowMachine::ShowTitle() {
  // A screensaver's window keeps the title it was given.
  if (Settings.ExistingWindow) return;
  std::string Title = "flyover";
  TitledWidth = TitledHeight = 0;
  if (Latch.Paused()) {
    SDL_SetWindowTitle(Window, "flyover - paused, press a key to go on");
    return;
  }
  if (!ShowsExactPicture()) {
    const Picture Shown = ShownPicture();
    TitledWidth = Shown.Width;
    TitledHeight = Shown.Height;
    Title += " - enhanced " + std::to_string(Shown.Width) + "x" + std::to_string(Shown.Height);
  }
  if (MouseInstalled)
    Title +=
        Captured ? " - mouse captured, Ctrl+F10 releases it" : " - click to steer with the mouse";
  SDL_SetWindowTitle(Window, Title.c_str());
}

void WindowMachine::ToggleFullscreen() {
  const bool Full = (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(Window, Full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Changed.Fullscreen = !Full;
  Show();
}
