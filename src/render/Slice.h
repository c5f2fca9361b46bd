// One depth slice of terrain: a segment of the map from (LX, LY), shown in
// the leftmost column, to (RX, RY), shown in the rightmost, painted as
// vertical spans between this slice's surface points and the previous
// slice's, which ColumnTop and ColumnColour carry.
#pragma once

#include "state/Program.h"

// The reference: one column after the other, as the slice is defined.
void DrawSlice(Program& P, I32 LX, I32 LY, I32 RX, I32 RY, I16 Z);

// A colour written as a pixel pair: the colour halved in both pixels, the
// left one a step brighter when bit 0 is set. Left pixel in the low byte.
constexpr U16 PixelPair(U16 V) {
  const U16 Right = static_cast<U16>(V >> 9);
  const U16 Left = static_cast<U16>(Right + (V & 1u));
  return static_cast<U16>((Right << 8) | Left);
}
