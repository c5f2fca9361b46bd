// The window's keys as the pause latch tells them apart.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <utility>

#include "host/window/WindowPause.h"

// Checks that HostKeyOf sorts keys by scancode alone: Pause is a kind of its own, the lock keys
// count as modifiers beside Ctrl, Shift, Alt and GUI, and letters, arrows, Esc and Application are
// Other.
TEST(WindowPause, KeysAsTheLatchTellsThemApart) {
  const std::pair<SDL_Scancode, HostKey> Cases[] = {
      {SDL_SCANCODE_PAUSE, HostKey::Pause},
      {SDL_SCANCODE_LCTRL, HostKey::Modifier},
      {SDL_SCANCODE_LSHIFT, HostKey::Modifier},
      {SDL_SCANCODE_RALT, HostKey::Modifier},
      {SDL_SCANCODE_RGUI, HostKey::Modifier},
      {SDL_SCANCODE_CAPSLOCK, HostKey::Modifier},
      {SDL_SCANCODE_NUMLOCKCLEAR, HostKey::Modifier},
      {SDL_SCANCODE_SCROLLLOCK, HostKey::Modifier},
      {SDL_SCANCODE_A, HostKey::Other},
      {SDL_SCANCODE_RIGHT, HostKey::Other},
      {SDL_SCANCODE_ESCAPE, HostKey::Other},
      {SDL_SCANCODE_APPLICATION, HostKey::Other},
  };
  // SDL's name for the key marks the failing row.
  for (auto [Key, Kind] : Cases) EXPECT_EQ(HostKeyOf(Key), Kind) << SDL_GetScancodeName(Key);
}
