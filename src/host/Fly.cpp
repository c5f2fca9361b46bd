#include "host/Fly.h"

#include "shell/Startup.h"

int Fly(BasicMachine& Machine) {
  Program P(Machine);
  const int ExitCode = Machine.Finish(RunProgram(P));
  Machine.EndOutputLine();
  return ExitCode;
}

int Fly(OpenedBackend& Backend, const CommandLineOptions& Options) {
  if (Options.Autopilot) Backend.Machine->FlyByAutopilot(Options.AutopilotSeed);
  const int ExitCode =
      Backend.Enhanced ? FlyEnhanced(*Backend.Machine, *Backend.Enhanced) : Fly(*Backend.Machine);
  if (Backend.Landed) Backend.Landed();
  return ExitCode;
}
