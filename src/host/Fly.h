// The program run on a backend, from start-up to the exit code of the
// process: what both entry points and the tests of whole runs call.
#pragma once

#include "platform/BasicMachine.h"
#include "state/Program.h"

// Runs the program on Machine over World; the backend then writes what it still has
// to write (which may turn a clean end into a failed output's exit code).
int Fly(BasicMachine& Machine, const WorldChoice& World = {});
