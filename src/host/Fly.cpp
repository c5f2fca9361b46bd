/*
 * Runs the program, finishes the backend, then ends its output line.
 */
#include "host/Fly.h"

#include "shell/Startup.h"

int Fly(BasicMachine& Machine) {
  Program P(Machine);
  const int ExitCode = Machine.Finish(RunProgram(P));
  Machine.EndOutputLine();
  return ExitCode;
}
