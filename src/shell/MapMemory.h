// Memory for the two 64 KB maps and the frame buffer.
#pragma once

#include "state/Program.h"
#include "state/RuntimeError.h"

constexpr int NotAdjacentExitCode = 1;

// A block of Size bytes; when the memory is exhausted, ends the process with
// run-time error 203 at Where.
MemoryBlock AllocateBlock(Program& P, U16 Size, CodeLocation Where);

// Obtains each map as two 32 KB halves and accepts a pair only when the
// second half starts exactly 32 KB after the first, so that a 16-bit
// MapIndex addresses the whole map. Otherwise "Out of memory." and exit 1.
void AllocateMaps(Program& P);
