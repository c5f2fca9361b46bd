// Giving the terminal back as it was found. The sequence that leaves the
// picture turns mouse reports off, resets the colours, erases the picture
// with the cursor at home (a terminal resized meanwhile may otherwise carry
// it over to the main screen), shows the cursor and leaves the alternate
// screen; the saved modes undo raw mode. A crash (SIGSEGV, SIGABRT, SIGBUS,
// SIGFPE, SIGILL, ...) or any other signal that ends the process by default
// (SIGPROF, SIGIO, ...) restores both in the graphics phase before the
// signal takes its course, so that the shell is not left in raw mode. The
// interrupts (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and the signals that end
// the run before taking their course (SIGUSR1, SIGALRM, ...) end it through
// the backend, which restores the terminal as after Esc.
#pragma once

#include <termios.h>

#include <string_view>

constexpr std::string_view LeaveScreenSequence =
    "\x1b[?1003l\x1b[?1006l\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";

// Restores the terminal: writes LeaveScreenSequence to Output and sets the
// modes of Input back to Original, discarding unread input.
void RestoreTerminal(int Input, const termios& Original, int Output);

// From now on such a signal restores the terminal, then is raised again
// with the handler that was there before; a signal ignored stays ignored.
void ArmCrashRestore(int Input, const termios& Original, int Output);
void DisarmCrashRestore();

// While armed, SIGTSTP and SIGCONT are only noted: the backend gives the
// terminal back and stops at its next chance (StopNoted), and takes the
// terminal again, drawing all of it anew, once continued (ContinueNoted;
// also after a SIGSTOP, which no program can catch). Each returns whether
// it was noted since it was last asked, and forgets it.
void ArmStopNotes();
void DisarmStopNotes();
bool StopNoted();
bool ContinueNoted();

// Stops the process as SIGTSTP does by default; returns once continued.
void StopAsTold();
