// Exit codes of our own, beside those of the program itself (0 after Esc, 1
// "Out of memory.", 203 memory exhausted, 255 interrupted, and the error
// number of a failed progress dot).
#pragma once

constexpr int UsageExitCode = 2;         // a bad option, value or flight script
constexpr int NoDisplayExitCode = 3;     // the window backend found no display
constexpr int OutputFailedExitCode = 4;  // a trace, picture or recording could not be written
