// The SIMD twins of DrawSky and DrawSlice, one file of simd/ per
// instruction set, with the signatures of the reference bodies. Only the
// files for the processor the build targets are compiled.
#pragma once

#include "state/Program.h"

// x86-64: Sse2.cpp, Avx2.cpp.
void DrawSkySse2(Program& P, I32 PosX, I32 PosY, I16 Heading);
void DrawSliceSse2(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z);
void DrawSkyAvx2(Program& P, I32 PosX, I32 PosY, I16 Heading);
void DrawSliceAvx2(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z);

// aarch64: the NEON files.
void DrawSkyNeon(Program& P, I32 PosX, I32 PosY, I16 Heading);
void DrawSliceNeon(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z);
