#include "platform/Gamepad.h"

#include <algorithm>
#include <cmath>

namespace {

// The deflection of a signed axis one way, 0 to 32767.
int Deflection(I16 Axis, int Sign) { return std::clamp(Axis * Sign, 0, 32767); }

}  // namespace

int Gamepad::LevelOf(const ArrowBinding& Arrow, const GamepadState& State, int Was) const {
  const int D = Deflection(State.Axis(Arrow.Axis), Arrow.Sign);
  const int Span = 32767 - Bindings.StickDeadZone;
  int Level = 0;
  for (int Step = 1; Step <= Bindings.Steps; ++Step) {
    int Threshold = Bindings.StickDeadZone + (Step - 1) * Span / Bindings.Steps;
    if (Step <= Was) Threshold -= Bindings.Hysteresis;
    if (D >= Threshold) Level = Step;
  }
  // The d-pad is a key: one press, repeated at the full rate.
  return State.Button(Arrow.DPad) ? std::max(Level, 1) : Level;
}

void Gamepad::Type(Held& H, int Level, U32 Interval, U16 Key, U32 Now, KeyboardBuffer& Keys) {
  U32 Presses = 0;
  if (Level > H.Level) {
    Presses = static_cast<U32>(Level - H.Level);
    H.NextRepeat = Now + Bindings.RepeatDelayMs;
  } else if (Level > 0 && Interval > 0) {
    // Every repeat that fell due since the last sample, typed at once as the
    // keyboard's typematic would have filled the buffer meanwhile.
    const auto Late = static_cast<I32>(Now - H.NextRepeat);
    if (Late >= 0) {
      Presses = static_cast<U32>(Late) / Interval + 1;
      H.NextRepeat += Presses * Interval;
    }
  }
  H.Level = Level;
  for (U32 K = 0; K < Presses; ++K)
    if (!Keys.Put(Key)) break;
}

I16 Gamepad::Mickeys(I16 Axis, I16 Most) const {
  const int M = std::min(std::abs(int{Axis}), 32767);
  if (M <= Bindings.MouseDeadZone) return 0;
  const int V = Bindings.MinMickeys + (M - Bindings.MouseDeadZone) * (Most - Bindings.MinMickeys) /
                                          (32767 - Bindings.MouseDeadZone);
  return static_cast<I16>(Axis < 0 ? -V : V);
}

PadMotion Gamepad::Sample(const GamepadState& State, KeyboardBuffer& Keys) {
  for (std::size_t K = 0; K < Arrows.size(); ++K) {
    const ArrowBinding& A = Bindings.Arrows[K];
    const int Level = LevelOf(A, State, Arrows[K].Level);
    // A stick held at its first step repeats Steps times as seldom as at
    // full deflection or on the d-pad.
    const U32 Interval = State.Button(A.DPad) || Level == 0
                             ? Bindings.RepeatIntervalMs
                             : Bindings.RepeatIntervalMs * static_cast<U32>(Bindings.Steps) /
                                   static_cast<U32>(Level);
    Type(Arrows[K], Level, Interval, A.Key, State.TimeMs, Keys);
  }
  for (std::size_t K = 0; K < Buttons.size(); ++K) {
    const ButtonBinding& B = Bindings.Buttons[K];
    Type(Buttons[K], State.Button(B.Button) ? 1 : 0, B.Repeats ? Bindings.RepeatIntervalMs : 0,
         B.Key, State.TimeMs, Keys);
  }
  return {Mickeys(State.Axis(PadAxis::RightX), Bindings.MaxMickeysX),
          Mickeys(State.Axis(PadAxis::RightY), Bindings.MaxMickeysY)};
}

void Gamepad::Release() {
  Arrows = {};
  Buttons = {};
}

I16 AxisFromUnit(double Value) {
  if (std::isnan(Value)) return 0;
  Value = std::clamp(Value, -1.0, 1.0);
  return static_cast<I16>(std::lround(Value < 0 ? Value * 32768 : Value * 32767));
}

GamepadState StandardGamepadState(const double* Axes, int AxisCount, const bool* Pressed,
                                  int ButtonCount, U32 TimeMs) {
  // The standard layout's button numbers, in the order of PadButton.
  static constexpr std::array<int, PadButtonCount> Standard = {0, 1, 2,  3,  4,  5,
                                                               8, 9, 12, 13, 14, 15};
  GamepadState State;
  State.TimeMs = TimeMs;
  for (int K = 0; K < PadAxisCount && K < AxisCount; ++K)
    State.Axes[static_cast<std::size_t>(K)] = AxisFromUnit(Axes[K]);
  for (std::size_t K = 0; K < Standard.size(); ++K)
    State.Buttons[K] = Standard[K] < ButtonCount && Pressed[Standard[K]];
  return State;
}
