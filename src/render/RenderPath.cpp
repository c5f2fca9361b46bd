#include "render/RenderPath.h"

#include <iterator>

#include "render/Sky.h"
#include "render/Slice.h"
#include "render/simd/Kernels.h"

namespace {

// Slowest first. The build defines FLYOVER_X86_PATHS or FLYOVER_NEON_PATHS
// when it compiles the matching files of simd/.
constexpr RenderKernels Table[] = {
    {RenderPath::Scalar, DrawSky, DrawSlice},
#if defined(FLYOVER_X86_PATHS)
    {RenderPath::Sse2, DrawSkySse2, DrawSliceSse2},
    {RenderPath::Avx2, DrawSkyAvx2, DrawSliceAvx2},
#elif defined(FLYOVER_NEON_PATHS)
    {RenderPath::Neon, DrawSkyNeon, DrawSliceNeon},
#endif
};

// Whether the processor runs a path that the table holds.
bool ProcessorRuns([[maybe_unused]] RenderPath Path) {
#if defined(FLYOVER_X86_PATHS)
  if (Path == RenderPath::Avx2) return __builtin_cpu_supports("avx2");
#endif
  // SSE2 is part of every x86-64 processor, NEON of every aarch64 one.
  return true;
}

const RenderKernels* Find(RenderPath Path) {
  for (const RenderKernels& Row : Table)
    if (Row.Path == Path) return ProcessorRuns(Path) ? &Row : nullptr;
  return nullptr;
}

}  // namespace

std::string_view RenderPathName(RenderPath Path) {
  switch (Path) {
    case RenderPath::Scalar: return "scalar";
    case RenderPath::Sse2: return "sse2";
    case RenderPath::Avx2: return "avx2";
    case RenderPath::Neon: return "neon";
  }
  return "unknown";
}

std::vector<RenderPath> SupportedRenderPaths() {
  std::vector<RenderPath> Paths;
  for (const RenderKernels& Row : Table)
    if (ProcessorRuns(Row.Path)) Paths.push_back(Row.Path);
  return Paths;
}

bool RenderPathSupported(RenderPath Path) { return Find(Path) != nullptr; }

const RenderKernels& KernelsOf(RenderPath Path) {
  const RenderKernels* Row = Find(Path);
  return Row ? *Row : Table[0];
}

RenderPath SelectRenderPath() {
#ifdef FLYOVER_RENDER_PATH
  if (RenderPathSupported(RenderPath::FLYOVER_RENDER_PATH)) return RenderPath::FLYOVER_RENDER_PATH;
#endif
  for (auto Row = std::rbegin(Table); Row != std::rend(Table); ++Row)
    if (ProcessorRuns(Row->Path)) return Row->Path;
  return RenderPath::Scalar;
}

const RenderKernels& ChosenKernels() {
  static const RenderKernels& Chosen = KernelsOf(SelectRenderPath());
  return Chosen;
}
