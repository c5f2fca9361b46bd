#include "host/Fly.h"

#include "shell/Startup.h"

int Fly(BasicMachine& Machine) {
  Program P(Machine);
  return Machine.Finish(RunProgram(P));
}
