// The ways of drawing the sky and the terrain slices. DrawSky and DrawSlice
// are the reference bodies; their SIMD twins in simd/, named for their
// instruction set, give the same bytes and leave the same state. A path is
// one row of kernels, and the program draws with the fastest row this
// processor runs, chosen once.
#pragma once

#include <string_view>
#include <vector>

#include "state/Program.h"

enum class RenderPath { Scalar, Sse2, Avx2, Neon };

using SkyKernel = void(Program& P, I32 PosX, I32 PosY, I16 Heading);
using SliceKernel = void(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z);

struct RenderKernels {
  RenderPath Path;
  SkyKernel* DrawSky;
  SliceKernel* DrawSlice;
};

std::string_view RenderPathName(RenderPath Path);
// Built into this program and run by this processor, slowest first; the
// scalar path always is.
std::vector<RenderPath> SupportedRenderPaths();
bool RenderPathSupported(RenderPath Path);
// The kernels of a supported path; any other path gets the scalar ones.
const RenderKernels& KernelsOf(RenderPath Path);
// The fastest supported path, or the one the build pins (FLYOVER_RENDER_PATH)
// where the processor runs it.
RenderPath SelectRenderPath();
// KernelsOf(SelectRenderPath()), chosen at the first call.
const RenderKernels& ChosenKernels();
