// A person at a screensaver's window: SDL selects no input on a window that
// another program made, so a key, a click or pointer motion in it is asked
// for here, on an X connection of its own. xscreensaver's own window keeps
// the clicks to itself (only one client may have them): it ends its hacks
// itself.
#pragma once

#include <memory>

class ForeignInput {
 public:
  // Watches the X window Id; watches nothing where there is no X.
  explicit ForeignInput(unsigned long Id);
  ~ForeignInput();
  ForeignInput(const ForeignInput&) = delete;
  ForeignInput& operator=(const ForeignInput&) = delete;

  // Whether a key was pressed, a button clicked or the pointer moved in the
  // window since it was watched. Never waits.
  bool Touched();

 private:
  struct Connection;
  std::unique_ptr<Connection> X;
};
