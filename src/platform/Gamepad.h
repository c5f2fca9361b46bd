// A standard gamepad as a typist at the keyboard and a hand on the mouse:
// the left stick and the d-pad type the arrow keys, a press per step of
// deflection and repeated while held; the right stick moves like the mouse;
// the buttons type "!", "<", ">" and Esc. One table, GamepadBindings, serves
// every host; each host only fills a GamepadState once per frame (the window
// from SDL's game controller, the page from the Gamepad API).
#pragma once

#include <array>
#include <cstddef>

#include "base/Arithmetic.h"
#include "platform/KeyboardBuffer.h"

enum class PadButton : U8 {
  A,
  B,
  X,
  Y,
  LeftShoulder,
  RightShoulder,
  Back,
  Start,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
};
constexpr int PadButtonCount = 12;

// Axes as SDL gives them, -32768 to 32767: left and up are negative.
enum class PadAxis : U8 { LeftX, LeftY, RightX, RightY };
constexpr int PadAxisCount = 4;

// The gamepad as sampled once per frame.
struct GamepadState {
  std::array<I16, PadAxisCount> Axes{};
  std::array<bool, PadButtonCount> Buttons{};
  U32 TimeMs = 0;  // when it was sampled, on any clock in milliseconds; may wrap

  I16 Axis(PadAxis A) const { return Axes[static_cast<std::size_t>(A)]; }
  bool Button(PadButton B) const { return Buttons[static_cast<std::size_t>(B)]; }
};

// An arrow key typed by a stick's deflection one way along an axis, or by a
// d-pad button.
struct ArrowBinding {
  PadAxis Axis;
  int Sign;  // -1: typed by the negative half of the axis
  PadButton DPad;
  U16 Key;
};

// A button that types a key; a repeating one repeats it while held.
struct ButtonBinding {
  PadButton Button;
  U16 Key;
  bool Repeats;
};

struct GamepadBindings {
  // The left stick: still inside the dead zone, then a press at each of
  // Steps equal steps of deflection up to full, and back a step only when
  // Hysteresis below it, so that a stick held on a step's edge types once.
  I16 StickDeadZone;
  int Steps;
  I16 Hysteresis;
  // Keys held are repeated after RepeatDelayMs, every RepeatIntervalMs on
  // the d-pad, a button or at full deflection, and Steps times as seldom at
  // the first step.
  U32 RepeatDelayMs;
  U32 RepeatIntervalMs;
  // The right stick: mickeys a frame, from MinMickeys just past the dead
  // zone (more than the 2 that the program drops) to the most at full.
  I16 MouseDeadZone;
  I16 MinMickeys;
  I16 MaxMickeysX;
  I16 MaxMickeysY;
  std::array<ArrowBinding, 4> Arrows;
  std::array<ButtonBinding, 6> Buttons;
};

// B and Back type nothing, so that no press by mistake ends the flight.
inline constexpr GamepadBindings StandardBindings = {
    .StickDeadZone = 8000,
    .Steps = 3,
    .Hysteresis = 2000,
    .RepeatDelayMs = 500,
    .RepeatIntervalMs = 60,
    .MouseDeadZone = 6000,
    .MinMickeys = 3,
    .MaxMickeysX = 16,
    .MaxMickeysY = 30,
    .Arrows = {{
        {PadAxis::LeftX, -1, PadButton::DPadLeft, Keystroke(0, 0x4B)},
        {PadAxis::LeftX, 1, PadButton::DPadRight, Keystroke(0, 0x4D)},
        {PadAxis::LeftY, -1, PadButton::DPadUp, Keystroke(0, 0x48)},
        {PadAxis::LeftY, 1, PadButton::DPadDown, Keystroke(0, 0x50)},
    }},
    .Buttons = {{
        {PadButton::A, Keystroke('!', 0x02), false},
        {PadButton::X, Keystroke('<', 0x33), true},
        {PadButton::Y, Keystroke('>', 0x34), true},
        {PadButton::LeftShoulder, Keystroke('<', 0x33), true},
        {PadButton::RightShoulder, Keystroke('>', 0x34), true},
        {PadButton::Start, Keystroke(27, 0x01), false},
    }},
};

// Mouse motion of one sample, in mickeys: right and towards the user are
// positive, as the mouse driver counts them.
struct PadMotion {
  I16 DX = 0;
  I16 DY = 0;
};

class Gamepad {
 public:
  explicit Gamepad(const GamepadBindings& Table = StandardBindings) : Bindings(Table) {}

  // Types the keys of this sample into the keyboard buffer, and returns the
  // mouse motion for the driver's counters. Keys that find the buffer full
  // are lost, as a typist's are, and are not typed again later.
  PadMotion Sample(const GamepadState& State, KeyboardBuffer& Keys);

  // The gamepad went away: nothing is held any more.
  void Release();

 private:
  struct Held {
    int Level = 0;  // steps of deflection reached; 0 or 1 for a button
    U32 NextRepeat = 0;
  };
  int LevelOf(const ArrowBinding& Arrow, const GamepadState& State, int Was) const;
  // Types the presses of a key held at Level (0: released), repeated every
  // Interval milliseconds (0: never).
  void Type(Held& H, int Level, U32 Interval, U16 Key, U32 Now, KeyboardBuffer& Keys);
  I16 Mickeys(I16 Axis, I16 Most) const;

  GamepadBindings Bindings;
  std::array<Held, 4> Arrows{};
  std::array<Held, 6> Buttons{};
};

// The page's gamepad, in the Gamepad API's standard layout: axes -1 to 1
// (left and up negative), buttons pressed or not.
GamepadState StandardGamepadState(const double* Axes, int AxisCount, const bool* Pressed,
                                  int ButtonCount, U32 TimeMs);
// -1 to 1 as -32768 to 32767, beyond clamped; not a number gives 0.
I16 AxisFromUnit(double Value);
