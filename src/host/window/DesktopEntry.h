// What pairs the window with the installed desktop entry, so that task bars
// and docks show it under the entry's name and icon: the window's class
// (WM_CLASS on X, the app id on Wayland), which is the entry's desktop id
// and its StartupWMClass, and the entry's icon, compiled in.
#pragma once

#include <cstddef>

struct SDL_Window;

// The desktop id, as cmake/Install.cmake names the entry (without .desktop).
extern const char* const DesktopId;

// packaging/icons/flyover-64.png, as the build read it.
extern const unsigned char WindowIconPng[];
extern const std::size_t WindowIconPngSize;

// Asks SDL for the class, unless the user's environment names another.
// Before SDL_Init.
void NameWindowClass();

// Gives Window the icon; without it where it cannot be decoded.
void SetWindowIcon(SDL_Window* Window);
