// The terminal backend: mode 13h shows video memory in the terminal with
// coloured half blocks (TerminalPicture), on the alternate screen with the
// cursor hidden and the terminal in raw mode; keys and SGR mouse reports
// come from standard input (TerminalKeyDecoder). Mode 03h gives the
// terminal back as it was found.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/BasicMachine.h"
#include "platform/terminal/TerminalPicture.h"

struct TerminalOptions {
  int Fps = 70;             // frames a second at most; 0: no pacing
  double MouseScale = 1.0;  // mickeys per pixel, the picture counted as 960 x 720
  std::optional<U32> FrameLimit;
  std::optional<ColourDepth> Depth;  // none: as COLORTERM says
};

// The backend, or nothing when standard input and output are not a
// terminal, or one that cannot show the picture (Error says why, in a few
// words to go into a sentence). Checked before anything is written on
// standard output.
std::unique_ptr<BasicMachine> OpenTerminalMachine(const MachineOptions& Machine,
                                                  const TerminalOptions& Options,
                                                  std::string& Error);
