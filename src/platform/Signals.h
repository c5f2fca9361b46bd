// Interrupts from outside (SIGINT, SIGTERM, SIGQUIT, and SIGHUP where the
// program was not started with it ignored). While the program still writes
// to standard output they end the process at once with exit code 255, as
// Ctrl-C did on the old machine; once the graphics phase has begun they only
// raise a flag, so that the backend can close its display and then end with
// the same code.
#pragma once

constexpr int InterruptExitCode = 255;

void InstallInterruptHandlers();
void EnterGraphicsPhase();
bool InterruptRequested();
