// The SIMD versions of the sky and the slices, for x86-64 only. Each gives
// the same bytes and leaves the same state as its scalar reference.
#pragma once

#include "shell/Program.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define FLYOVER_X86_PATHS 1

void DrawSliceSse2(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z);
void DrawSliceAvx2(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z);
void DrawSkyAvx2(Program& P, I32 PosX, I32 PosY, I16 Heading);
#endif
