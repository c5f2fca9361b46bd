// The PC's Pause key: it holds whatever program runs until the next key is
// pressed, and that key is consumed; Ctrl+Pause is Ctrl-Break instead. A
// host passes every key press meant for the PC through the latch and draws
// no frame while it holds.
#pragma once

// A key press as the host sees it.
enum class HostKey {
  Pause,
  Modifier,  // Shift, Ctrl, Alt or a lock key on its own: it types nothing
  Other,
};

enum class PressFate {
  Deliver,  // on to the keyboard buffer as usual (Ctrl+Pause as Ctrl-Break)
  Consume,  // the press only held or released the program
};

class PauseLatch {
 public:
  // Pause without Ctrl holds the program; while it holds, the next press of
  // any key but a modifier releases it and is consumed. Ctrl+Pause always
  // goes on as Ctrl-Break, and releases a hold too. Repeat is the host's
  // key repeat: the Pause key does not repeat on the PC.
  PressFate Press(HostKey Key, bool Ctrl, bool Repeat);

  // Held also while the window has no focus, when the host is asked to.
  void SetUnfocused(bool Unfocused) { HeldUnfocused = Unfocused; }

  bool Paused() const { return HeldByKey || HeldUnfocused; }

 private:
  bool HeldByKey = false;
  bool HeldUnfocused = false;
};
