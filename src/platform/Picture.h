// The picture a host shows and captures, through one small interface that
// the entry point chooses: today the exact 320 x 200 video memory through
// the palette; a renderer of its own may supply a picture of another size.
#pragma once

#include "platform/DefaultPalette.h"

// Width x Height palette indices, row by row, and the palette they are shown
// through (6-bit components). Valid until the next frame is presented.
struct Picture {
  int Width = 0;
  int Height = 0;
  const U8* Pixels = nullptr;
  const PaletteTable* Palette = nullptr;
};

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // The picture of the frame presented last.
  virtual Picture Current() const = 0;
  // The host shows pictures Width x Height pixels large: a source that
  // draws at the size it is shown at draws its next pictures at that size;
  // one of a fixed size ignores it.
  virtual void ShownAt(int, int) {}
  // Smooth motion: the next pictures lie Weight 65536ths of the way from
  // the frame presented before the last toward the last (65536, as after
  // each presented frame, being the last itself). A source of one picture
  // a frame ignores it.
  virtual void ShownBetween(U32) {}
};
