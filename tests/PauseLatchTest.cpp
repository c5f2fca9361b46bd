// The Pause key as the PC had it: held until the next key, which is
// consumed; Ctrl+Pause is Ctrl-Break.
#include <gtest/gtest.h>

#include "platform/PauseLatch.h"

TEST(PauseLatch, EachPressFromARunningOrHeldProgram) {
  struct Case {
    bool PausedBefore;
    HostKey Key;
    bool Ctrl;
    bool Repeat;
    PressFate Fate;
    bool PausedAfter;
  };
  using enum HostKey;
  using enum PressFate;
  const Case Cases[] = {
      {false, Pause, false, false, Consume, true},  // Pause holds
      {false, Pause, true, false, Deliver, false},  // Ctrl+Pause is Ctrl-Break
      {false, Pause, false, true, Consume, false},  // a repeat of Pause after the release
      {false, Other, false, false, Deliver, false},
      {false, Other, true, false, Deliver, false},  // Ctrl-C and the like
      {false, Modifier, false, false, Deliver, false},
      {true, Other, false, false, Consume, false},  // the next key releases and is consumed
      {true, Other, false, true, Consume, false},   // a key's repeat is a key
      {true, Pause, false, false, Consume, false},  // so is Pause again
      {true, Pause, false, true, Consume, true},    // but not the Pause key still held
      {true, Pause, true, false, Deliver, false},   // Ctrl-Break releases and goes on
      {true, Modifier, false, false, Consume, true},
  };
  for (const Case& C : Cases) {
    PauseLatch Latch;
    if (C.PausedBefore) Latch.Press(Pause, false, false);
    ASSERT_EQ(Latch.Paused(), C.PausedBefore);
    EXPECT_EQ(Latch.Press(C.Key, C.Ctrl, C.Repeat), C.Fate)
        << static_cast<int>(C.Key) << " ctrl " << C.Ctrl << " repeat " << C.Repeat << " paused "
        << C.PausedBefore;
    EXPECT_EQ(Latch.Paused(), C.PausedAfter)
        << static_cast<int>(C.Key) << " ctrl " << C.Ctrl << " repeat " << C.Repeat << " paused "
        << C.PausedBefore;
  }
}

TEST(PauseLatch, FocusHoldsApartFromTheKey) {
  PauseLatch Latch;
  Latch.SetUnfocused(true);
  EXPECT_TRUE(Latch.Paused());
  // Without focus no key releases the hold, and a key typed meanwhile goes on.
  EXPECT_EQ(Latch.Press(HostKey::Other, false, false), PressFate::Deliver);
  Latch.Press(HostKey::Pause, false, false);
  Latch.SetUnfocused(false);
  EXPECT_TRUE(Latch.Paused()) << "the key's hold outlives the focus";
  EXPECT_EQ(Latch.Press(HostKey::Other, false, false), PressFate::Consume);
  EXPECT_FALSE(Latch.Paused());
}
