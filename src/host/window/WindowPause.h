// The window's key presses as the PC's pause latch (platform/PauseLatch.h)
// tells them apart: the Pause key, the keys that type nothing on their own,
// and every other key.
#pragma once

#include <SDL_scancode.h>

#include "platform/PauseLatch.h"

HostKey HostKeyOf(SDL_Scancode Key);
