// Exit codes of our own, beside those of the program itself (0 after Esc, 1
// "Out of memory.", 203 memory exhausted, 255 interrupted, and the error
// number of a failed progress dot).
#pragma once

// A bad option, value or flight script, an output file that cannot be
// created, two outputs (or an output and the script) that are one file, or
// a recorder that cannot start: found before the run starts.
constexpr int UsageExitCode = 2;
// No display for the window, or no terminal for the terminal backend.
constexpr int NoDisplayExitCode = 3;
// A trace, picture or recording failed while it was written; a trace that
// cannot be written ends the run at once.
constexpr int OutputFailedExitCode = 4;
