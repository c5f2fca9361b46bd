// The page's keyboard events as keystrokes of the keyboard buffer: the same
// (character, scan code) pairs that the window backend puts there.
#pragma once

#include <optional>
#include <string_view>

#include "base/Arithmetic.h"
#include "platform/PauseLatch.h"

// Key is the event's `key` value; nothing for keys that the window ignores
// too (the page leaves keys pressed with Ctrl, Alt or Meta to the browser).
std::optional<U16> WebKeystroke(std::string_view Key);

// A key press on the page through the PC's pause latch, as the window's
// presses go: "Pause" holds the program, "Cancel" is Ctrl+Pause, and the
// keys that type nothing on their own do not end a pause.
PressFate WebPress(PauseLatch& Latch, std::string_view Key, bool Repeat);
