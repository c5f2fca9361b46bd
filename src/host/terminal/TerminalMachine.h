// The terminal backend: mode 13h shows video memory in the terminal with
// coloured half blocks (TerminalPicture), on the alternate screen with the
// cursor hidden and the terminal in raw mode, with the way out written
// over it at first; keys and SGR mouse reports come from standard input
// (TerminalKeyDecoder). Mode 03h gives the terminal back as it was found.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/terminal/TerminalPicture.h"
#include "platform/BasicMachine.h"

// The line over the picture at Tick (1 for the first frame) of a flight at
// Fps frames a second (0: unpaced, counted as the default 70): "Esc leaves"
// for its first three seconds of ticks, since Ctrl-C, a key to the program
// as on the old PC, does not leave; then nothing. Counted in ticks, so that
// the same tick shows the same on every machine.
std::string_view LeavingNoteAt(U32 Tick, int Fps);

// The backend, or nothing when standard input and output are not a
// terminal, or one that cannot show the picture (Error says why, in a few
// words to go into a sentence). Checked before anything is written on
// standard output. Pointer motion counts the picture as 960 x 720 pixels.
// Depth forces the colours; without it they are as COLORTERM says.
std::unique_ptr<BasicMachine> OpenTerminalMachine(const MachineOptions& Machine,
                                                  std::optional<ColourDepth> Depth,
                                                  std::string& Error);
