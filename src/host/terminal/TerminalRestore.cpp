#include "host/terminal/TerminalRestore.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// Every signal whose default ends the process, but for those that end the
// run through the backend (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU,
// SIGALRM, SIGUSR1, SIGUSR2) and those that are ignored (SIGPIPE, SIGXFSZ).
constexpr int CrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,    SIGILL,
                                SIGTRAP, SIGSYS,  SIGPROF, SIGVTALRM, SIGIO};
constexpr int CrashSignalCount = sizeof CrashSignals / sizeof CrashSignals[0];

// A signal handler reaches nothing but globals: what it needs is copied
// here while the terminal is in raw mode.
struct CrashRestore {
  volatile std::sig_atomic_t Armed = 0;
  int Input = -1;
  int Output = -1;
  termios Original{};
  struct sigaction Previous[CrashSignalCount] {};
  bool Caught[CrashSignalCount]{};  // not where the signal was ignored
};
CrashRestore Crash;

void OnCrash(int Signal) {
  if (Crash.Armed) {
    Crash.Armed = 0;
    RestoreTerminal(Crash.Input, Crash.Original, Crash.Output);
  }
  for (int K = 0; K < CrashSignalCount; ++K)
    if (CrashSignals[K] == Signal) sigaction(Signal, &Crash.Previous[K], nullptr);
  // Blocked until the handler returns; a fault then happens again anyway.
  raise(Signal);
}

volatile std::sig_atomic_t StopSeen = 0;
volatile std::sig_atomic_t ContinueSeen = 0;
struct sigaction BeforeStop {
}, BeforeContinue{};
bool StopsArmed = false;

void OnStopOrContinue(int Signal) {
  if (Signal == SIGTSTP)
    StopSeen = 1;
  else
    ContinueSeen = 1;
}

}  // namespace

void ArmStopNotes() {
  if (StopsArmed) return;
  struct sigaction Action {};
  Action.sa_handler = OnStopOrContinue;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGTSTP, nullptr, &BeforeStop);
  // A stop ignored (a shell without job control) stays ignored.
  if (BeforeStop.sa_handler != SIG_IGN) sigaction(SIGTSTP, &Action, nullptr);
  sigaction(SIGCONT, &Action, &BeforeContinue);
  StopSeen = 0;
  ContinueSeen = 0;
  StopsArmed = true;
}

void DisarmStopNotes() {
  if (!StopsArmed) return;
  sigaction(SIGTSTP, &BeforeStop, nullptr);
  sigaction(SIGCONT, &BeforeContinue, nullptr);
  StopsArmed = false;
}

bool StopNoted() {
  const bool Seen = StopSeen != 0;
  StopSeen = 0;
  return Seen;
}

bool ContinueNoted() {
  const bool Seen = ContinueSeen != 0;
  ContinueSeen = 0;
  return Seen;
}

void StopAsTold() {
  struct sigaction Default {
  }, Before{};
  Default.sa_handler = SIG_DFL;
  sigemptyset(&Default.sa_mask);
  sigaction(SIGTSTP, &Default, &Before);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &Before, nullptr);
}

void RestoreTerminal(int Input, const termios& Original, int Output) {
  // Only calls that are safe in a signal handler.
  const char* Next = LeaveScreenSequence.data();
  std::size_t Left = LeaveScreenSequence.size();
  while (Left > 0) {
    const ssize_t Written = write(Output, Next, Left);
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) break;
    Next += Written;
    Left -= static_cast<std::size_t>(Written);
  }
  tcsetattr(Input, TCSAFLUSH, &Original);
}

void ArmCrashRestore(int Input, const termios& Original, int Output) {
  Crash.Input = Input;
  Crash.Output = Output;
  Crash.Original = Original;
  struct sigaction Action {};
  Action.sa_handler = OnCrash;
  sigemptyset(&Action.sa_mask);
  for (int K = 0; K < CrashSignalCount; ++K) {
    sigaction(CrashSignals[K], nullptr, &Crash.Previous[K]);
    Crash.Caught[K] = Crash.Previous[K].sa_handler != SIG_IGN;
    if (Crash.Caught[K]) sigaction(CrashSignals[K], &Action, nullptr);
  }
  Crash.Armed = 1;
}

void DisarmCrashRestore() {
  if (!Crash.Armed) return;
  Crash.Armed = 0;
  for (int K = 0; K < CrashSignalCount; ++K)
    if (Crash.Caught[K]) sigaction(CrashSignals[K], &Crash.Previous[K], nullptr);
}
