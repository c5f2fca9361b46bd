// The sky and the slices in NEON lanes, for 64-bit ARM, where NEON is part
// of every processor: chosen when the program is compiled. Each gives the
// same bytes and leaves the same state as its scalar reference.
#pragma once

#include "shell/Program.h"

#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FLYOVER_NEON_PATHS 1

void DrawSliceNeon(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z);
void DrawSkyNeon(Program& P, I32 PosX, I32 PosY, I16 Heading);
#endif
