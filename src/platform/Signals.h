// Interrupts from outside (SIGINT, SIGTERM, SIGQUIT, and SIGHUP where the
// program was not started with it ignored). While the program still writes
// to standard output they end the process at once with exit code 255, as
// Ctrl-C did on the old machine; once the graphics phase has begun they only
// raise a flag, so that the backend can close its display and then end with
// the same code.
//
// The other signals that end a process (SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM)
// end the run in the same way, so that its outputs are finished, and then
// take their course: the process ends by the signal (TakeSignalCourse).
// SIGXFSZ is ignored: a write past the file-size limit fails as on a full
// disk, and is handled as one.
#pragma once

#include <csignal>

constexpr int InterruptExitCode = 255;

void InstallInterruptHandlers();
void EnterGraphicsPhase();
bool InterruptRequested();

// Ends the process by the signal that ended the run, where one of the
// signals that take their course did; returns otherwise.
void TakeSignalCourse();

// While one lives, the calling thread holds off the signals above, and so
// does every thread it starts: they are left to the frame loop's thread,
// whose blocking calls they must interrupt.
class SignalsHeldOff {
 public:
  SignalsHeldOff();
  ~SignalsHeldOff();
  SignalsHeldOff(const SignalsHeldOff&) = delete;
  SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

 private:
  sigset_t Before;
};
