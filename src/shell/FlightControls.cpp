#include "shell/FlightControls.h"

bool KeyWaiting(Program& P) { return P.Machine.KeyWaiting(); }

I16 ReadKeyCode(Program& P) {
  const U16 Key = P.Machine.ReadKeystroke();
  const U8 Character = static_cast<U8>(Key & 0xFF);
  const U8 ScanCode = static_cast<U8>(Key >> 8);
  return Character != 0 ? static_cast<I16>(Character) : static_cast<I16>(-ScanCode);
}

namespace {

// Position += (Table[a] x Factor) div 10: the product first, so that small
// factors are not rounded away, in wrapping 32-bit arithmetic.
I32 Advance(I32 Position, I32 TableValue, I32 Factor) {
  return Add32(Position, Mul32(TableValue, Factor) / 10);
}

void ActOnKey(Program& P, I16 Key) {
  FlightState& F = P.Flight;
  ViewState& V = P.View;
  switch (Key) {
    case KeyCode::Left: F.TurnRate = Sub16(F.TurnRate, 2); break;
    case KeyCode::Right: F.TurnRate = Add16(F.TurnRate, 2); break;
    case KeyCode::Up: F.Speed = Add32(F.Speed, 1); break;
    case KeyCode::Down: F.Speed = Sub32(F.Speed, 1); break;
    case KeyCode::Narrow:
      if (V.HalfWidth > 0) V.HalfWidth = Sub16(V.HalfWidth, 1);
      break;
    case KeyCode::Widen:
      if (V.HalfWidth < ScreenWidth / 2) V.HalfWidth = Add16(V.HalfWidth, 1);
      break;
    case KeyCode::Detail: V.LowDetail = !V.LowDetail; break;
    default: break;  // Esc included: the frame loop looks at LastKey
  }
}

}  // namespace

void MoveCamera(Program& P) {
  FlightState& F = P.Flight;
  const auto A = static_cast<std::size_t>(F.Heading & 2047);
  F.PosX = Advance(F.PosX, P.Tables.CosTable[A], F.Speed);
  F.PosY = Advance(F.PosY, P.Tables.SinTable[A], F.Speed);
}

void ApplyMouse(Program& P) {
  ControlState& C = P.Controls;
  FlightState& F = P.Flight;
  P.Machine.ReadMouseMotion(C.MouseDX, C.MouseDY);
  // 16-bit absolute values: -32768 stays negative and counts as small.
  const I16 AbsX = static_cast<I16>(C.MouseDX < 0 ? -C.MouseDX : C.MouseDX);
  const I16 AbsY = static_cast<I16>(C.MouseDY < 0 ? -C.MouseDY : C.MouseDY);
  if (AbsX <= 2 && AbsY <= 2) return;
  F.Speed = 0;
  F.TurnRate = 0;
  F.Heading = Add16(F.Heading, C.MouseDX);
  const auto A = static_cast<std::size_t>(F.Heading & 2047);
  // Away from the user (negative counts) is forward.
  F.PosX = Sub32(F.PosX, Mul32(P.Tables.CosTable[A], C.MouseDY) / 10);
  F.PosY = Sub32(F.PosY, Mul32(P.Tables.SinTable[A], C.MouseDY) / 10);
}

void DrainKeyboard(Program& P) {
  ControlState& C = P.Controls;
  while (KeyWaiting(P)) {
    C.LastKey = ReadKeyCode(P);
    // A keystroke with neither character nor scan code: the next one is
    // read at once, waiting if need be, and taken negated.
    if (C.LastKey == 0) C.LastKey = static_cast<I16>(-ReadKeyCode(P));
    ActOnKey(P, C.LastKey);
  }
}
