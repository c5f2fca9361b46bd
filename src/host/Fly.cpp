#include "host/Fly.h"

#include "shell/Startup.h"

int Fly(BasicMachine& Machine, const WorldChoice& World) {
  Program P(Machine, World);
  const int ExitCode = Machine.Finish(RunProgram(P));
  Machine.EndOutputLine();
  return ExitCode;
}
