// True-colour pictures turned into the program's palette, for outputs that
// hold palette indices (the GIF recording). Each channel is dithered
// between its two nearest 6-bit levels, the palette's own precision, by a
// fixed 4 x 4 ordered pattern, and the colour found is the palette entry
// nearest to it: a fixed pattern keeps still parts of the flight still
// from frame to frame, and one palette for every frame keeps the
// recording's colours those of the exact picture.
#pragma once

#include <vector>

#include "platform/Picture.h"

class PaletteDither {
 public:
  // Shown's palette indices into Indices: as they are for an indexed
  // picture, dithered into Shown.Palette for a true-colour one.
  void Indices(const Picture& Shown, std::vector<U8>& Indices);

 private:
  // The nearest entry of Nearby to each colour of 6-bit components, found
  // when first asked for (Unknown until then).
  static constexpr U16 Unknown = 0xFFFF;
  PaletteTable Nearby{};
  std::vector<U16> Nearest;
  U8 NearestEntry(U32 Red, U32 Green, U32 Blue);
};
