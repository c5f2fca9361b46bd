// The slice rasteriser with eight columns in the 16-bit lanes of a NEON
// register. NEON has no gather: the map bytes around every column's cell
// are read one by one first, all columns of the slice ahead of the
// arithmetic. Then each group of eight columns is blended, projected,
// fogged and handed on, and its spans are painted row by row over the rows
// that any of its columns paints, as whole rows of pixel pairs.
//
// Divisions run in single precision: every dividend lies within 2^24, so
// the rounded quotient never crosses an integer and truncation gives the
// exact integer quotient.
#include <arm_neon.h>

#include "render/Sampling.h"
#include "render/simd/Kernels.h"

namespace {

constexpr int Lanes = 8;
constexpr int MostColumns = ScreenWidth / 2;

// What the maps hold left, right, above and below each column's cell, and
// the column's fractions shifted right by one (0 to 32767: signed 16-bit
// factors).
struct Neighbourhood {
  alignas(16) U8 Height[4][MostColumns];
  alignas(16) U8 Colour[4][MostColumns];
  alignas(16) I16 FX[MostColumns];
  alignas(16) I16 FY[MostColumns];
};
enum Side { Left, Right, Up, Down };

void ReadNeighbours(Neighbourhood& N, const U8* HeightMap, const U8* ColourMap, int Columns, I32 X,
                    I32 Y, I32 StepX, I32 StepY) {
  for (int K = 0; K < Columns; ++K) {
    const U16 I = CellIndex(X, Y);
    const U16 At[4] = {SubU16(I, 1), AddU16(I, 1), SubU16(I, 256), AddU16(I, 256)};
    for (int S = Left; S <= Down; ++S) {
      N.Height[S][K] = HeightMap[At[S]];
      N.Colour[S][K] = ColourMap[At[S]];
    }
    N.FX[K] = static_cast<I16>((static_cast<U32>(X) & 0xFFFFu) >> 1);
    N.FY[K] = static_cast<I16>((static_cast<U32>(Y) & 0xFFFFu) >> 1);
    X = Add32(X, StepX);
    Y = Add32(Y, StepY);
  }
}

inline int16x8_t Widen(const U8* At) { return vreinterpretq_s16_u16(vmovl_u8(vld1_u8(At))); }

// Lanes that wrap at 16 bits are computed as unsigned lanes: a signed
// lane's overflow is as undefined as a signed integer's.
inline uint16x8_t Unsigned(int16x8_t V) { return vreinterpretq_u16_s16(V); }
inline int16x8_t Signed(uint16x8_t V) { return vreinterpretq_s16_u16(V); }

// A + floor((B - A) F / 32768): the doubling multiply's high half is the
// offset itself.
inline int16x8_t HeightBlend(int16x8_t A, int16x8_t B, int16x8_t F) {
  return vaddq_s16(A, vqdmulhq_s16(vsubq_s16(B, A), F));
}

// 256 A + floor((B - A) F / 128), modulo 2^16.
inline uint16x8_t ColourBlend(int16x8_t A, int16x8_t B, int16x8_t F) {
  const int16x8_t D = vsubq_s16(B, A);
  const int16x8_t Offset = vcombine_s16(vshrn_n_s32(vmull_s16(vget_low_s16(D), vget_low_s16(F)), 7),
                                        vshrn_n_s32(vmull_high_s16(D, F), 7));
  return vaddq_u16(vshlq_n_u16(Unsigned(A), 8), Unsigned(Offset));
}

// The truncated quotients of Dividend times 2^Shift by the divisors, the
// low 16 bits of each.
template <int Shift>
inline int16x8_t Divide(int16x8_t Dividend, float32x4_t DivisorLow, float32x4_t DivisorHigh) {
  const float32x4_t Low = vcvtq_f32_s32(vshlq_n_s32(vmovl_s16(vget_low_s16(Dividend)), Shift));
  const float32x4_t High = vcvtq_f32_s32(vshlq_n_s32(vmovl_high_s16(Dividend), Shift));
  return vcombine_s16(vmovn_s32(vcvtq_s32_f32(vdivq_f32(Low, DivisorLow))),
                      vmovn_s32(vcvtq_s32_f32(vdivq_f32(High, DivisorHigh))));
}

// Writes Pair into the bytes of Pixel where Mask is set.
inline void StoreMasked(U8* Pixel, uint16x8_t Pair, uint16x8_t Mask) {
  vst1q_u8(Pixel,
           vbslq_u8(vreinterpretq_u8_u16(Mask), vreinterpretq_u8_u16(Pair), vld1q_u8(Pixel)));
}

// Rows of eight columns' spans: Counter counts each lane's rows from its
// top, unsigned, and the lane paints while it lies below Span; V steps by
// Step every row.
template <bool LowDetail>
void PaintRows(U8* Pixel, int Rows, uint16x8_t Counter, uint16x8_t Span, uint16x8_t V,
               uint16x8_t Step) {
  const uint16x8_t One = vdupq_n_u16(1);
  for (U8* const End = Pixel + Rows * ScreenWidth; Pixel != End; Pixel += ScreenWidth) {
    const uint16x8_t Active = vcltq_u16(Counter, Span);
    // The right pixel in the high byte, the left one a step brighter when
    // bit 0 of V is set.
    const uint16x8_t RightPixel = vshrq_n_u16(V, 9);
    const uint16x8_t Pair = vsliq_n_u16(vaddq_u16(RightPixel, vandq_u16(V, One)), RightPixel, 8);
    if constexpr (LowDetail) {
      StoreMasked(Pixel, vzip1q_u16(Pair, Pair), vzip1q_u16(Active, Active));
      StoreMasked(Pixel + 16, vzip2q_u16(Pair, Pair), vzip2q_u16(Active, Active));
    } else {
      StoreMasked(Pixel, Pair, Active);
    }
    V = vaddq_u16(V, Step);
    Counter = vaddq_u16(Counter, One);
  }
}

// What one slice needs of the frame.
struct SliceSetting {
  U8* FrameBuffer;
  I16* ColumnTop;
  U16* ColumnColour;
  I16 CameraAltitude;
  U16 Fog;
  float32x4_t Z;
  bool LowDetail;
};

// Columns First to First + 7 from their neighbours: samples, projects,
// fogs, clamps, hands the rows and colours on and paints the spans.
void FinishColumns(const SliceSetting& S, const Neighbourhood& N, int First) {
  const int16x8_t FX = vld1q_s16(N.FX + First), FY = vld1q_s16(N.FY + First);
  const int16x8_t SX =
      HeightBlend(Widen(N.Height[Left] + First), Widen(N.Height[Right] + First), FX);
  const int16x8_t SY = HeightBlend(Widen(N.Height[Up] + First), Widen(N.Height[Down] + First), FY);
  // Halved toward minus infinity, then negated.
  const int16x8_t Height = vnegq_s16(vshrq_n_s16(vaddq_s16(vaddq_s16(SX, SY), vdupq_n_s16(1)), 1));
  const uint16x8_t Colour = vshrq_n_u16(
      vaddq_u16(ColourBlend(Widen(N.Colour[Left] + First), Widen(N.Colour[Right] + First), FX),
                ColourBlend(Widen(N.Colour[Up] + First), Widen(N.Colour[Down] + First), FY)),
      1);

  const int16x8_t D =
      Signed(vsubq_u16(Unsigned(Height), vdupq_n_u16(static_cast<U16>(S.CameraAltitude))));
  int16x8_t Row = Signed(vaddq_u16(Unsigned(Divide<8>(D, S.Z, S.Z)), vdupq_n_u16(100)));
  Row = vmaxq_s16(vminq_s16(Row, vdupq_n_s16(ScreenHeight)), vdupq_n_s16(0));
  const uint16x8_t F = vqsubq_u16(Colour, vdupq_n_u16(S.Fog));

  // Column i keeps its state in entry 2i; the odd entries stay as they are.
  int16x8x2_t Tops = vld2q_s16(S.ColumnTop + 2 * First);
  uint16x8x2_t Colours = vld2q_u16(S.ColumnColour + 2 * First);
  const int16x8_t Top = Tops.val[0];
  const uint16x8_t Previous = Colours.val[0];
  Tops.val[0] = Row;
  Colours.val[0] = F;
  vst2q_s16(S.ColumnTop + 2 * First, Tops);
  vst2q_u16(S.ColumnColour + 2 * First, Colours);

  const uint16x8_t Paint = vcgtq_s16(Row, Top);
  if (vmaxvq_u16(Paint) == 0) return;
  const int16x8_t Rows = vmaxq_s16(vsubq_s16(Row, Top), vdupq_n_s16(1));
  const int16x8_t Step =
      Divide<0>(Signed(vsubq_u16(F, Previous)), vcvtq_f32_s32(vmovl_s16(vget_low_s16(Rows))),
                vcvtq_f32_s32(vmovl_high_s16(Rows)));

  // Only the rows that some column paints. Colours wrap at 16 bits, so each
  // lane's colour can start at FirstRow, one step back per row above its
  // top, and step every row.
  const int FirstRow = vminvq_s16(vbslq_s16(Paint, Top, vdupq_n_s16(ScreenHeight)));
  const int EndRow = vmaxvq_s16(vbslq_s16(Paint, Row, vdupq_n_s16(0)));
  const uint16x8_t Start = vsubq_u16(vdupq_n_u16(static_cast<U16>(FirstRow)), Unsigned(Top));
  const uint16x8_t Span = vandq_u16(Paint, vsubq_u16(Unsigned(Row), Unsigned(Top)));
  const uint16x8_t V = vmlaq_u16(Previous, Unsigned(Step), Start);
  U8* Pixel = S.FrameBuffer + FirstRow * ScreenWidth + (S.LowDetail ? 4 : 2) * First;
  if (S.LowDetail)
    PaintRows<true>(Pixel, EndRow - FirstRow, Start, Span, V, Unsigned(Step));
  else
    PaintRows<false>(Pixel, EndRow - FirstRow, Start, Span, V, Unsigned(Step));
}

}  // namespace

void DrawSliceNeon(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z) {
  const bool LowDetail = P.View.LowDetail;
  const int Columns = LowDetail ? 80 : 160;
  const I32 StepX = Sub32(RX, LX) / Columns;
  const I32 StepY = Sub32(RY, LY) / Columns;
  Neighbourhood N;
  ReadNeighbours(N, P.World.HeightMap, P.World.ColourMap, Columns, Add32(LX, StepX / 2),
                 Add32(LY, StepY / 2), StepX, StepY);
  // The fog lowers every colour of the slice by 4 z, as unsigned 16 bits.
  const SliceSetting S{P.View.FrameBuffer,
                       P.Render.ColumnTop.data(),
                       P.Render.ColumnColour.data(),
                       P.Render.CameraAltitude,
                       static_cast<U16>(4 * Z),
                       vdupq_n_f32(static_cast<float>(Z)),
                       LowDetail};
  for (int First = 0; First < Columns; First += Lanes) FinishColumns(S, N, First);
}
