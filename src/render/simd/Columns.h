// What the x86 slice kernels share: the walk along a slice's columns and
// the horizontal extremes of eight 16-bit lanes (SSE2, part of every
// x86-64 processor).
#pragma once

#include <emmintrin.h>

#include "state/Program.h"

#define FLYOVER_INLINE inline __attribute__((always_inline))

// What one slice needs of the frame.
struct SliceSetting {
  U8* FrameBuffer;
  I16* ColumnTop;
  I16 CameraAltitude;
  I16 Z;
  U16 Fog;
  bool LowDetail;
};

// The first column's sample point and the step between columns.
struct ColumnWalk {
  SliceSetting Setting;
  int Columns;
  I32 StepX, StepY, X, Y;
};

inline ColumnWalk StartWalk(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z) {
  ColumnWalk W{{P.View.FrameBuffer, P.Render.ColumnTop.data(), P.Render.CameraAltitude, Z,
                static_cast<U16>(4 * Z), P.View.LowDetail},
               P.View.LowDetail ? 80 : 160,
               0,
               0,
               0,
               0};
  W.StepX = Sub32(RX, LX) / W.Columns;
  W.StepY = Sub32(RY, LY) / W.Columns;
  W.X = Add32(LX, W.StepX / 2);
  W.Y = Add32(LY, W.StepY / 2);
  return W;
}

// Heights and colours of up to 160 columns.
struct Samples {
  alignas(32) I16 Heights[ScreenWidth / 2];
  alignas(32) I16 Colours[ScreenWidth / 2];
};

FLYOVER_INLINE int HorizontalMin(__m128i V) {
  V = _mm_min_epi16(V, _mm_shuffle_epi32(V, 0x4E));
  V = _mm_min_epi16(V, _mm_shuffle_epi32(V, 0xB1));
  V = _mm_min_epi16(V, _mm_srli_epi32(V, 16));
  return static_cast<I16>(_mm_cvtsi128_si32(V));
}

FLYOVER_INLINE int HorizontalMax(__m128i V) {
  V = _mm_max_epi16(V, _mm_shuffle_epi32(V, 0x4E));
  V = _mm_max_epi16(V, _mm_shuffle_epi32(V, 0xB1));
  V = _mm_max_epi16(V, _mm_srli_epi32(V, 16));
  return static_cast<I16>(_mm_cvtsi128_si32(V));
}
