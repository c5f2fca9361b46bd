// The ways of drawing the sky and the terrain slices: the plain scalar code,
// which is the reference, and SIMD versions that give the same bytes. The
// fastest one the processor supports is picked at run time.
#pragma once

#include <array>
#include <string_view>

enum class RenderPath { Scalar, Sse2, Avx2, Neon };

constexpr std::array<RenderPath, 4> AllRenderPaths{RenderPath::Scalar, RenderPath::Sse2,
                                                   RenderPath::Avx2, RenderPath::Neon};

std::string_view RenderPathName(RenderPath Path);
// Built into this program and runnable on this processor. The draw
// functions given a path that is not run the scalar one instead.
bool RenderPathSupported(RenderPath Path);
RenderPath FastestRenderPath();
