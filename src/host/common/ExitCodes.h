// Exit codes of our own, beside those of the program itself (0 after Esc, 1
// "Out of memory.", 203 memory exhausted, 255 interrupted, and the error
// number of a failed progress dot), and the one list of all of them that
// --help and the manual page print.
#pragma once

#include <string_view>

// A bad option, value or flight script, an output file that cannot be
// created, two outputs (or an output and the script) that are one file, or
// a recorder that cannot start: found before the run starts.
constexpr int UsageExitCode = 2;
// No display for the window, or no terminal for the terminal backend.
constexpr int NoDisplayExitCode = 3;
// A trace, picture or recording failed while it was written; a trace that
// cannot be written ends the run at once.
constexpr int OutputFailedExitCode = 4;
// The display went away while the window was open (the X server gone, the
// window destroyed or its client killed from outside).
constexpr int DisplayLostExitCode = 5;

// The machine ran short of memory or threads during the run, where it
// could not be foreseen before it: one line says so, the outputs finished.
constexpr int ShortOfMemoryExitCode = 6;

struct ExitCodeNote {
  std::string_view Code;  // "0", "128 + N", "other"
  std::string_view Meaning;
};

// Every exit code, in the order the README's table lists them.
inline constexpr ExitCodeNote ExitCodeNotes[] = {
    {"0",
     "Esc pressed, window closed, script or --frames done (with no frame shown, as with "
     "--frames 0, no output file is written: one line says so); the screensaver ended by "
     "SIGTERM or by a key or mouse motion"},
    {"1", "\"Out of memory.\": the map blocks were not adjacent"},
    {"2",
     "a bad option, value or flight script, an output file that cannot be created, two outputs "
     "(or an output and the script) that are one file, a recorder that cannot start, or too "
     "little memory or threads for the enhanced picture: found before the run"},
    {"3",
     "no display could be opened for the window, or no terminal for the terminal backend "
     "(or one that cannot place its cursor: TERM=dumb)"},
    {"4",
     "a trace, picture, screenshot or recording failed while it was written; a trace that "
     "cannot be written ends the run at once"},
    {"5",
     "the display went away while the window was open (the X server gone, the window "
     "destroyed or its client killed from outside)"},
    {"6",
     "the machine ran short of memory or threads during the run (one line says so; the outputs "
     "are finished)"},
    {"203", "conventional memory exhausted"},
    {"255",
     "interrupted (Ctrl-C in the terminal, SIGINT, SIGTERM, SIGHUP or SIGQUIT, or the terminal "
     "closed); an output that stalled is named as not finished"},
    {"128 + N",
     "ended by another signal N that ends a process (SIGXCPU, SIGUSR1, SIGUSR2 and SIGALRM once "
     "the outputs are finished)"},
    {"other", "the error number of a progress dot that could not be written"},
};
