// Keys and mouse motion turned into flight.
#pragma once

#include "state/Program.h"

// Key codes of the keys the program acts on. A keystroke with a character
// gives its code; one without gives minus its scan code.
namespace KeyCode {
constexpr I16 Left = -75;
constexpr I16 Right = -77;
constexpr I16 Up = -72;
constexpr I16 Down = -80;
constexpr I16 Narrow = 60;  // "<"
constexpr I16 Widen = 62;   // ">"
constexpr I16 Detail = 33;  // "!"
constexpr I16 Escape = 27;
}  // namespace KeyCode

bool KeyWaiting(Program& P);
// The oldest keystroke's code, waiting for one if none is buffered.
I16 ReadKeyCode(Program& P);

// Advances the camera along the heading of the frame just drawn.
void MoveCamera(Program& P);
// Mouse look and move; motion of at most 2 mickeys on both axes is dropped.
void ApplyMouse(Program& P);
// Reads and acts on every buffered key; LastKey keeps the last one read.
void DrainKeyboard(Program& P);
