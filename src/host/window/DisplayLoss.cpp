#include "host/window/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <utility>

namespace {

// The few X library calls needed, looked up in the library SDL loaded: the
// program is not linked to it, and has no display but SDL's.
decltype(&XDisplayString) NameOf = nullptr;
XErrorHandler Previous = nullptr;
std::function<void(const std::string&)> Lost;
::Window Watched = 0;

// "the display :1", or just "the display" when it has no name.
std::string TheDisplay(Display* Connection) {
  const char* Name = NameOf && Connection ? NameOf(Connection) : nullptr;
  return Name && *Name ? std::string("the display ") + Name : "the display";
}

// The X library ends the process once this returns: Lost does not return,
// and should it, the process still ends here.
int OnIoError(Display* Connection) {
  Lost(TheDisplay(Connection) +
       " went away (the X server ended the connection: it stopped, or the window was killed "
       "from outside)");
  std::_Exit(EXIT_FAILURE);
}

// The window destroyed from outside makes every later request on it fail;
// the X library's default would end the process with exit code 1. Other
// errors are SDL's to handle.
int OnError(Display* Connection, XErrorEvent* Report) {
  if ((Report->error_code != BadWindow && Report->error_code != BadDrawable) ||
      Report->resourceid != Watched)
    return Previous ? Previous(Connection, Report) : 0;
  Lost("the window on " + TheDisplay(Connection) + " was destroyed from outside");
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

void WatchDisplay(SDL_Window* Window, std::function<void(const std::string& What)> OnLoss) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return;
  // SDL has the X library loaded: the same one is asked for its calls.
  void* Library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!Library) return;
  auto SetIoErrorHandler =
      reinterpret_cast<decltype(&XSetIOErrorHandler)>(dlsym(Library, "XSetIOErrorHandler"));
  auto SetErrorHandler =
      reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(Library, "XSetErrorHandler"));
  NameOf = reinterpret_cast<decltype(&XDisplayString)>(dlsym(Library, "XDisplayString"));
  if (!SetIoErrorHandler || !SetErrorHandler) return;
  Lost = std::move(OnLoss);
  Watched = Info.info.x11.window;
  SetIoErrorHandler(OnIoError);
  Previous = SetErrorHandler(OnError);
}
