// The program's skeleton: start-up in its fixed order, the frame loop, and
// the return to text mode.
#pragma once

#include "shell/Program.h"

void StartUp(Program& P);
// Runs frames until the last key read in a frame's drain is Esc.
void RunFrameLoop(Program& P);
void ShutDown(Program& P);

// The whole run; ends through Machine.ExitProcess.
[[noreturn]] void RunProgram(Program& P);
