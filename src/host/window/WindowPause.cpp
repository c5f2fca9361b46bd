/*
 * Sorts keys by scancode; the range test relies on SDL numbering the Ctrl, Shift, Alt and GUI keys
 * consecutively.
 */
#include "host/window/WindowPause.h"

HostKey HostKeyOf(SDL_Scancode Key) {
  if (Key == SDL_SCANCODE_PAUSE) return HostKey::Pause;
  if ((Key >= SDL_SCANCODE_LCTRL && Key <= SDL_SCANCODE_RGUI) || Key == SDL_SCANCODE_CAPSLOCK ||
      Key == SDL_SCANCODE_NUMLOCKCLEAR || Key == SDL_SCANCODE_SCROLLLOCK)
    return HostKey::Modifier;
  return HostKey::Other;
}
