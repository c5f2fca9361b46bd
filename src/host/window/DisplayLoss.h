// Losing the display while the window is open: the X server gone, or the
// window's client killed from outside (xkill). The X library would print
// its own message and end the process with exit code 1; instead OnLoss is
// called with what happened, from inside the X library, and must end the
// process itself without touching the display again.
#pragma once

#include <functional>
#include <string>

struct SDL_Window;

// Watches the X connection that SDL opened, if it opened one (nothing to
// watch on another video driver), and Window on it. OnLoss must not return.
void WatchDisplay(SDL_Window* Window, std::function<void(const std::string& What)> OnLoss);
