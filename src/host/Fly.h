// The program run on a backend, from start-up to the exit code of the
// process: what both entry points and the tests of whole runs call.
#pragma once

#include "platform/BasicMachine.h"
#include "state/Program.h"

// Runs the program on Machine; the backend then writes what it still has
// to write (which may turn a clean end into a failed output's exit code).
int Fly(BasicMachine& Machine);

// RunProgram(P), but a machine short of memory or threads mid-run (what
// could not be foreseen before it) ends it with one line on standard error
// and ShortOfMemoryExitCode, so that the backend still finishes its outputs.
int RunCaught(Program& P);
