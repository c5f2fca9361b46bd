#include "host/window/DisplayLoss.h"

#include <dlfcn.h>

#include <cstdlib>
#include <utility>

namespace {

// The few X library calls needed, looked up in the library SDL loaded: the
// program is not linked to it, and has no display but SDL's.
struct XErrorReport {
  int Type;
  void* Display;
  unsigned long ResourceId;
  unsigned long Serial;
  unsigned char ErrorCode;
  unsigned char RequestCode;
  unsigned char MinorCode;
};
using IoErrorHandler = int (*)(void* Display);
using ErrorHandler = int (*)(void* Display, XErrorReport* Report);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using DisplayString = char* (*)(void* Display);

std::function<void(const std::string&)> Lost;
DisplayString NameOf = nullptr;
ErrorHandler Previous = nullptr;

// "the display :1", or just "the display" when it has no name.
std::string TheDisplay(void* Display) {
  const char* Name = NameOf && Display ? NameOf(Display) : nullptr;
  return Name && *Name ? std::string("the display ") + Name : "the display";
}

// The X library ends the process once this returns: Lost does not return,
// and should it, the process still ends here.
int OnIoError(void* Display) {
  Lost(TheDisplay(Display) +
       " went away (the X server ended the connection: it stopped, or the window was killed "
       "from outside)");
  std::_Exit(EXIT_FAILURE);
}

// The window destroyed from outside makes every later request on it fail;
// the X library's default would end the process with exit code 1.
int OnError(void* Display, XErrorReport* Report) {
  constexpr unsigned char BadWindow = 3;
  constexpr unsigned char BadDrawable = 9;
  if (Report->ErrorCode != BadWindow && Report->ErrorCode != BadDrawable)
    return Previous ? Previous(Display, Report) : 0;
  Lost("the window on " + TheDisplay(Display) + " was destroyed from outside");
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

void WatchDisplay(std::function<void(const std::string& What)> OnLoss) {
  // Only when SDL has the X library loaded already.
  void* Library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!Library) return;
  auto SetIo = reinterpret_cast<SetIoErrorHandler>(dlsym(Library, "XSetIOErrorHandler"));
  auto Set = reinterpret_cast<SetErrorHandler>(dlsym(Library, "XSetErrorHandler"));
  NameOf = reinterpret_cast<DisplayString>(dlsym(Library, "XDisplayString"));
  if (!SetIo || !Set) return;
  Lost = std::move(OnLoss);
  SetIo(OnIoError);
  Previous = Set(OnError);
}
