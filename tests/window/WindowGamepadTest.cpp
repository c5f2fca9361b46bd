// A game controller in the window: a virtual controller, plugged into SDL
// while the program flies, steers as the keys it stands for. The window
// opens on SDL's dummy video driver, so no display is needed, and every
// trace line passes through a hook that plays that frame's input: both
// runs get their input at the same frames, and their traces must agree.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "host/Fly.h"
#include "host/window/WindowGamepad.h"
#include "host/window/WindowMachine.h"
#include "platform/KeyNames.h"

namespace {

// The input of a frame: called once its trace line is written, before the
// window collects the frame's input.
using FrameInput = std::function<void(U32 Frame)>;

struct Flown {
  std::string Trace;
  int ExitCode = -1;
};

struct Hooked {
  std::string* Trace;
  const FrameInput* Input;
  U32 Frames = 0;
};

ssize_t WriteTrace(void* Cookie, const char* Bytes, std::size_t Size) {
  auto& H = *static_cast<Hooked*>(Cookie);
  for (std::size_t K = 0; K < Size; ++K) {
    H.Trace->push_back(Bytes[K]);
    if (Bytes[K] == '\n') (*H.Input)(++H.Frames);
  }
  return static_cast<ssize_t>(Size);
}

Flown FlyWindow(const FrameInput& Input, bool Mouse = true) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The dummy driver's window never has the focus that a controller's
  // input otherwise waits for.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  Flown Result;
  Hooked H{&Result.Trace, &Input};
  std::FILE* Trace = fopencookie(&H, "w", {nullptr, WriteTrace, nullptr, nullptr});
  MachineOptions Machine;
  Machine.Fps = 0;
  Machine.FrameLimit = 30;
  Machine.MouseInstalled = Mouse;
  WindowOptions Options;
  Options.Scale = 1;
  std::string Error;
  auto Window = WindowMachine::Open(Machine, Options, Error);
  if (!Window) {
    ADD_FAILURE() << Error;
    return Result;
  }
  CaptureSink Capture({.Trace = Trace, .FlushEachLine = true}, Window->Pictures());
  Window->AddFrameObserver(Capture);
  Result.ExitCode = Fly(*Window);
  Window.reset();
  std::fclose(Trace);
  return Result;
}

void PushKey(SDL_Scancode Scan, SDL_Keycode Sym, Uint16 Mod = KMOD_NONE) {
  SDL_Event E{};
  E.type = SDL_KEYDOWN;
  E.key.state = SDL_PRESSED;
  E.key.keysym = {Scan, Sym, Mod, 0};
  SDL_PushEvent(&E);
}

void PushText(const char* Text) {
  SDL_Event E{};
  E.type = SDL_TEXTINPUT;
  SDL_strlcpy(E.text.text, Text, sizeof E.text.text);
  SDL_PushEvent(&E);
}

// A virtual controller with every button and axis of SDL's game controller.
int PlugController() {
  SDL_VirtualJoystickDesc Desc{};
  Desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  Desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  Desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  Desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  Desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  Desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  Desc.name = "flyover test pad";
  return SDL_JoystickAttachVirtualEx(&Desc);
}

// The plugged controller's joystick, opened to set its controls.
SDL_Joystick* Pad = nullptr;

void Button(SDL_GameControllerButton B, bool Down) {
  SDL_JoystickSetVirtualButton(Pad, B, Down ? SDL_PRESSED : SDL_RELEASED);
}
void Axis(SDL_GameControllerAxis A, Sint16 Value) { SDL_JoystickSetVirtualAxis(Pad, A, Value); }

// Plugs the controller in at frame 1; a control held at frame F is let go
// at F + 1, long before a held key repeats.
FrameInput WithController(std::function<void(U32 Frame)> Controls) {
  return [Controls](U32 Frame) {
    if (Frame == 1) {
      const int Device = PlugController();
      ASSERT_GE(Device, 0) << SDL_GetError();
      Pad = SDL_JoystickOpen(Device);
      ASSERT_NE(Pad, nullptr) << SDL_GetError();
    }
    Controls(Frame);
  };
}

TEST(WindowGamepad, SteersAsTheKeysItStandsFor) {
  // Right at frame 3, three times faster at 6 (the left stick pushed all
  // the way is three steps of deflection), the other detail at 9, Esc at 12.
  const Flown Keys = FlyWindow([](U32 Frame) {
    if (Frame == 3) PushKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    if (Frame == 6)
      for (int K = 0; K < StandardBindings.Steps; ++K) PushKey(SDL_SCANCODE_UP, SDLK_UP);
    if (Frame == 9) {
      PushKey(SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT);
      PushText("!");
    }
    if (Frame == 12) PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  });
  // The d-pad, the left stick, A and Start.
  const Flown Pad = FlyWindow(WithController([](U32 Frame) {
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Frame == 3);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, Frame == 6 ? -32768 : 0);
    Button(SDL_CONTROLLER_BUTTON_A, Frame == 9);
    Button(SDL_CONTROLLER_BUTTON_START, Frame == 12);
  }));
  EXPECT_EQ(Keys.ExitCode, 0);
  EXPECT_EQ(Pad.ExitCode, 0);
  const Flown Idle = FlyWindow([](U32) {});
  // Esc ended both runs at frame 12, before the frame limit; the keys
  // changed the flight.
  EXPECT_EQ(std::count(Keys.Trace.begin(), Keys.Trace.end(), '\n'), 12);
  EXPECT_NE(Keys.Trace, Idle.Trace.substr(0, Keys.Trace.size()));
  EXPECT_EQ(Pad.Trace, Keys.Trace);
}

// The heading of trace line N (from 1).
int HeadingAt(const std::string& Trace, int N) {
  std::size_t At = 0;
  for (int K = 1; K < N; ++K) At = Trace.find('\n', At) + 1;
  return std::atoi(Trace.c_str() + Trace.find("heading=", At) + 8);
}

TEST(WindowGamepad, RightStickMovesLikeTheMouse) {
  // Full right for one frame: the most mickeys of a frame, which turn the
  // heading by as many; without a mouse driver nothing.
  const auto Stick =
      WithController([](U32 Frame) { Axis(SDL_CONTROLLER_AXIS_RIGHTX, Frame == 4 ? 32767 : 0); });
  const Flown Mouse = FlyWindow(Stick);
  EXPECT_EQ(HeadingAt(Mouse.Trace, 6) - HeadingAt(Mouse.Trace, 4), StandardBindings.MaxMickeysX);
  const Flown NoMouse = FlyWindow(Stick, false);
  EXPECT_EQ(HeadingAt(NoMouse.Trace, 6), HeadingAt(NoMouse.Trace, 4));
}

TEST(WindowGamepad, AnotherControllerTakesOverWhenTheFirstIsUnplugged) {
  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  {
    WindowGamepad Window;
    KeyboardBuffer Keys;
    auto Events = [&Window] {
      SDL_Event E;
      while (SDL_PollEvent(&E)) Window.Handle(E);
    };
    auto Typed = [&Keys] {
      int Rights = 0;
      while (!Keys.Empty()) Rights += Keys.Take() == PcKey::Right;
      return Rights;
    };
    const int First = PlugController();
    SDL_Joystick* FirstPad = SDL_JoystickOpen(First);
    Events();
    SDL_JoystickSetVirtualButton(FirstPad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
    Events();
    Window.Sample(1000, Keys);
    EXPECT_EQ(Typed(), 1) << "the first controller steers";
    // A second one, its d-pad held too, waits while the first steers.
    const int Second = PlugController();
    SDL_Joystick* SecondPad = SDL_JoystickOpen(Second);
    Events();
    SDL_JoystickSetVirtualButton(SecondPad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(FirstPad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_RELEASED);
    Events();
    Window.Sample(1010, Keys);
    EXPECT_EQ(Typed(), 0) << "the second controller does not steer yet";
    SDL_JoystickSetVirtualButton(FirstPad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
    Events();
    Window.Sample(1020, Keys);
    EXPECT_EQ(Typed(), 1) << "the first controller pressed again";
    // Unplugged while held: the second takes over, its held d-pad a press
    // anew, then nothing more before the repeat is due.
    SDL_JoystickClose(FirstPad);
    SDL_JoystickDetachVirtual(First);
    Events();
    Window.Sample(1030, Keys);
    EXPECT_EQ(Typed(), 1) << "the second controller after the first was unplugged";
    Window.Sample(1040, Keys);
    EXPECT_EQ(Typed(), 0);
    SDL_JoystickClose(SecondPad);
  }
  SDL_Quit();
}

}  // namespace
