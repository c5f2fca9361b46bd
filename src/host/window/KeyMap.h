// Keys pressed in the window, as the PC keyboard would deliver them to the
// BIOS keyboard buffer, and the keys that the window keeps for itself.
#pragma once

#include <SDL_keyboard.h>

#include <optional>

#include "base/Arithmetic.h"

// Keys that the window handles and the program never sees.
enum class WindowCommand {
  None,
  ToggleFullscreen,
  Screenshot,       // at the shape shown
  ScreenshotDrawn,  // as drawn: the exact 320 x 200 frame, or the enhanced picture
  ToggleRecording,
  ReleaseMouse,
  SwitchPictures,
  ToggleTiming,
  // The display's choices, as their options make them.
  ToggleSquarePixels,
  ToggleIntegerScale,
  ToggleWidescreen,
  ToggleSmooth,
};

WindowCommand WindowCommandFor(const SDL_Keysym& Key);

// The PC scan code of a physical key, or 0 for a key the PC keyboard lacks.
U8 PcScanCode(SDL_Scancode Key);

// The keystroke of a key press, or nothing: printable characters arrive as
// text instead, so that they follow the keyboard layout.
std::optional<U16> KeystrokeForKey(const SDL_Keysym& Key);

// The keystroke of typed text: one printable ASCII character, with the scan
// code of the key that typed it.
std::optional<U16> KeystrokeForText(const char* Text, U8 ScanCode);
