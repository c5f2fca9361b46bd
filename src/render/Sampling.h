// Sampling the maps at a Fixed16 point, and projecting heights to rows.
//
// The samplers never read the cell that holds the point: they blend its
// left and right neighbours by the X fraction and its upper and lower
// neighbours by the Y fraction. The neighbours are found by stepping the
// 16-bit MapIndex, so the index wraps, not the column: the left neighbour
// of column 0 is column 255 of the row above.
#pragma once

#include "state/Program.h"

// The MapIndex of the cell that holds (X, Y): bits 16 to 23 of each.
constexpr U16 CellIndex(I32 X, I32 Y) {
  return static_cast<U16>(((static_cast<U32>(Y) >> 8) & 0xFF00u) |
                          ((static_cast<U32>(X) >> 16) & 0xFFu));
}

// a + floor((b - a) * (f shr 1) / 32768): the difference doubled and the
// fraction halved keep both factors within 16 bits, and the upper word of
// the product is the offset itself.
constexpr I32 AxisBlend(I32 A, I32 B, I32 Fraction) {
  return A + (((B - A) * 2 * (Fraction >> 1)) >> 16);
}

// The X blend plus the Y blend, 0 to 510.
inline I32 HeightSum(const U8* HeightMap, I32 X, I32 Y) {
  const U16 I = CellIndex(X, Y);
  const I32 SX = AxisBlend(HeightMap[SubU16(I, 1)], HeightMap[AddU16(I, 1)],
                           static_cast<I32>(static_cast<U32>(X) & 0xFFFFu));
  const I32 SY = AxisBlend(HeightMap[SubU16(I, 256)], HeightMap[AddU16(I, 256)],
                           static_cast<I32>(static_cast<U32>(Y) & 0xFFFFu));
  return SX + SY;
}

// The ground under a point, in negative units, the halving toward zero.
inline I16 TerrainHeight(const U8* HeightMap, I32 X, I32 Y) {
  return static_cast<I16>(-(HeightSum(HeightMap, X, Y) >> 1));
}

// The same sample, halved toward minus infinity: one unit higher for an odd
// sum.
inline I16 SliceHeight(const U8* HeightMap, I32 X, I32 Y) {
  return static_cast<I16>(-((HeightSum(HeightMap, X, Y) + 1) >> 1));
}

// The colour under a point as an 8.8 value: the axis blend of the
// neighbours scaled by 256, so that the floor falls on the fraction.
inline U16 TerrainColour(const U8* ColourMap, I32 X, I32 Y) {
  const U16 I = CellIndex(X, Y);
  const I32 Left = ColourMap[SubU16(I, 1)];
  const I32 Up = ColourMap[SubU16(I, 256)];
  const I32 FX = static_cast<I32>((static_cast<U32>(X) & 0xFFFFu) >> 1);
  const I32 FY = static_cast<I32>((static_cast<U32>(Y) & 0xFFFFu) >> 1);
  const I32 KX = 256 * Left + (((ColourMap[AddU16(I, 1)] - Left) * FX) >> 7);
  const I32 KY = 256 * Up + (((ColourMap[AddU16(I, 256)] - Up) * FY) >> 7);
  return static_cast<U16>(AddU16(static_cast<U32>(KX), static_cast<U32>(KY)) >> 1);
}

// The screen row onto which height H projects at depth scale Z, against the
// camera's altitude; row 100 is the horizon. Not clamped.
constexpr I16 ProjectRow(I16 CameraAltitude, I16 H, I16 Z) {
  const I16 D = Sub16(H, CameraAltitude);
  return Add16(Div32To16(static_cast<I32>(D) * 256, Z), 100);
}
