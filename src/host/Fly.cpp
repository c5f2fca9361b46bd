/*
 * Flies the program on an opened machine, with or without enhanced pictures, and returns the exit
 * code that the machine's Finish gives.
 */
#include "host/Fly.h"

#include "shell/Startup.h"

int Fly(BasicMachine& Machine, const WorldChoice& World) {
  Program P(Machine, World);
  const int ExitCode = Machine.Finish(RunProgram(P));
  Machine.EndOutputLine();
  return ExitCode;
}

int Fly(OpenedBackend& Backend, const CommandLineOptions& Options, const WorldChoice& World) {
  if (Options.Autopilot) Backend.Machine->FlyByAutopilot(Options.AutopilotSeed);
  const int ExitCode = Backend.Enhanced ? FlyEnhanced(*Backend.Machine, *Backend.Enhanced, World)
                                        : Fly(*Backend.Machine, World);
  // Landed may be empty; it runs only after the flight has finished and cannot change the exit
  // code.
  if (Backend.Landed) Backend.Landed();
  return ExitCode;
}
