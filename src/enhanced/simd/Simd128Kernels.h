// The WebAssembly SIMD kernels of the enhanced picture's strips, for the
// page built with them (-msimd128), four 32-bit lanes a vector (the sky's
// eight 16-bit samples a pass): each gives the bytes of its plain twin in
// StripKernels.h. WebAssembly has no fused multiply-add here, so the
// floats round as the plain loops' do.
#pragma once

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

#include "enhanced/StripKernels.h"

struct Simd128Kernels {
  static constexpr bool Vector = true;

  // The map points of Count units, four at a time: bits 16 to 47 of each.
  static void Points(I64 PX, I64 PY, I64 StepX, I64 StepY, int Count, Samples& S) {
    v128_t X = wasm_i64x2_make(PX, PX + StepX), Y = wasm_i64x2_make(PY, PY + StepY);
    const v128_t TwoX = wasm_i64x2_splat(2 * StepX), TwoY = wasm_i64x2_splat(2 * StepY);
    for (int K = 0; K < Count; K += 4) {
      const v128_t X2 = wasm_i64x2_add(X, TwoX), Y2 = wasm_i64x2_add(Y, TwoY);
      wasm_v128_store(S.X + K, PointBits(X, X2));
      wasm_v128_store(S.Y + K, PointBits(Y, Y2));
      X = wasm_i64x2_add(X2, TwoX);
      Y = wasm_i64x2_add(Y2, TwoY);
    }
  }

  // The samples four at a time, the cells read one by one and turned into
  // four vectors of their fields.
  static void SampleUnits(const Sampling& A, int Count, Samples& S) {
    const v128_t Word = wasm_i32x4_splat(0xFFFF), Camera = wasm_i32x4_splat(A.Camera);
    const v128_t Scale = wasm_f32x4_splat(A.Scale), Horizon = wasm_f32x4_splat(A.Horizon);
    const v128_t Bottom = wasm_f32x4_splat(A.Bottom), Zero = wasm_f32x4_splat(0.0f);
    const auto* Cells = reinterpret_cast<const U32*>(A.Cells);
    int K = 0;
    for (; K + 4 <= Count; K += 4) {
      const v128_t X = wasm_v128_load(S.X + K), Y = wasm_v128_load(S.Y + K);
      const v128_t At = wasm_v128_or(wasm_v128_and(wasm_u32x4_shr(Y, 8), wasm_i32x4_splat(0xFF00)),
                                     wasm_v128_and(wasm_u32x4_shr(X, 16), wasm_i32x4_splat(0xFF)));
      const v128_t C0 =
          wasm_v128_load(Cells + 4 * static_cast<U32>(wasm_i32x4_extract_lane(At, 0)));
      const v128_t C1 =
          wasm_v128_load(Cells + 4 * static_cast<U32>(wasm_i32x4_extract_lane(At, 1)));
      const v128_t C2 =
          wasm_v128_load(Cells + 4 * static_cast<U32>(wasm_i32x4_extract_lane(At, 2)));
      const v128_t C3 =
          wasm_v128_load(Cells + 4 * static_cast<U32>(wasm_i32x4_extract_lane(At, 3)));
      const v128_t T0 = wasm_i32x4_shuffle(C0, C1, 0, 4, 2, 6);
      const v128_t T1 = wasm_i32x4_shuffle(C0, C1, 1, 5, 3, 7);
      const v128_t T2 = wasm_i32x4_shuffle(C2, C3, 0, 4, 2, 6);
      const v128_t T3 = wasm_i32x4_shuffle(C2, C3, 1, 5, 3, 7);
      const v128_t HeightBase = wasm_i64x2_shuffle(T0, T2, 0, 2);
      const v128_t ColourBase = wasm_i64x2_shuffle(T0, T2, 1, 3);
      const v128_t HeightSlopes = wasm_i64x2_shuffle(T1, T3, 0, 2);
      const v128_t ColourSlopes = wasm_i64x2_shuffle(T1, T3, 1, 3);
      // The fractions side by side in each lane, X in the low half.
      const v128_t F =
          wasm_v128_or(wasm_u32x4_shr(wasm_v128_and(X, Word), 1),
                       wasm_v128_and(wasm_i32x4_shl(Y, 15), wasm_i32x4_splat(0x7FFF0000)));
      const v128_t Sum = wasm_i32x4_add(HeightBase, wasm_i32x4_dot_i16x8(HeightSlopes, F));
      const v128_t Rise = wasm_i32x4_sub(wasm_i32x4_neg(wasm_i32x4_shr(Sum, 8)), Camera);
      const v128_t Row =
          wasm_f32x4_add(Horizon, wasm_f32x4_mul(wasm_f32x4_convert_i32x4(Rise), Scale));
      wasm_v128_store(S.Row + K, wasm_i32x4_trunc_sat_f32x4(
                                     wasm_f32x4_pmin(wasm_f32x4_pmax(Row, Zero), Bottom)));
      const v128_t KX =
          wasm_i32x4_shr(wasm_i32x4_dot_i16x8(wasm_v128_and(ColourSlopes, Word), F), 7);
      const v128_t KY =
          wasm_i32x4_shr(wasm_i32x4_dot_i16x8(wasm_v128_andnot(ColourSlopes, Word), F), 7);
      const v128_t KXY = wasm_i32x4_add(ColourBase, wasm_i32x4_add(KX, KY));
      wasm_v128_store(S.Colour + K, wasm_u32x4_shr(wasm_v128_and(KXY, Word), 1));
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
    const v128_t CX = wasm_i32x4_splat(ShadeX), CY = wasm_i32x4_splat(ShadeY);
    const v128_t Reach = wasm_i32x4_splat(ShadowReachFixed);
    const v128_t Less = wasm_i32x4_splat(-ShadowReachFixed);
    // MapOffset: the difference's low 24 bits, sign extended.
    const auto Offset = [](v128_t A, v128_t B) {
      return wasm_i32x4_shr(wasm_i32x4_shl(wasm_i32x4_sub(A, B), 8), 8);
    };
    U64 Under = 0;
    int K = 0;
    for (; K + 4 <= Count; K += 4) {
      const v128_t SX = Offset(wasm_v128_load(S.X + K), CX);
      const v128_t SY = Offset(wasm_v128_load(S.Y + K), CY);
      const v128_t In =
          wasm_v128_and(wasm_v128_and(wasm_i32x4_gt(SX, Less), wasm_i32x4_lt(SX, Reach)),
                        wasm_v128_and(wasm_i32x4_gt(SY, Less), wasm_i32x4_lt(SY, Reach)));
      Under |= U64{wasm_i32x4_bitmask(In)} << K;
    }
    for (; K < Count; ++K)
      if (::UnderShadow(MapOffset(S.X[K], ShadeX), MapOffset(S.Y[K], ShadeY))) Under |= U64{1} << K;
    return Under;
  }

  // The fog and the spans, four units at a time, with each unit's row and
  // the longest run from a row up to its top.
  static U64 FogAndSpans(Samples& S, I32 Fog, const I32* Top, int Count, I32* Rows, int& Longest) {
    const v128_t Lowering = wasm_i32x4_splat(Fog), Half = wasm_i32x4_splat(RowRound);
    const v128_t None = wasm_i32x4_splat(0);
    v128_t Length = None;
    U64 Spans = 0;
    int K = 0;
    for (; K + 4 <= Count; K += 4) {
      wasm_v128_store(S.Colour + K,
                      wasm_i32x4_max(wasm_i32x4_sub(wasm_v128_load(S.Colour + K), Lowering), None));
      const v128_t Below = wasm_i32x4_shr(wasm_i32x4_add(wasm_v128_load(S.Row + K), Half), 8);
      wasm_v128_store(Rows + K, Below);
      const v128_t Above = wasm_v128_load(Top + K);
      Spans |= U64{wasm_i32x4_bitmask(wasm_i32x4_gt(Above, Below))} << K;
      Length = wasm_i32x4_max(Length, wasm_i32x4_sub(Above, Below));
    }
    Length = wasm_i32x4_max(Length, wasm_i32x4_shuffle(Length, Length, 2, 3, 0, 1));
    Length = wasm_i32x4_max(Length, wasm_i32x4_shuffle(Length, Length, 1, 0, 3, 2));
    Longest = wasm_i32x4_extract_lane(Length, 0);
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
  // painter paints them: the shades V >> 17 worked out in double, where V
  // is a whole number below 2^51, truncated and narrowed with saturation
  // into 0 to 0xFFFF.
  static void PaintColumns(const I32* Rows, int Longest, const SpanStart& From, const I32* Top,
                           U64 Spans, Shade* Columns, int ColumnStride) {
    const int Chunks = (Longest + 7) / 8;
    const v128_t Scale = wasm_f64x2_splat(1.0 / 131072.0);  // 2^-17
    const auto Shades = [Scale](v128_t A, v128_t B) {
      return wasm_i32x4_shuffle(wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_mul(A, Scale)),
                                wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_mul(B, Scale)), 0, 1, 4,
                                5);
    };
    for (U64 Left = Spans; Left != 0; Left &= Left - 1) {
      const int K = std::countr_zero(Left);
      Shade* Column = Columns + static_cast<std::ptrdiff_t>(K) * ColumnStride;
      if (Top[K] - 8 * Chunks < -ColumnPadRows) {
        PaintOwnRows(Column, Top[K], Rows[K], From.Value[K], From.Step[K]);
        continue;
      }
      // Rows Top - 8 to Top - 1, then the eight above them.
      const double V = From.Values[K], Step = From.Steps[K];
      v128_t A = wasm_f64x2_make(V - 7 * Step, V - 6 * Step);
      v128_t B = wasm_f64x2_make(V - 5 * Step, V - 4 * Step);
      v128_t C = wasm_f64x2_make(V - 3 * Step, V - 2 * Step);
      v128_t D = wasm_f64x2_make(V - Step, V);
      const v128_t Eight = wasm_f64x2_splat(8 * Step);
      Shade* Pixel = Column + Top[K] - 8;
      for (int Chunk = 0; Chunk < Chunks; ++Chunk, Pixel -= 8) {
        wasm_v128_store(Pixel, wasm_u16x8_narrow_i32x4(Shades(A, B), Shades(C, D)));
        A = wasm_f64x2_sub(A, Eight);
        B = wasm_f64x2_sub(B, Eight);
        C = wasm_f64x2_sub(C, Eight);
        D = wasm_f64x2_sub(D, Eight);
      }
    }
  }

  // Each unit's top lowered to its row where that lies above.
  static void RaiseTops(I32* Top, const I32* Rows, int Count) {
    int K = 0;
    for (; K + 4 <= Count; K += 4)
      wasm_v128_store(Top + K, wasm_i32x4_min(wasm_v128_load(Top + K), wasm_v128_load(Rows + K)));
    for (; K < Count; ++K) Top[K] = std::min(Top[K], Rows[K]);
  }

  // Rows From to To (multiples of 16) of 64 columns into the tile's rows,
  // eight by eight.
  static void ColumnsToRows(const Shade* Columns, int ColumnStride, int From, int To, Shade* Tile) {
    for (int Y = From; Y < To; Y += 8)
      for (int X = 0; X < StripWidth; X += 8) {
        v128_t R[8], T[8];
        for (int I = 0; I < 8; ++I)
          R[I] = wasm_v128_load(Columns + static_cast<std::ptrdiff_t>(X + I) * ColumnStride + Y);
        // Columns 2i and 2i + 1 interleaved, rows 0-3 and 4-7.
        for (int I = 0; I < 8; I += 2) {
          T[I] = wasm_i16x8_shuffle(R[I], R[I + 1], 0, 8, 1, 9, 2, 10, 3, 11);
          T[I + 1] = wasm_i16x8_shuffle(R[I], R[I + 1], 4, 12, 5, 13, 6, 14, 7, 15);
        }
        // Columns 0-3 and 4-7, two rows a vector.
        for (int Q = 0; Q < 2; ++Q) {
          R[4 * Q] = wasm_i32x4_shuffle(T[4 * Q], T[4 * Q + 2], 0, 4, 1, 5);          // rows 0, 1
          R[4 * Q + 1] = wasm_i32x4_shuffle(T[4 * Q], T[4 * Q + 2], 2, 6, 3, 7);      // rows 2, 3
          R[4 * Q + 2] = wasm_i32x4_shuffle(T[4 * Q + 1], T[4 * Q + 3], 0, 4, 1, 5);  // rows 4, 5
          R[4 * Q + 3] = wasm_i32x4_shuffle(T[4 * Q + 1], T[4 * Q + 3], 2, 6, 3, 7);  // rows 6, 7
        }
        for (int J = 0; J < 4; ++J) {
          Shade* Out = Tile + static_cast<std::ptrdiff_t>(Y + 2 * J) * StripWidth + X;
          wasm_v128_store(Out, wasm_i64x2_shuffle(R[J], R[4 + J], 0, 2));
          wasm_v128_store(Out + StripWidth, wasm_i64x2_shuffle(R[J], R[4 + J], 1, 3));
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
  // Bits 16 to 47 of the lanes of A and then B, in order.
  static v128_t PointBits(v128_t A, v128_t B) {
    return wasm_i32x4_shuffle(wasm_i64x2_shr(A, 16), wasm_i64x2_shr(B, 16), 0, 2, 4, 6);
  }

  // Doubles that hold whole numbers below 2^51 as 64-bit integers.
  static v128_t WholeToI64(v128_t D) {
    const v128_t Magic = wasm_f64x2_splat(6755399441055744.0);  // 2^52 + 2^51
    return wasm_i64x2_sub(wasm_f64x2_add(D, Magic), Magic);
  }

  // The set-up of units K to K + 3, two at a time in double.
  static void SetUpFour(const Samples& Far, const Samples& Near, const I32* Top, int K,
                        SpanStart& Out) {
    const v128_t T = wasm_v128_load(Far.Row + K), C = wasm_v128_load(Far.Colour + K);
    const v128_t Y0 = wasm_i32x4_shr(wasm_i32x4_add(T, wasm_i32x4_splat(RowRound)), 8);
    const v128_t Change = wasm_i32x4_sub(wasm_v128_load(Near.Colour + K), C);
    const v128_t Run = wasm_i32x4_sub(wasm_v128_load(Near.Row + K), T);
    const v128_t Offset =
        wasm_i32x4_sub(wasm_i32x4_add(wasm_i32x4_shl(Y0, 8), wasm_i32x4_splat(128)), T);
    const v128_t Rows =
        wasm_i32x4_sub(wasm_i32x4_sub(wasm_v128_load(Top + K), wasm_i32x4_splat(1)), Y0);
    for (int Half = 0; Half < 2; ++Half) {
      const auto Lanes = [Half](v128_t A) {
        return wasm_f64x2_convert_low_i32x4(Half ? wasm_i32x4_shuffle(A, A, 2, 3, 2, 3) : A);
      };
      const v128_t Step = wasm_f64x2_trunc(
          wasm_f64x2_div(wasm_f64x2_mul(Lanes(Change), wasm_f64x2_splat(16777216.0)), Lanes(Run)));
      const v128_t Start =
          wasm_f64x2_add(wasm_f64x2_mul(Lanes(C), wasm_f64x2_splat(65536.0)),
                         wasm_f64x2_trunc(wasm_f64x2_mul(wasm_f64x2_mul(Step, Lanes(Offset)),
                                                         wasm_f64x2_splat(1.0 / 256))));
      const v128_t Value = wasm_f64x2_add(Start, wasm_f64x2_mul(Lanes(Rows), Step));
      const int At = K + 2 * Half;
      wasm_v128_store(Out.Value + At, WholeToI64(Value));
      wasm_v128_store(Out.Step + At, WholeToI64(Step));
      wasm_v128_store(Out.Values + At, Value);
      wasm_v128_store(Out.Steps + At, Step);
    }
  }

  // SkyValue in eight 16-bit lanes, for samples 0 to 7 of level L from
  // their points less half a texel (UA those of 0-3, UB of 4-7; (U, V) the
  // first one's). Each sample's texel pairs, (C, C + 1) of rows R and
  // R + 1, come as two bytes of its lane: picked from runs of 16 texels of
  // four rows where the samples lie within them, else read one by one.
  template <int L>
  static v128_t SkyValues(const U8* Level, const SkyRuns<8, L>& Runs, U32 U, U32 V, U32 DU, U32 DV,
                          v128_t UA, v128_t UB, v128_t VA, v128_t VB) {
    constexpr int Stride = SkyPyramid::Stride(L);
    // The upper 16 bits of each point: its texel's row or column over
    // 8 + L bits of fraction.
    const v128_t PU = wasm_i16x8_shuffle(UA, UB, 1, 3, 5, 7, 9, 11, 13, 15);
    const v128_t PV = wasm_i16x8_shuffle(VA, VB, 1, 3, 5, 7, 9, 11, 13, 15);
    // Across in 64ths, down in 256ths shifted for the rounding multiply.
    const v128_t Across = wasm_v128_and(wasm_u16x8_shr(PV, L + 2), wasm_i16x8_splat(0x3F));
    const v128_t Rest = wasm_i16x8_sub(wasm_i16x8_splat(64), Across);
    const v128_t Down = wasm_u16x8_shr(
        wasm_v128_and(wasm_i16x8_shl(PU, 8 - L), wasm_i16x8_splat(static_cast<I16>(0xFF00))), 1);
    v128_t Top, Bottom;
    U32 Row, Column;
    if (Runs.Within(U, V, Row, Column)) {
      // Each sample's row and column from the run's first, wrapping.
      const v128_t Rows = wasm_u16x8_shr(
          wasm_i16x8_sub(PU, wasm_i16x8_splat(static_cast<I16>(Row << (8 + L)))), 8 + L);
      const v128_t Columns = wasm_u16x8_shr(
          wasm_i16x8_sub(PV, wasm_i16x8_splat(static_cast<I16>(Column << (8 + L)))), 8 + L);
      const v128_t Pairs = wasm_i16x8_add(wasm_i16x8_mul(Columns, wasm_i16x8_splat(0x0101)),
                                          wasm_i16x8_splat(0x0100));
      const U8* First = Level + Column;
      const auto Run = [&](U32 Below) {
        return wasm_i8x16_swizzle(wasm_v128_load(First + (Row + Below) * Stride), Pairs);
      };
      const v128_t R0 = Run(0), R1 = Run(1), R2 = Run(2), R3 = Run(3);
      const v128_t Second = wasm_i16x8_eq(Rows, wasm_i16x8_splat(1));
      const v128_t Third = wasm_i16x8_eq(Rows, wasm_i16x8_splat(2));
      Top = wasm_v128_bitselect(R2, wasm_v128_bitselect(R1, R0, Second), Third);
      Bottom = wasm_v128_bitselect(R3, wasm_v128_bitselect(R2, R1, Second), Third);
    } else {
      alignas(16) U16 Pairs[2][8];
      for (int K = 0; K < 8; ++K, U += DU, V += DV) {
        const U8* Upper = SkyTexels(Level, L, U, V, 0);
        const U8* Lower = SkyTexels(Level, L, U, V, 1);
        Pairs[0][K] = static_cast<U16>(Upper[0] | Upper[1] << 8);
        Pairs[1][K] = static_cast<U16>(Lower[0] | Lower[1] << 8);
      }
      Top = wasm_v128_load(Pairs[0]);
      Bottom = wasm_v128_load(Pairs[1]);
    }
    // Each pair's bytes weighed (64 - f, f).
    const auto Weigh = [&](v128_t P) {
      return wasm_i16x8_add(wasm_i16x8_mul(wasm_v128_and(P, wasm_i16x8_splat(0xFF)), Rest),
                            wasm_i16x8_mul(wasm_u16x8_shr(P, 8), Across));
    };
    const v128_t Upper = Weigh(Top);
    return wasm_i16x8_add(Upper,
                          wasm_i16x8_q15mulr_sat(wasm_i16x8_sub(Weigh(Bottom), Upper), Down));
  }

  // SkyUnits at level L, eight samples at a time; the last few among
  // eight worked out whole.
  template <int L>
  static void SkyLevel(const SkyPyramid& Sky, int Blend, U32 U, U32 V, U32 DU, U32 DV, int Count,
                       int Width, Shade* Pixels) {
    constexpr U32 Half = 1u << (23 + L);
    constexpr int Next = L + 1 < SkyPyramid::Levels ? L + 1 : L;
    const U8* Level = Sky.Texels.data() + Sky.Offsets[L];
    const U8* Further = Sky.Texels.data() + Sky.Offsets[Next];
    const SkyRuns<8, L> Runs(DU, DV);
    const SkyRuns<8, Next> FurtherRuns(DU, DV);
    U32 UL = U - Half, VL = V - Half;
    v128_t UA = wasm_u32x4_make(UL, UL + DU, UL + 2 * DU, UL + 3 * DU);
    v128_t VA = wasm_u32x4_make(VL, VL + DV, VL + 2 * DV, VL + 3 * DV);
    const v128_t FourU = wasm_u32x4_splat(4 * DU), FourV = wasm_u32x4_splat(4 * DV);
    v128_t UB = wasm_i32x4_add(UA, FourU), VB = wasm_i32x4_add(VA, FourV);
    const v128_t EightU = wasm_u32x4_splat(8 * DU), EightV = wasm_u32x4_splat(8 * DV);
    const v128_t Halves = wasm_u32x4_splat(Half);
    const v128_t Toward = wasm_i16x8_splat(static_cast<I16>(Blend << 7));
    const v128_t Ramp = wasm_i16x8_splat(0x4000 + 32);
    for (int K = 0; K < Count; K += 8) {
      v128_t Value = SkyValues<L>(Level, Runs, UL, VL, DU, DV, UA, UB, VA, VB);
      if (Next != L && Blend) {
        const v128_t Beyond = SkyValues<Next>(
            Further, FurtherRuns, UL - Half, VL - Half, DU, DV, wasm_i32x4_sub(UA, Halves),
            wasm_i32x4_sub(UB, Halves), wasm_i32x4_sub(VA, Halves), wasm_i32x4_sub(VB, Halves));
        Value =
            wasm_i16x8_add(Value, wasm_i16x8_q15mulr_sat(wasm_i16x8_sub(Beyond, Value), Toward));
      }
      // Each shade into Width pixels.
      const v128_t Shades = wasm_i16x8_add(Value, Ramp);
      alignas(16) Shade Last[16];
      Shade* To = K + 8 <= Count ? Pixels + K * Width : Last;
      if (Width == 1) {
        wasm_v128_store(To, Shades);
      } else {
        wasm_v128_store(To, wasm_i16x8_shuffle(Shades, Shades, 0, 0, 1, 1, 2, 2, 3, 3));
        wasm_v128_store(To + 8, wasm_i16x8_shuffle(Shades, Shades, 4, 4, 5, 5, 6, 6, 7, 7));
      }
      if (To == Last) std::copy(Last, Last + (Count - K) * Width, Pixels + K * Width);
      UL += 8 * DU;
      VL += 8 * DV;
      UA = wasm_i32x4_add(UA, EightU);
      UB = wasm_i32x4_add(UB, EightU);
      VA = wasm_i32x4_add(VA, EightV);
      VB = wasm_i32x4_add(VB, EightV);
    }
  }
};

#endif
