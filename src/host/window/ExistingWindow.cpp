// The screensaver: the window backend drawing into an X window that another
// program made (xscreensaver, or its settings' preview). The window is
// theirs: its title, size, pointer and life are left alone, and the run
// ends cleanly on SIGTERM, on a key, a click or on mouse motion.
#include <SDL.h>

#include "host/window/ForeignInput.h"
#include "host/window/WindowMachine.h"

#ifdef FLYOVER_X11
#include <X11/Xlib.h>

namespace {

// Xlib ends the process on an error unless it is handled: a window id that
// names no window is asked about first, with a handler that only notes it.
bool Failed = false;
int NoteFailure(Display*, XErrorEvent*) {
  Failed = true;
  return 0;
}

bool WindowExists(unsigned long Id) {
  Display* Connection = XOpenDisplay(nullptr);
  if (!Connection) return false;
  Failed = false;
  auto* Before = XSetErrorHandler(NoteFailure);
  XWindowAttributes Attributes{};
  const bool Found = XGetWindowAttributes(Connection, Id, &Attributes) != 0 && !Failed;
  XSetErrorHandler(Before);
  XCloseDisplay(Connection);
  return Found;
}

}  // namespace

struct ForeignInput::Connection {
  Display* Shown = nullptr;
};

ForeignInput::ForeignInput(unsigned long Id) : X(std::make_unique<Connection>()) {
  X->Shown = XOpenDisplay(nullptr);
  if (!X->Shown) return;
  // Clicks go to one client only: the window's owner may have them already
  // (BadAccess, and nothing selected), and keeps them.
  Failed = false;
  auto* Before = XSetErrorHandler(NoteFailure);
  XSelectInput(X->Shown, Id, KeyPressMask | PointerMotionMask | ButtonPressMask);
  XSync(X->Shown, False);
  if (Failed) XSelectInput(X->Shown, Id, KeyPressMask | PointerMotionMask);
  XSync(X->Shown, False);
  XSetErrorHandler(Before);
}

ForeignInput::~ForeignInput() {
  if (X->Shown) XCloseDisplay(X->Shown);
}

bool ForeignInput::Touched() {
  if (!X->Shown) return false;
  while (XPending(X->Shown) > 0) {
    XEvent Event;
    XNextEvent(X->Shown, &Event);
    if (Event.type == KeyPress || Event.type == ButtonPress || Event.type == MotionNotify)
      return true;
  }
  return false;
}
#else
struct ForeignInput::Connection {};
ForeignInput::ForeignInput(unsigned long) {}
ForeignInput::~ForeignInput() = default;
bool ForeignInput::Touched() { return false; }
#endif

SDL_Window* WindowMachine::OpenExisting() {
#ifdef FLYOVER_X11
  if (!WindowExists(Chosen.ExistingWindow)) {
    SDL_SetError("no X window %#lx on the display", Chosen.ExistingWindow);
    return nullptr;
  }
#endif
  // The accelerated renderer may draw into it with OpenGL.
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  Foreign = std::make_unique<ForeignInput>(Chosen.ExistingWindow);
  return SDL_CreateWindowFrom(reinterpret_cast<void*>(Chosen.ExistingWindow));
}

bool WindowMachine::HandleExisting(const SDL_Event& Event) {
  switch (Event.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN: End(0);
    case SDL_MOUSEMOTION:
      // The first motion only tells where the pointer is.
      if (PointerKnown) End(0);
      PointerKnown = true;
      return true;
    case SDL_TEXTINPUT: return true;
    default: return false;
  }
}
