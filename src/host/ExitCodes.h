// Exit codes of our own, beside those of the program itself (0 after Esc, 1
// "Out of memory.", 203 memory exhausted, 255 interrupted, and the error
// number of a failed progress dot). README's table and --help list them all.
#pragma once

// A bad option, value or flight script, or an output file that cannot be
// created: found before the run starts.
constexpr int UsageExitCode = 2;
// No display for the window, or no terminal for the terminal backend.
constexpr int NoDisplayExitCode = 3;
// A trace, picture or recording failed while it was written.
constexpr int OutputFailedExitCode = 4;
// The display went away while the window was open (the X server gone, the
// window destroyed or its client killed from outside).
constexpr int DisplayLostExitCode = 5;
