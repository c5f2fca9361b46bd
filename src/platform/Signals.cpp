#include "platform/Signals.h"

#include <unistd.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t GraphicsPhase = 0;
volatile std::sig_atomic_t Interrupted = 0;

void OnInterrupt(int) {
  if (!GraphicsPhase) _exit(InterruptExitCode);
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
  // A closed pipe on standard output is a failed write with its own error
  // number, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
}

void EnterGraphicsPhase() { GraphicsPhase = 1; }

bool InterruptRequested() { return Interrupted != 0; }
