// The picture a host shows and captures, through one small interface that
// the entry point chooses: today the exact 320 x 200 video memory through
// the palette; a renderer of its own may supply a picture of another size,
// in palette indices or in true colour.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/DefaultPalette.h"

// How a picture's pixels are held.
enum class PixelFormat : U8 {
  Indexed,  // one palette index a pixel (Pixels), shown through Palette
  Argb,     // one 0xFFRRGGBB word a pixel (Colours), opaque
};

// Width x Height pixels, row by row, and the palette the program loaded
// (6-bit components): the one the indices are shown through, and the one
// the true colours were blended from, for outputs that hold indices.
// Valid until the next frame is presented.
struct Picture {
  int Width = 0;
  int Height = 0;
  const U8* Pixels = nullptr;
  const PaletteTable* Palette = nullptr;
  PixelFormat Format = PixelFormat::Indexed;
  const U32* Colours = nullptr;
};

// The 0xFFRRGGBB colour of pixel K of Shown, whatever its format.
inline U32 ArgbOf(const Picture& Shown, std::size_t K) {
  if (Shown.Format == PixelFormat::Argb) return Shown.Colours[K];
  const U8* Entry = &(*Shown.Palette)[std::size_t{Shown.Pixels[K]} * 3];
  return 0xFF000000u | (U32{WidenComponent(Entry[0])} << 16) |
         (U32{WidenComponent(Entry[1])} << 8) | WidenComponent(Entry[2]);
}

// Pixels a host lends a source to draw its next picture straight into,
// where the host shows it pixel for pixel (the window's own surface), so
// that the picture is not drawn once and copied again: Width x Height
// 0xFFRRGGBB words, Pitch bytes from the start of a row to the next.
// While *Kept is true the pixels hold what was drawn into them and may be
// read; the host sets it false once it puts anything else there or lets
// the pixels go, and lends them again with a new Kept.
struct PictureTarget {
  U32* Pixels = nullptr;
  std::ptrdiff_t Pitch = 0;
  int Width = 0;
  int Height = 0;
  std::shared_ptr<const bool> Kept;
};

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // The picture of the frame presented last; a source that draws its
  // pictures draws it here, when it is first asked for.
  virtual Picture Current() = 0;
  // The host shows pictures Width x Height pixels large: a source that
  // draws at the size it is shown at draws its next pictures at that size;
  // one of a fixed size ignores it.
  virtual void ShownAt(int, int) {}
  // Smooth motion: the next pictures lie Weight 65536ths of the way from
  // the frame presented before the last toward the last (65536, as after
  // each presented frame, being the last itself). A source of one picture
  // a frame ignores it.
  virtual void ShownBetween(U32) {}
  // Draws the current picture into Target, when the source draws pictures
  // of Target's size: true then, Target holding the picture that Current
  // would give (which Current still gives afterwards). A source of
  // pictures already drawn, or of another size, says false.
  virtual bool DrawInto(const PictureTarget&) { return false; }
};
