// The NEON kernels of the enhanced picture's strips, four 32-bit lanes a
// vector: each gives the bytes of its plain twin in StripKernels.h. NEON is
// part of every aarch64 processor, so they need no copy of the painter
// compiled apart. Their floats are multiplied and added apart, never fused,
// as the plain loops are.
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

  // SkyUnits one pixel a sample, four at a time.
  static void SkyUnits(const SkyPyramid& Sky, int L, int Blend, U32 U, U32 V, U32 DU, U32 DV,
                       int Count, Shade* Pixels) {
    const U32* Level = Sky.Pairs.data() + Sky.Offsets[L];
    const U32* Next = Blend ? Sky.Pairs.data() + Sky.Offsets[L + 1] : Level;
    const uint32x4_t Lanes = {0, 1, 2, 3};
    uint32x4_t LU = vmlaq_n_u32(vdupq_n_u32(U), Lanes, DU);
    uint32x4_t LV = vmlaq_n_u32(vdupq_n_u32(V), Lanes, DV);
    const uint32x4_t FourU = vdupq_n_u32(4 * DU), FourV = vdupq_n_u32(4 * DV);
    const uint32x4_t Keep = vdupq_n_u32(static_cast<U32>(256 - Blend));
    const uint32x4_t Toward = vdupq_n_u32(static_cast<U32>(Blend));
    const uint32x4_t Ramp = vdupq_n_u32(0x4000 + 32);
    int K = 0;
    for (; K + 4 <= Count; K += 4) {
      uint32x4_t Value = SkyValues(Level, L, LU, LV);
      if (Blend)
        Value = vshrq_n_u32(
            vmlaq_u32(vmulq_u32(Value, Keep), SkyValues(Next, L + 1, LU, LV), Toward), 8);
      vst1_u16(Pixels + K, vmovn_u32(vaddq_u32(Ramp, vshrq_n_u32(Value, 2))));
      LU = vaddq_u32(LU, FourU);
      LV = vaddq_u32(LV, FourV);
    }
    ::SkyUnits(Sky, L, Blend, U + static_cast<U32>(K) * DU, V + static_cast<U32>(K) * DV, DU, DV,
               Count - K, 1, Pixels + K);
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

  // Lane k of Base[Index[k]].
  static uint32x4_t Gather(const U32* Base, uint32x4_t Index) {
    uint32x4_t R = vdupq_n_u32(Base[vgetq_lane_u32(Index, 0)]);
    R = vsetq_lane_u32(Base[vgetq_lane_u32(Index, 1)], R, 1);
    R = vsetq_lane_u32(Base[vgetq_lane_u32(Index, 2)], R, 2);
    return vsetq_lane_u32(Base[vgetq_lane_u32(Index, 3)], R, 3);
  }

  // SkyValue in four lanes, from the level's pairs of texels.
  static uint32x4_t SkyValues(const U32* Level, int L, uint32x4_t U, uint32x4_t V) {
    const uint32x4_t Half = vdupq_n_u32(1u << (23 + L));
    const uint32x4_t UL = vsubq_u32(U, Half), VL = vsubq_u32(V, Half);
    // Right shifts by negative counts.
    const int32x4_t Index = vdupq_n_s32(-(24 + L)), Fraction = vdupq_n_s32(-(16 + L));
    const int32x4_t SideBits = vdupq_n_s32(8 - L);
    const uint32x4_t Mask = vdupq_n_u32((1u << (8 - L)) - 1), Byte = vdupq_n_u32(0xFF);
    const uint32x4_t Whole = vdupq_n_u32(256), Low = vdupq_n_u32(0xFFFF);
    const uint32x4_t R = vshlq_u32(UL, Index);
    const uint32x4_t R0 = vshlq_u32(R, SideBits);
    const uint32x4_t R1 = vshlq_u32(vandq_u32(vaddq_u32(R, vdupq_n_u32(1)), Mask), SideBits);
    const uint32x4_t C0 = vshlq_u32(VL, Index);
    const uint32x4_t FU = vandq_u32(vshlq_u32(UL, Fraction), Byte);
    const uint32x4_t FV = vandq_u32(vshlq_u32(VL, Fraction), Byte);
    const uint32x4_t Row0 = Gather(Level, vaddq_u32(R0, C0));
    const uint32x4_t Row1 = Gather(Level, vaddq_u32(R1, C0));
    const uint32x4_t NotFV = vsubq_u32(Whole, FV), NotFU = vsubq_u32(Whole, FU);
    const uint32x4_t A =
        vmlaq_u32(vmulq_u32(vandq_u32(Row0, Low), NotFV), vshrq_n_u32(Row0, 16), FV);
    const uint32x4_t B =
        vmlaq_u32(vmulq_u32(vandq_u32(Row1, Low), NotFV), vshrq_n_u32(Row1, 16), FV);
    return vshrq_n_u32(vmlaq_u32(vmulq_u32(A, NotFU), B, FU), 16);
  }
};

#endif
