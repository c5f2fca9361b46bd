// The 320 x 200 picture drawn with text: each character cell shows two
// pixel rows as an upper or lower half block, its foreground colour one row
// and its background the other. The picture is scaled to fit the terminal
// with the 4:3 shape of the old display (a cell being about twice as tall
// as it is wide), and each drawing writes only the cells that changed since
// the one before (in 24-bit colour: that changed visibly). With xterm-256
// colours each pixel is the perceptually nearest colour, or an ordered
// dither of the two whose mix comes nearest, fixed to the pixel's place so
// that a still picture stays still.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Arithmetic.h"
#include "platform/DefaultPalette.h"

enum class ColourDepth { TrueColour, Xterm256 };

// In 24-bit colour a cell whose colours have moved by no more than this on
// each component since it was drawn is left as it is: a difference the eye
// hardly sees, and it halves what a frame of the moving landscape writes.
constexpr int TrueColourTolerance = 8;

// Where the picture sits on the terminal, in cells counted from 0.
struct PictureLayout {
  int Left = 0;
  int Top = 0;
  int Columns = 1;
  int Rows = 1;  // each cell row shows two pixel rows
};

// The largest picture of 4:3 shape that fits, centred.
PictureLayout FitPicture(int TerminalColumns, int TerminalRows);

// The xterm-256 colour (16 to 255: the 6 x 6 x 6 cube and the grey ramp)
// nearest to an 8-bit colour in the OKLab colour space.
U8 NearestXtermColour(U8 Red, U8 Green, U8 Blue);

// How a pixel of an 8-bit colour is drawn: Second where the dither
// threshold of its place (0 to 15) is below Level, First elsewhere; Level 0
// is First alone.
struct XtermMix {
  U8 First = 16;
  U8 Second = 16;
  U8 Level = 0;  // 0 to 16: the share of Second, in sixteenths
};
XtermMix ChooseXtermMix(U8 Red, U8 Green, U8 Blue);

// The dither threshold of a pixel: a 4 x 4 Bayer matrix over the picture.
int DitherThreshold(int Column, int PixelRow);

// The 8-bit colour 0xRRGGBB that xterm shows for an index from 16 to 255.
U32 XtermRgb(U8 Index);

class TerminalPicture {
 public:
  explicit TerminalPicture(ColourDepth Depth) : Depth(Depth) {}

  // The terminal has this size (at the start or after a change): Out gets
  // what clears it, and the next Draw draws every cell.
  void Resize(int TerminalColumns, int TerminalRows, std::string& Out);

  // Appends to Out what turns the picture last drawn into this one.
  void Draw(const U8* VideoMemory, const PaletteTable& Palette, std::string& Out);

  // A line written over the picture's bottom left, white on black, in the
  // terminal's own characters (printable ASCII; empty: none), cut to the
  // picture's width. Draw writes it once and leaves the cells under it
  // alone while it stays; once it goes, they show the picture again.
  void SetNote(std::string_view Text);

  const PictureLayout& Layout() const { return Place; }

 private:
  // A colour as the terminal is told it: 0xRRGGBB, or an xterm-256 index.
  using Colour = U32;
  static constexpr Colour NoColour = 0xFFFFFFFF;

  // Whether a cell drawn so may stay for one that is now so.
  bool Alike(U64 Drawn, U64 Now) const;
  void MoveTo(int Column, int Row, std::string& Out);
  void SetColours(Colour Foreground, Colour Background, std::string& Out);
  void WriteCell(Colour Upper, Colour Lower, std::string& Out);
  // The cells the note covers at the start of the picture's last row.
  int NoteCells() const;

  // The xterm colours of a pixel: a mix of every colour the VGA can show
  // (6 bits a component), found when the colour first appears.
  XtermMix MixFor(int Red, int Green, int Blue);

  ColourDepth Depth;
  std::vector<U32> Mixes;  // by 6-bit red, green, blue; 0 until found
  PictureLayout Place;
  std::vector<int> SourceColumns;  // the first source column of each picture column, and an end
  std::vector<int> SourceRows;     // the same for each pixel row
  std::vector<U64> Shown;          // upper and lower colour of each cell as last drawn
  int CursorColumn = -1;
  int CursorRow = -1;
  Colour CurrentForeground = NoColour;
  Colour CurrentBackground = NoColour;
  std::string Note;
  bool NoteDrawn = false;
};
