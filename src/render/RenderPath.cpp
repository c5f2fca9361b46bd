#include "render/RenderPath.h"

#include "render/simd/Neon.h"

std::string_view RenderPathName(RenderPath Path) {
  switch (Path) {
    case RenderPath::Scalar: return "scalar";
    case RenderPath::Sse2: return "sse2";
    case RenderPath::Avx2: return "avx2";
    case RenderPath::Neon: return "neon";
  }
  return "unknown";
}

bool RenderPathSupported(RenderPath Path) {
  switch (Path) {
    case RenderPath::Scalar: return true;
#if defined(__x86_64__) && defined(__GNUC__)
    case RenderPath::Sse2: return true;  // part of every x86-64 processor
    case RenderPath::Avx2: return __builtin_cpu_supports("avx2");
#else
    case RenderPath::Sse2:
    case RenderPath::Avx2: return false;
#endif
#ifdef FLYOVER_NEON_PATHS
    case RenderPath::Neon: return true;  // part of every 64-bit ARM processor
#else
    case RenderPath::Neon: return false;
#endif
  }
  return false;
}

RenderPath FastestRenderPath() {
  if (RenderPathSupported(RenderPath::Neon)) return RenderPath::Neon;
  if (RenderPathSupported(RenderPath::Avx2)) return RenderPath::Avx2;
  if (RenderPathSupported(RenderPath::Sse2)) return RenderPath::Sse2;
  return RenderPath::Scalar;
}
