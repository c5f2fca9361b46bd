#include "host/window/WindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if FLYOVER_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cstdio>

#include "host/window/DesktopEntry.h"
#include "host/window/WindowMachine.h"

int FittingScale(int Scale, int PictureHeight, Extent Usable) {
  // On a usable 1280 x 720 with PictureHeight 240, scale 3 needs 720 + 40 = 760 rows and fails;
  // scale 2 needs 520 and fits.
  while (Scale > 1 && (Scale * ScreenWidth + FrameRoom.Width > Usable.Width ||
                       Scale * PictureHeight + FrameRoom.Height > Usable.Height))
    --Scale;
  return Scale;
}

Extent FittingSize(Extent Size, Extent Minimum, Extent Usable) {
  // The minimum is applied last, so it wins even where the desktop is smaller. Each direction is
  // cut separately, so the shape may change.
  return {std::max(Minimum.Width, std::min(Size.Width, Usable.Width - FrameRoom.Width)),
          std::max(Minimum.Height, std::min(Size.Height, Usable.Height - FrameRoom.Height))};
}

SDL_Window* WindowMachine::OpenFitted(int PictureHeight) {
  Extent Size{Chosen.Scale * ScreenWidth, Chosen.Scale * PictureHeight};
  SDL_Rect Usable{};
  if (SDL_GetDisplayUsableBounds(0, &Usable) == 0) {
    const Extent Desktop{Usable.w, Usable.h};
    if (Chosen.Width > 0 && Chosen.Height > 0) {
      Size = FittingSize({Chosen.Width, Chosen.Height}, {ScreenWidth, PictureHeight}, Desktop);
    } else if (const int Scale = FittingScale(Chosen.Scale, PictureHeight, Desktop);
               Scale != Chosen.Scale) {
      if (Chosen.ScaleGiven)
        std::fprintf(stderr,
                     "flyover: --scale %d does not fit the desktop's %d x %d: the window opens "
                     "at --scale %d\n",
                     Chosen.Scale, Usable.w, Usable.h, Scale);
      Size = {Scale * ScreenWidth, Scale * PictureHeight};
    }
  }
  Opened = Size;
  SDL_Window* Made =
      SDL_CreateWindow("flyover", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Size.Width,
                       Size.Height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!Made) return nullptr;
  SDL_SetWindowMinimumSize(Made, ScreenWidth, PictureHeight);
  SetWindowIcon(Made);
  return Made;
}

void WindowMachine::NoteResize(int Width, int Height) {
  // The size of the window, not of the desktop it fills in fullscreen; a
  // size back where it opened is a change only once another was noted.
  if (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) return;
  if (!Changed.Width && Extent{Width, Height} == Opened) return;
  Changed.Width = Width;
  Changed.Height = Height;
}

void WindowMachine::EnterFullscreen() {
  SDL_Rect Before{};
  SDL_GetWindowPosition(Window, &Before.x, &Before.y);
  SDL_GetWindowSize(Window, &Before.w, &Before.h);
  SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
#if FLYOVER_X11
  // With no window manager on the display (a kiosk started by xinit, say)
  // nobody acts on SDL's request: SDL takes the window for one that fills
  // the display while it keeps its size, and a corner of the picture
  // shows. There the window is placed over the display here.
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return;
  Display* Connection = Info.info.x11.display;
  const Atom Check = XInternAtom(Connection, "_NET_SUPPORTING_WM_CHECK", True);
  if (Check != None) {
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    const int Read = XGetWindowProperty(Connection, DefaultRootWindow(Connection), Check, 0, 1,
                                        False, XA_WINDOW, &Type, &Format, &Count, &After, &Data);
    if (Data) XFree(Data);
    if (Read == Success && Count > 0) return;
  }
  SDL_Rect Bounds{};
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(Window), 0), &Bounds) != 0) return;
  XMoveResizeWindow(Connection, Info.info.x11.window, Bounds.x, Bounds.y,
                    static_cast<unsigned>(Bounds.w), static_cast<unsigned>(Bounds.h));
  XRaiseWindow(Connection, Info.info.x11.window);
  XFlush(Connection);
  PlacedFrom = Before;
#endif
}
