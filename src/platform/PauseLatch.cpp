/*
 * Sorts each key press by tests whose order matters.
 */
#include "platform/PauseLatch.h"

PressFate PauseLatch::Press(HostKey Key, bool Ctrl, bool Repeat) {
  if (Key == HostKey::Pause && Ctrl) {
    HeldByKey = false;
    return PressFate::Deliver;
  }
  // Tested before the hold, so that a Pause key kept down cannot release it.
  if (Key == HostKey::Pause && Repeat) return PressFate::Consume;
  if (HeldByKey) {
    if (Key != HostKey::Modifier) HeldByKey = false;
    return PressFate::Consume;
  }
  if (Key == HostKey::Pause) {
    HeldByKey = true;
    return PressFate::Consume;
  }
  return PressFate::Deliver;
}
