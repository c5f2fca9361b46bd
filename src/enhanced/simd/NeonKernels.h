// The NEON kernels of the enhanced picture's strips, four 32-bit lanes a
// vector (the sky's sixteen 16-bit samples a pass): each gives the bytes
// of its plain twin in StripKernels.h. NEON is part of every aarch64
// processor, so they need no copy of the painter compiled apart. Their
// floats are multiplied and added apart, never fused, as the plain loops
// are.
#pragma once

#if defined(__aarch64__)
#include <arm_neon.h>

#include "enhanced/StripKernels.h"

struct NeonKernels {
  static constexpr bool Vector = true;

  // The map points of Count units, four at a time: bits 16 to 47 of each.
  static void Points(I64 PX, I64 PY, I64 StepX, I64 StepY, int Count, Samples& S) {
    int64x2_t X = {PX, PX + StepX}, Y = {PY, PY + StepY};
    const int64x2_t TwoX = vdupq_n_s64(2 * StepX), TwoY = vdupq_n_s64(2 * StepY);
    for (int K = 0; K < Count; K += 4) {
      const int64x2_t X2 = vaddq_s64(X, TwoX), Y2 = vaddq_s64(Y, TwoY);
      vst1q_s32(S.X + K, vcombine_s32(vshrn_n_s64(X, 16), vshrn_n_s64(X2, 16)));
      vst1q_s32(S.Y + K, vcombine_s32(vshrn_n_s64(Y, 16), vshrn_n_s64(Y2, 16)));
      X = vaddq_s64(X2, TwoX);
      Y = vaddq_s64(Y2, TwoY);
    }
  }

  // The samples four at a time, the cells read one by one and turned into
  // four vectors of their fields.
  static void SampleUnits(const Sampling& A, int Count, Samples& S) {
    const int32x4_t Camera = vdupq_n_s32(A.Camera);
    const float32x4_t Scale = vdupq_n_f32(A.Scale), Horizon = vdupq_n_f32(A.Horizon);
    const float32x4_t Bottom = vdupq_n_f32(A.Bottom), Zero = vdupq_n_f32(0.0f);
    const uint32x4_t Word = vdupq_n_u32(0xFFFF);
    const auto* Cells = reinterpret_cast<const U32*>(A.Cells);
    int K = 0;
    for (; K + 4 <= Count; K += 4) {
      const uint32x4_t X = vreinterpretq_u32_s32(vld1q_s32(S.X + K));
      const uint32x4_t Y = vreinterpretq_u32_s32(vld1q_s32(S.Y + K));
      const uint32x4_t At = vorrq_u32(vandq_u32(vshrq_n_u32(Y, 8), vdupq_n_u32(0xFF00)),
                                      vandq_u32(vshrq_n_u32(X, 16), vdupq_n_u32(0xFF)));
      const uint32x4_t C0 = vld1q_u32(Cells + 4 * vgetq_lane_u32(At, 0));
      const uint32x4_t C1 = vld1q_u32(Cells + 4 * vgetq_lane_u32(At, 1));
      const uint32x4_t C2 = vld1q_u32(Cells + 4 * vgetq_lane_u32(At, 2));
      const uint32x4_t C3 = vld1q_u32(Cells + 4 * vgetq_lane_u32(At, 3));
      const uint64x2_t T0 = vreinterpretq_u64_u32(vtrn1q_u32(C0, C1));
      const uint64x2_t T1 = vreinterpretq_u64_u32(vtrn2q_u32(C0, C1));
      const uint64x2_t T2 = vreinterpretq_u64_u32(vtrn1q_u32(C2, C3));
      const uint64x2_t T3 = vreinterpretq_u64_u32(vtrn2q_u32(C2, C3));
      const int32x4_t HeightBase = vreinterpretq_s32_u64(vtrn1q_u64(T0, T2));
      const int32x4_t ColourBase = vreinterpretq_s32_u64(vtrn2q_u64(T0, T2));
      const int32x4_t HeightSlopes = vreinterpretq_s32_u64(vtrn1q_u64(T1, T3));
      const int32x4_t ColourSlopes = vreinterpretq_s32_u64(vtrn2q_u64(T1, T3));
      const int32x4_t FX = vreinterpretq_s32_u32(vshrq_n_u32(vandq_u32(X, Word), 1));
      const int32x4_t FY = vreinterpretq_s32_u32(vshrq_n_u32(vandq_u32(Y, Word), 1));
      // Each pair of slopes, the first in the low half.
      const auto First = [](int32x4_t Pair) { return vshrq_n_s32(vshlq_n_s32(Pair, 16), 16); };
      const auto Second = [](int32x4_t Pair) { return vshrq_n_s32(Pair, 16); };
      const int32x4_t Sum =
          vmlaq_s32(vmlaq_s32(HeightBase, First(HeightSlopes), FX), Second(HeightSlopes), FY);
      const int32x4_t Rise = vsubq_s32(vnegq_s32(vshrq_n_s32(Sum, 8)), Camera);
      const float32x4_t Row = vaddq_f32(Horizon, vmulq_f32(vcvtq_f32_s32(Rise), Scale));
      vst1q_s32(S.Row + K, vcvtq_s32_f32(vminq_f32(vmaxq_f32(Row, Zero), Bottom)));
      const int32x4_t KX = vshrq_n_s32(vmulq_s32(First(ColourSlopes), FX), 7);
      const int32x4_t KY = vshrq_n_s32(vmulq_s32(Second(ColourSlopes), FY), 7);
      const uint32x4_t KXY = vreinterpretq_u32_s32(vaddq_s32(ColourBase, vaddq_s32(KX, KY)));
      vst1q_s32(S.Colour + K, vreinterpretq_s32_u32(vshrq_n_u32(vandq_u32(KXY, Word), 1)));
    }
    // The rest one at a time.
    if (K < Count) {
      Samples Rest;
      for (int J = K; J < Count; ++J) {
        Rest.X[J - K] = S.X[J];
        Rest.Y[J - K] = S.Y[J];
      }
      ::SampleUnits(A, Count - K, Rest);
      for (int J = K; J < Count; ++J) {
        S.Row[J] = Rest.Row[J - K];
        S.Colour[J] = Rest.Colour[J - K];
      }
    }
  }

  // The units under the shadow, four at a time.
  static U64 UnderShadow(const Samples& S, int Count, I32 ShadeX, I32 ShadeY) {
    const int32x4_t CX = vdupq_n_s32(ShadeX), CY = vdupq_n_s32(ShadeY);
    const int32x4_t Reach = vdupq_n_s32(ShadowReachFixed), Less = vdupq_n_s32(-ShadowReachFixed);
    // MapOffset: the difference's low 24 bits, sign extended.
    const auto Offset = [](int32x4_t A, int32x4_t B) {
      return vshrq_n_s32(vshlq_n_s32(vsubq_s32(A, B), 8), 8);
    };
    U64 Under = 0;
    int K = 0;
    for (; K + 4 <= Count; K += 4) {
      const int32x4_t SX = Offset(vld1q_s32(S.X + K), CX), SY = Offset(vld1q_s32(S.Y + K), CY);
      const uint32x4_t In = vandq_u32(vandq_u32(vcgtq_s32(SX, Less), vcltq_s32(SX, Reach)),
                                      vandq_u32(vcgtq_s32(SY, Less), vcltq_s32(SY, Reach)));
      Under |= U64{Bits(In)} << K;
    }
    for (; K < Count; ++K)
      if (::UnderShadow(MapOffset(S.X[K], ShadeX), MapOffset(S.Y[K], ShadeY))) Under |= U64{1} << K;
    return Under;
  }

  // The fog and the spans, four units at a time, with each unit's row and
  // the longest run from a row up to its top.
  static U64 FogAndSpans(Samples& S, I32 Fog, const I32* Top, int Count, I32* Rows, int& Longest) {
    const int32x4_t Lowering = vdupq_n_s32(Fog), Half = vdupq_n_s32(RowRound);
    int32x4_t Length = vdupq_n_s32(0);
    U64 Spans = 0;
    int K = 0;
    for (; K + 4 <= Count; K += 4) {
      vst1q_s32(S.Colour + K,
                vmaxq_s32(vsubq_s32(vld1q_s32(S.Colour + K), Lowering), vdupq_n_s32(0)));
      const int32x4_t Below = vshrq_n_s32(vaddq_s32(vld1q_s32(S.Row + K), Half), 8);
      vst1q_s32(Rows + K, Below);
      const int32x4_t Above = vld1q_s32(Top + K);
      Spans |= U64{Bits(vcgtq_s32(Above, Below))} << K;
      Length = vmaxq_s32(Length, vsubq_s32(Above, Below));
    }
    Longest = vmaxvq_s32(Length);
    return FogAndSpansFrom(K, S, Fog, Top, Count, Rows, Longest, Spans);
  }

  // The span set-up, four units at a time where any of them has a span:
  // every step exact in double, as the plain set-up works it out.
  static void SetUpSpans(const Samples& Far, const Samples& Near, const I32* Top, U64 Spans,
                         int Count, SpanStart& Out) {
    int K = 0;
    for (; K + 4 <= Count; K += 4)
      if ((Spans >> K) & 15) SetUpFour(Far, Near, Top, K, Out);
    ::SetUpSpans(Far, Near, Top, K < 64 ? Spans >> K << K : 0, Out);
  }

  // The span painting into columns (ColumnStride shades a column,
  // ColumnPadRows of them above row 0), eight rows a store, as the AVX2
  // painter paints them: the shades V >> 17 taken into 0 to 0xFFFF by
  // saturating narrowings.
  static void PaintColumns(const I32* Rows, int Longest, const SpanStart& From, const I32* Top,
                           U64 Spans, Shade* Columns, int ColumnStride) {
    const int Chunks = (Longest + 7) / 8;
    const auto Shades = [](int64x2_t A, int64x2_t B) {
      return vcombine_u32(vqmovun_s64(vshrq_n_s64(A, 17)), vqmovun_s64(vshrq_n_s64(B, 17)));
    };
    for (U64 Left = Spans; Left != 0; Left &= Left - 1) {
      const int K = std::countr_zero(Left);
      Shade* Column = Columns + static_cast<std::ptrdiff_t>(K) * ColumnStride;
      const I64 V = From.Value[K], Step = From.Step[K];
      if (Top[K] - 8 * Chunks < -ColumnPadRows) {
        PaintOwnRows(Column, Top[K], Rows[K], V, Step);
        continue;
      }
      // Rows Top - 8 to Top - 1, then the eight above them.
      int64x2_t A = {V - 7 * Step, V - 6 * Step}, B = {V - 5 * Step, V - 4 * Step};
      int64x2_t C = {V - 3 * Step, V - 2 * Step}, D = {V - Step, V};
      const int64x2_t Eight = vdupq_n_s64(8 * Step);
      Shade* Pixel = Column + Top[K] - 8;
      for (int Chunk = 0; Chunk < Chunks; ++Chunk, Pixel -= 8) {
        vst1q_u16(Pixel, vcombine_u16(vqmovn_u32(Shades(A, B)), vqmovn_u32(Shades(C, D))));
        A = vsubq_s64(A, Eight);
        B = vsubq_s64(B, Eight);
        C = vsubq_s64(C, Eight);
        D = vsubq_s64(D, Eight);
      }
    }
  }

  // Each unit's top lowered to its row where that lies above.
  static void RaiseTops(I32* Top, const I32* Rows, int Count) {
    int K = 0;
    for (; K + 4 <= Count; K += 4)
      vst1q_s32(Top + K, vminq_s32(vld1q_s32(Top + K), vld1q_s32(Rows + K)));
    for (; K < Count; ++K) Top[K] = std::min(Top[K], Rows[K]);
  }

  // Rows From to To (multiples of 16) of 64 columns into the tile's rows,
  // eight by eight.
  static void ColumnsToRows(const Shade* Columns, int ColumnStride, int From, int To, Shade* Tile) {
    const auto Zip32 = [](uint16x8_t A, uint16x8_t B, bool High) {
      const uint32x4_t X = vreinterpretq_u32_u16(A), Y = vreinterpretq_u32_u16(B);
      return vreinterpretq_u16_u32(High ? vzip2q_u32(X, Y) : vzip1q_u32(X, Y));
    };
    const auto Zip64 = [](uint16x8_t A, uint16x8_t B, bool High) {
      const uint64x2_t X = vreinterpretq_u64_u16(A), Y = vreinterpretq_u64_u16(B);
      return vreinterpretq_u16_u64(High ? vzip2q_u64(X, Y) : vzip1q_u64(X, Y));
    };
    for (int Y = From; Y < To; Y += 8)
      for (int X = 0; X < StripWidth; X += 8) {
        uint16x8_t R[8], T[8];
        for (int I = 0; I < 8; ++I)
          R[I] = vld1q_u16(Columns + static_cast<std::ptrdiff_t>(X + I) * ColumnStride + Y);
        // Columns 2i and 2i + 1 interleaved, rows 0-3 and 4-7.
        for (int I = 0; I < 8; I += 2) {
          T[I] = vzip1q_u16(R[I], R[I + 1]);
          T[I + 1] = vzip2q_u16(R[I], R[I + 1]);
        }
        // Columns 0-3 and 4-7, two rows a vector.
        for (int Q = 0; Q < 2; ++Q) {
          R[4 * Q] = Zip32(T[4 * Q], T[4 * Q + 2], false);          // rows 0, 1
          R[4 * Q + 1] = Zip32(T[4 * Q], T[4 * Q + 2], true);       // rows 2, 3
          R[4 * Q + 2] = Zip32(T[4 * Q + 1], T[4 * Q + 3], false);  // rows 4, 5
          R[4 * Q + 3] = Zip32(T[4 * Q + 1], T[4 * Q + 3], true);   // rows 6, 7
        }
        for (int J = 0; J < 4; ++J) {
          Shade* Out = Tile + static_cast<std::ptrdiff_t>(Y + 2 * J) * StripWidth + X;
          vst1q_u16(Out, Zip64(R[J], R[4 + J], false));
          vst1q_u16(Out + StripWidth, Zip64(R[J], R[4 + J], true));
        }
      }
  }

  // SkyUnits, the level's shifts and sizes constants.
  static void SkyUnits(const SkyPyramid& Sky, int L, int Blend, U32 U, U32 V, U32 DU, U32 DV,
                       int Count, int Width, Shade* Pixels) {
    ForSkyLevel(L, [&](auto Level) {
      SkyLevel<decltype(Level)::value>(Sky, Blend, U, V, DU, DV, Count, Width, Pixels);
    });
  }

 private:
  // One bit a lane of a mask, lane k in bit k.
  static unsigned Bits(uint32x4_t Mask) {
    const uint32x4_t Weights = {1, 2, 4, 8};
    return vaddvq_u32(vandq_u32(Mask, Weights));
  }

  // Whole numbers below 2^51 in two doubles, from two 32-bit lanes.
  static float64x2_t Wide(int32x2_t V) { return vcvtq_f64_s64(vmovl_s32(V)); }

  // The set-up of units K to K + 3, two at a time in double.
  static void SetUpFour(const Samples& Far, const Samples& Near, const I32* Top, int K,
                        SpanStart& Out) {
    const int32x4_t T = vld1q_s32(Far.Row + K), C = vld1q_s32(Far.Colour + K);
    const int32x4_t Y0 = vshrq_n_s32(vaddq_s32(T, vdupq_n_s32(RowRound)), 8);
    const int32x4_t Change = vsubq_s32(vld1q_s32(Near.Colour + K), C);
    const int32x4_t Run = vsubq_s32(vld1q_s32(Near.Row + K), T);
    const int32x4_t Offset = vsubq_s32(vaddq_s32(vshlq_n_s32(Y0, 8), vdupq_n_s32(128)), T);
    const int32x4_t Rows = vsubq_s32(vsubq_s32(vld1q_s32(Top + K), vdupq_n_s32(1)), Y0);
    for (int Half = 0; Half < 2; ++Half) {
      const auto Lanes = [Half](int32x4_t A) {
        return Wide(Half ? vget_high_s32(A) : vget_low_s32(A));
      };
      const float64x2_t Step =
          vrndq_f64(vdivq_f64(vmulq_f64(Lanes(Change), vdupq_n_f64(16777216.0)), Lanes(Run)));
      const float64x2_t Start =
          vaddq_f64(vmulq_f64(Lanes(C), vdupq_n_f64(65536.0)),
                    vrndq_f64(vmulq_f64(vmulq_f64(Step, Lanes(Offset)), vdupq_n_f64(1.0 / 256))));
      const float64x2_t Value = vaddq_f64(Start, vmulq_f64(Lanes(Rows), Step));
      const int At = K + 2 * Half;
      vst1q_s64(Out.Value + At, vcvtq_s64_f64(Value));
      vst1q_s64(Out.Step + At, vcvtq_s64_f64(Step));
      vst1q_f64(Out.Values + At, Value);
      vst1q_f64(Out.Steps + At, Step);
    }
  }

  // Sixteen samples' points less half a texel, four a vector, and their
  // upper 16 bits in two vectors: the texel's row or column over 8 + L
  // bits of fraction.
  struct SkyPoints {
    uint32x4_t P[4];
    uint16x8_t Low() const { return Upper(P[0], P[1]); }
    uint16x8_t High() const { return Upper(P[2], P[3]); }
    static uint16x8_t Upper(uint32x4_t A, uint32x4_t B) {
      return vuzp2q_u16(vreinterpretq_u16_u32(A), vreinterpretq_u16_u32(B));
    }
  };

  // SkyValue in sixteen 16-bit lanes (two vectors), for samples 0 to 15 of
  // level L from their points less half a texel, (U, V) the first one's.
  // Each sample's four texels are looked up in runs of 16 of four rows
  // where the samples lie within them, else read one by one.
  template <int L>
  static void SkyValues(const U8* Level, const SkyRuns<16, L>& Runs, U32 U, U32 V, U32 DU, U32 DV,
                        const SkyPoints& PU, const SkyPoints& PV, int16x8_t Out[2]) {
    constexpr int Stride = SkyPyramid::Stride(L);
    const uint16x8_t Rows[2] = {PU.Low(), PU.High()}, Columns[2] = {PV.Low(), PV.High()};
    uint8x16_t A, B, C, D;
    U32 Row, Column;
    if (Runs.Within(U, V, Row, Column)) {
      // Each sample's place in the four runs: 16 times its row from the
      // first, wrapping, and its column.
      const uint16x8_t FirstRow = vdupq_n_u16(static_cast<U16>(Row << (8 + L)));
      const uint16x8_t FirstColumn = vdupq_n_u16(static_cast<U16>(Column << (8 + L)));
      uint16x8_t At[2];
      for (int H = 0; H < 2; ++H)
        At[H] = vaddq_u16(vshlq_n_u16(vshrq_n_u16(vsubq_u16(Rows[H], FirstRow), 8 + L), 4),
                          vshrq_n_u16(vsubq_u16(Columns[H], FirstColumn), 8 + L));
      const uint8x16_t Index = vmovn_high_u16(vmovn_u16(At[0]), At[1]);
      const U8* First = Level + Column;
      const uint8x16x4_t Runs4 = {
          {vld1q_u8(First + Row * Stride), vld1q_u8(First + (Row + 1) * Stride),
           vld1q_u8(First + (Row + 2) * Stride), vld1q_u8(First + (Row + 3) * Stride)}};
      A = vqtbl4q_u8(Runs4, Index);
      B = vqtbl4q_u8(Runs4, vaddq_u8(Index, vdupq_n_u8(1)));
      C = vqtbl4q_u8(Runs4, vaddq_u8(Index, vdupq_n_u8(16)));
      D = vqtbl4q_u8(Runs4, vaddq_u8(Index, vdupq_n_u8(17)));
    } else {
      alignas(16) U8 Texels[4][16];
      for (int K = 0; K < 16; ++K, U += DU, V += DV) {
        const U8* Top = SkyTexels(Level, L, U, V, 0);
        const U8* Bottom = SkyTexels(Level, L, U, V, 1);
        Texels[0][K] = Top[0];
        Texels[1][K] = Top[1];
        Texels[2][K] = Bottom[0];
        Texels[3][K] = Bottom[1];
      }
      A = vld1q_u8(Texels[0]);
      B = vld1q_u8(Texels[1]);
      C = vld1q_u8(Texels[2]);
      D = vld1q_u8(Texels[3]);
    }
    // Across in 64ths, down in 256ths shifted for the rounding multiply.
    const uint16x8_t Six = vdupq_n_u16(0x3F);
    const uint8x16_t Across =
        vmovn_high_u16(vmovn_u16(vandq_u16(vshrq_n_u16(Columns[0], L + 2), Six)),
                       vandq_u16(vshrq_n_u16(Columns[1], L + 2), Six));
    const uint8x16_t Rest = vsubq_u8(vdupq_n_u8(64), Across);
    const uint16x8_t Byte = vdupq_n_u16(0xFF00);
    const uint16x8_t Top[2] = {
        vmlal_u8(vmull_u8(vget_low_u8(A), vget_low_u8(Rest)), vget_low_u8(B), vget_low_u8(Across)),
        vmlal_high_u8(vmull_high_u8(A, Rest), B, Across)};
    const uint16x8_t Bottom[2] = {
        vmlal_u8(vmull_u8(vget_low_u8(C), vget_low_u8(Rest)), vget_low_u8(D), vget_low_u8(Across)),
        vmlal_high_u8(vmull_high_u8(C, Rest), D, Across)};
    for (int H = 0; H < 2; ++H) {
      const int16x8_t Down =
          vreinterpretq_s16_u16(vshrq_n_u16(vandq_u16(vshlq_n_u16(Rows[H], 8 - L), Byte), 1));
      const int16x8_t Upper = vreinterpretq_s16_u16(Top[H]);
      Out[H] =
          vaddq_s16(Upper, vqrdmulhq_s16(vsubq_s16(vreinterpretq_s16_u16(Bottom[H]), Upper), Down));
    }
  }

  // SkyUnits at level L, sixteen samples at a time; the last few among
  // sixteen worked out whole.
  template <int L>
  static void SkyLevel(const SkyPyramid& Sky, int Blend, U32 U, U32 V, U32 DU, U32 DV, int Count,
                       int Width, Shade* Pixels) {
    constexpr U32 Half = 1u << (23 + L);
    constexpr int Next = L + 1 < SkyPyramid::Levels ? L + 1 : L;
    const U8* Level = Sky.Texels.data() + Sky.Offsets[L];
    const U8* Further = Sky.Texels.data() + Sky.Offsets[Next];
    const SkyRuns<16, L> Runs(DU, DV);
    const SkyRuns<16, Next> FurtherRuns(DU, DV);
    U32 UL = U - Half, VL = V - Half;
    const uint32x4_t Lanes = {0, 1, 2, 3};
    SkyPoints PU, PV;
    for (int Q = 0; Q < 4; ++Q) {
      PU.P[Q] = vmlaq_n_u32(vdupq_n_u32(UL + static_cast<U32>(4 * Q) * DU), Lanes, DU);
      PV.P[Q] = vmlaq_n_u32(vdupq_n_u32(VL + static_cast<U32>(4 * Q) * DV), Lanes, DV);
    }
    const uint32x4_t StepU = vdupq_n_u32(16 * DU), StepV = vdupq_n_u32(16 * DV);
    const uint32x4_t Halves = vdupq_n_u32(Half);
    const int16x8_t Toward = vdupq_n_s16(static_cast<I16>(Blend << 7));
    const int16x8_t Ramp = vdupq_n_s16(0x4000 + 32);
    for (int K = 0; K < Count; K += 16) {
      int16x8_t Value[2];
      SkyValues<L>(Level, Runs, UL, VL, DU, DV, PU, PV, Value);
      if (Next != L && Blend) {
        SkyPoints FU, FV;
        for (int Q = 0; Q < 4; ++Q) {
          FU.P[Q] = vsubq_u32(PU.P[Q], Halves);
          FV.P[Q] = vsubq_u32(PV.P[Q], Halves);
        }
        int16x8_t Beyond[2];
        SkyValues<Next>(Further, FurtherRuns, UL - Half, VL - Half, DU, DV, FU, FV, Beyond);
        for (int H = 0; H < 2; ++H)
          Value[H] = vaddq_s16(Value[H], vqrdmulhq_s16(vsubq_s16(Beyond[H], Value[H]), Toward));
      }
      // Each shade into Width pixels.
      alignas(16) Shade Shades[32];
      for (int H = 0; H < 2; ++H) {
        const uint16x8_t Eight = vreinterpretq_u16_s16(vaddq_s16(Value[H], Ramp));
        if (Width == 1) {
          vst1q_u16(Shades + 8 * H, Eight);
        } else {
          vst1q_u16(Shades + 16 * H, vzip1q_u16(Eight, Eight));
          vst1q_u16(Shades + 16 * H + 8, vzip2q_u16(Eight, Eight));
        }
      }
      std::copy(Shades, Shades + std::min(16, Count - K) * Width, Pixels + K * Width);
      UL += 16 * DU;
      VL += 16 * DV;
      for (int Q = 0; Q < 4; ++Q) {
        PU.P[Q] = vaddq_u32(PU.P[Q], StepU);
        PV.P[Q] = vaddq_u32(PV.P[Q], StepV);
      }
    }
  }
};

#endif
