#include "platform/Signals.h"

#include <pthread.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t GraphicsPhase = 0;
volatile std::sig_atomic_t Interrupted = 0;
volatile std::sig_atomic_t CourseSignal = 0;  // the signal to end by, once the outputs are done

constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};
constexpr int CourseSignals[] = {SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM};

void OnInterrupt(int) {
  if (!GraphicsPhase) _exit(InterruptExitCode);
  Interrupted = 1;
}

void OnCourseSignal(int Number) {
  if (!GraphicsPhase) {
    // Nothing is made before the first frame: nothing to finish.
    signal(Number, SIG_DFL);
    raise(Number);
    return;
  }
  CourseSignal = Number;
  Interrupted = 1;
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction Action {};
  Action.sa_handler = OnInterrupt;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGINT, &Action, nullptr);
  sigaction(SIGTERM, &Action, nullptr);
  sigaction(SIGQUIT, &Action, nullptr);
  // A hang-up (the terminal or the connection to it gone) alike, unless the
  // program was started with it ignored, as nohup starts it.
  struct sigaction Before {};
  if (sigaction(SIGHUP, nullptr, &Before) == 0 && Before.sa_handler != SIG_IGN)
    sigaction(SIGHUP, &Action, nullptr);
  struct sigaction Course {};
  Course.sa_handler = OnCourseSignal;
  sigemptyset(&Course.sa_mask);
  for (const int Number : CourseSignals)
    if (sigaction(Number, nullptr, &Before) == 0 && Before.sa_handler != SIG_IGN)
      sigaction(Number, &Course, nullptr);
  // A closed pipe on standard output is a failed write with its own error
  // number, not a silent death; a file grown past its limit alike.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void EnterGraphicsPhase() { GraphicsPhase = 1; }

bool InterruptRequested() { return Interrupted != 0; }

void TakeSignalCourse() {
  const int Number = CourseSignal;
  if (!Number) return;
  std::signal(Number, SIG_DFL);
  sigset_t Only;
  sigemptyset(&Only);
  sigaddset(&Only, Number);
  pthread_sigmask(SIG_UNBLOCK, &Only, nullptr);
  raise(Number);
}

SignalsHeldOff::SignalsHeldOff() {
  sigset_t Held;
  sigemptyset(&Held);
  for (const int Number : InterruptSignals) sigaddset(&Held, Number);
  for (const int Number : CourseSignals) sigaddset(&Held, Number);
  pthread_sigmask(SIG_BLOCK, &Held, &Before);
}

SignalsHeldOff::~SignalsHeldOff() { pthread_sigmask(SIG_SETMASK, &Before, nullptr); }
