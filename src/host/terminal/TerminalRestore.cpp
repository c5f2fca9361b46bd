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

}  // namespace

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
