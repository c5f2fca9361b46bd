// The keyboard buffer of the PC BIOS: a ring of keystrokes, oldest first.
// It holds 15 keystrokes (16 slots, one always empty so that a full ring can
// be told from an empty one); a keystroke arriving at a full buffer is lost.
#pragma once

#include <array>

#include "base/Arithmetic.h"

constexpr U16 Keystroke(U8 Character, U8 ScanCode) {
  return static_cast<U16>((ScanCode << 8) | Character);
}

class KeyboardBuffer {
 public:
  static constexpr int Capacity = 15;

  bool Empty() const { return Head == Tail; }
  bool Full() const { return Next(Tail) == Head; }

  // Returns false when the keystroke was lost to a full buffer.
  bool Put(U16 Key) {
    if (Full()) return false;
    Slots[Tail] = Key;
    Tail = Next(Tail);
    return true;
  }

  // The oldest keystroke; the buffer must not be empty.
  U16 Take() {
    U16 Key = Slots[Head];
    Head = Next(Head);
    return Key;
  }

 private:
  static int Next(int Slot) { return (Slot + 1) % (Capacity + 1); }
  std::array<U16, Capacity + 1> Slots{};
  int Head = 0;
  int Tail = 0;
};
