// The window backend: mode 13h opens an SDL window that shows video memory
// through the palette at the 4:3 shape of the old display; keys and mouse
// motion come from the window.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/BasicMachine.h"

struct WindowOptions {
  int Fps = 70;  // frames shown per second at most; 0: no pacing
  double MouseScale = 1.0;  // mickeys per pixel of relative motion
  std::optional<U32> FrameLimit;
};

// The backend, or nothing when no display can be opened (Error says why).
// Checked before anything is written on standard output.
std::unique_ptr<BasicMachine> OpenWindowMachine(const MachineOptions& Machine,
                                                const WindowOptions& Options, std::string& Error);
