/*
 * Runs the program in an SDL window: video memory goes through the palette into a texture, and SDL
 * events become keystrokes in the keyboard buffer. Each presented frame is shown, then paced, then
 * followed by a poll for input. Closing the window, reaching the frame limit or an interrupt ends
 * the run through End, which throws, so code after it does not run.
 */
#include "platform/window/WindowMachine.h"

#include <SDL.h>

#include <array>

#include "platform/Signals.h"

namespace {

class WindowMachine : public BasicMachine {
 public:
  WindowMachine(const MachineOptions& Machine, const WindowOptions& Options)
      : BasicMachine(Machine), Settings(Options) {}
  ~WindowMachine() override { CloseWindow(); SDL_Quit(); }

  void SetVideoMode(U8 Mode) override {
    BasicMachine::SetVideoMode(Mode);
    if (Mode == GraphicsMode) OpenWindow(); else CloseWindow();
  }

  void BeginFrame(U32 Number) override {
    // Frames count from 1: with a limit of 100, frames 1 to 100 are shown and the start of frame
    // 101 ends the run.
    if (Settings.FrameLimit && Number > *Settings.FrameLimit) End(0);
    PollInput();
  }

  void FramePresented(const PresentedFrame&) override {
    Show();
    Pace();
    PollInput();
  }

 protected:
  void PollInput() override {
    if (InterruptRequested()) End(InterruptExitCode);
    SDL_Event Event;
    while (SDL_PollEvent(&Event)) Handle(Event);
  }

  void WaitForKeystroke() override {
    while (Keys().Empty()) {
      if (InterruptRequested()) End(InterruptExitCode);
      SDL_Event Event;
      // The wait is cut off after 50 ms because an interrupt only raises a flag, which has to be
      // looked at even when no event comes.
      if (SDL_WaitEventTimeout(&Event, 50)) Handle(Event);
    }
  }

 private:
  [[noreturn]] void End(int Code) {
    CloseWindow();
    ExitProcess(Code);
  }

  void Handle(const SDL_Event& Event) {
    switch (Event.type) {
      case SDL_QUIT: End(0);
      case SDL_KEYDOWN: {
        const SDL_Keycode Key = Event.key.keysym.sym;
        // Only keys that type no text are taken here; characters come as SDL_TEXTINPUT, with Shift
        // and the layout already applied.
        if (Key == SDLK_ESCAPE) Keys().Put(Keystroke(27, 0x01));
        else if (Key == SDLK_LEFT) Keys().Put(Keystroke(0, 0x4B));
        else if (Key == SDLK_RIGHT) Keys().Put(Keystroke(0, 0x4D));
        else if (Key == SDLK_UP) Keys().Put(Keystroke(0, 0x48));
        else if (Key == SDLK_DOWN) Keys().Put(Keystroke(0, 0x50));
        break;
      }
      case SDL_TEXTINPUT: {
        const unsigned char C = static_cast<unsigned char>(Event.text.text[0]);
        // Accepts a single printable ASCII character: a longer text fails on its second byte,
        // other UTF-8 on its first.
        if (C >= 32 && C < 127 && Event.text.text[1] == 0) Keys().Put(Keystroke(C, 0));
        break;
      }
      default: break;
    }
  }

  void OpenWindow() {
    if (Window) return;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Window = SDL_CreateWindow("flyover", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960,
                              720, SDL_WINDOW_RESIZABLE);
    Renderer = SDL_CreateRenderer(Window, -1, 0);
    // The 200 rows are stretched over 240, which gives the 4:3 shape of mode 13h; SDL keeps that
    // shape when the window is resized.
    SDL_RenderSetLogicalSize(Renderer, 320, 240);
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                ScreenWidth, ScreenHeight);
    SDL_StartTextInput();
    NextFrame = SDL_GetPerformanceCounter();
  }

  // May be called repeatedly, as by End and then the destructor: the null pointers make a second
  // call do nothing and let OpenWindow start afresh.
  void CloseWindow() {
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
  }

  void Show() {
    if (!Window) return;
    std::array<U32, 256> Colours{};
    for (std::size_t E = 0; E < 256; ++E)
      Colours[E] = 0xFF000000u | (U32{WidenComponent(Palette()[E * 3])} << 16) |
                   (U32{WidenComponent(Palette()[E * 3 + 1])} << 8) |
                   WidenComponent(Palette()[E * 3 + 2]);
    void* Pixels = nullptr;
    int Pitch = 0;
    SDL_LockTexture(Texture, nullptr, &Pixels, &Pitch);
    for (int Y = 0; Y < ScreenHeight; ++Y) {
      // Pitch is the length of a texture row in bytes and may exceed the 1280 that the pixels
      // take.
      U32* Row = reinterpret_cast<U32*>(static_cast<U8*>(Pixels) + Y * Pitch);
      for (int X = 0; X < ScreenWidth; ++X) Row[X] = Colours[Screen()[static_cast<std::size_t>(Y * ScreenWidth + X)]];
    }
    SDL_UnlockTexture(Texture);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
  }

  void Pace() {
    if (Settings.Fps <= 0) return;
    const U64 Frequency = SDL_GetPerformanceFrequency();
    // Deadlines advance by a fixed period, so small errors in waiting do not add up. A late frame
    // restarts the count from now, so that lost time is not made up by a burst of frames.
    NextFrame += Frequency / static_cast<U64>(Settings.Fps);
    const U64 Now = SDL_GetPerformanceCounter();
    if (NextFrame < Now) {
      NextFrame = Now;
      return;
    }
    const U64 Wait = (NextFrame - Now) * 1000 / Frequency;
    // A delay can overrun, so it stops short and the loop below spins out the rest: with 14.3 ms
    // left it sleeps for 13.
    if (Wait > 1) SDL_Delay(static_cast<U32>(Wait - 1));
    while (SDL_GetPerformanceCounter() < NextFrame) {
    }
  }

  WindowOptions Settings;
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  U64 NextFrame = 0;
};

}  // namespace

std::unique_ptr<BasicMachine> OpenWindowMachine(const MachineOptions& Machine,
                                                const WindowOptions& Options, std::string& Error) {
  // SDL starts before the machine exists, so a failure leaves nothing to undo; after success the
  // machine's destructor calls SDL_Quit.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    Error = std::string("no display for the window: ") + SDL_GetError() +
            " (try --headless, see --help)";
    return nullptr;
  }
  return std::make_unique<WindowMachine>(Machine, Options);
}
