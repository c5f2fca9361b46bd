#include "host/Fly.h"

#include <new>
#include <string>
#include <system_error>

#include "host/common/ExitCodes.h"
#include "shell/Startup.h"

int RunCaught(Program& P) {
  std::string Line;
  try {
    return RunProgram(P);
  } catch (const std::bad_alloc&) {
    Line = "flyover: out of memory while flying\n";
  } catch (const std::system_error& Failure) {
    Line = "flyover: the machine is short of resources while flying: " + Failure.code().message() +
           "\n";
  }
  P.Machine.WriteStandardError(Line.c_str(), Line.size());
  return ShortOfMemoryExitCode;
}

int Fly(BasicMachine& Machine, const WorldChoice& World) {
  Program P(Machine, World);
  const int ExitCode = Machine.Finish(RunCaught(P));
  Machine.EndOutputLine();
  return ExitCode;
}

int Fly(OpenedBackend& Backend, const CommandLineOptions& Options, const WorldChoice& World) {
  if (Options.Autopilot) Backend.Machine->FlyByAutopilot(Options.AutopilotSeed);
  const int ExitCode = Backend.Enhanced ? FlyEnhanced(*Backend.Machine, *Backend.Enhanced, World)
                                        : Fly(*Backend.Machine, World);
  if (Backend.Landed) Backend.Landed();
  return ExitCode;
}
