/*
 * Passes the window's class to SDL through environment variables and decodes the built-in PNG into
 * the window's icon; a failure anywhere on the icon's way leaves the window without it.
 */
#include "host/window/DesktopEntry.h"

#include <SDL.h>
#include <png.h>

#include <cstdlib>
#include <vector>

const char* const DesktopId = FLYOVER_DESKTOP_ID;

void NameWindowClass() {
  // SDL reads these when it opens the display; a value the user set wins.
  setenv("SDL_VIDEO_X11_WMCLASS", DesktopId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", DesktopId, 0);
}

void SetWindowIcon(SDL_Window* Window) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&Image, WindowIconPng, WindowIconPngSize)) return;
  Image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> Pixels(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr)) {
    png_image_free(&Image);
    return;
  }
  const int Width = static_cast<int>(Image.width);
  // The surface borrows Pixels and does not copy them, so the vector has to outlive it; 4 * Width
  // is the length of a row in bytes.
  SDL_Surface* Icon = SDL_CreateRGBSurfaceWithFormatFrom(
      Pixels.data(), Width, static_cast<int>(Image.height), 32, 4 * Width, SDL_PIXELFORMAT_RGBA32);
  if (!Icon) return;
  SDL_SetWindowIcon(Window, Icon);
  SDL_FreeSurface(Icon);
}
