// A window for the screensaver's tests, made as xscreensaver makes one:
// an X window of WIDTH x HEIGHT, mapped, its id printed in hex on standard
// output; it stays until standard input closes, and so can outlive the
// program that draws into it.
//   flyover_test_window WIDTH HEIGHT
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int Count, char** Arguments) {
  if (Count != 3) {
    std::fputs("usage: flyover_test_window WIDTH HEIGHT\n", stderr);
    return 2;
  }
  Display* Shown = XOpenDisplay(nullptr);
  if (!Shown) {
    std::fputs("flyover_test_window: no display\n", stderr);
    return 3;
  }
  const int Screen = DefaultScreen(Shown);
  const Window Made = XCreateSimpleWindow(
      Shown, RootWindow(Shown, Screen), 0, 0, static_cast<unsigned>(std::atoi(Arguments[1])),
      static_cast<unsigned>(std::atoi(Arguments[2])), 0, 0, BlackPixel(Shown, Screen));
  XStoreName(Shown, Made, "test window");
  XMapWindow(Shown, Made);
  XSync(Shown, False);
  std::printf("0x%lx\n", Made);
  std::fflush(stdout);
  char Byte;
  while (read(0, &Byte, 1) > 0) {
  }
  XCloseDisplay(Shown);
  return 0;
}
