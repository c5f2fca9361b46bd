// What the entry point hangs on a machine besides the backend: each
// presented frame is handed to it before the backend shows the frame (so
// that a second view can take the frame's scene) and again once it was
// shown (so that traces and recordings have what the person saw), and the
// end of the run reaches it after the backend closed its display.
#pragma once

#include "platform/Platform.h"

class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // Frame was just presented; the backend has not shown it yet.
  virtual void Presented(const PresentedFrame&) {}
  // The backend has shown Frame; Machine takes messages for standard error
  // and ends the run when an output cannot go on.
  virtual void Shown(const PresentedFrame&, Platform&) {}
  // The run is over with ExitCode: returns the exit code to end with.
  virtual int Finish(int ExitCode, Platform&) { return ExitCode; }
};
