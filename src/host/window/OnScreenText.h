// Lines the window writes over the picture it shows (a message, the timing
// view) in the PC's own 8 x 8 font, light on a black box: drawn into the
// window only, never into the program's frame, its trace, screenshots or
// recordings.
#pragma once

#include <string>
#include <vector>

#include "base/Arithmetic.h"

// What is written over the picture.
struct OnScreen {
  std::vector<std::string> Top;  // at the top left: the timing view
  std::string Bottom;            // at the bottom left: a message
  bool operator==(const OnScreen&) const = default;
};

// A box of lines: Width x Height output pixels, 1 where the ink is, 0 for
// the box's black.
struct TextBox {
  int Width = 0;
  int Height = 0;
  std::vector<U8> Ink;
};

// The lines at Scale output pixels a font pixel, one font pixel of black
// around them and between lines; characters beyond the font's 128 show as
// '?'. Empty lines take their row; no lines make no box.
TextBox LayOutText(const std::vector<std::string>& Lines, int Scale);

// The font pixel's size over a picture shown ViewHeight rows high: one
// output pixel for each 300 rows, at least one, so that a line of 40
// characters fits the width of a 4:3 picture.
int TextScaleFor(int ViewHeight);

// A box placed in an output: its top left corner.
struct BoxPlace {
  int X = 0;
  int Y = 0;
  bool operator==(const BoxPlace&) const = default;
};

// Where the boxes of Text go over a view (the picture's place in the
// output), kept inside the output: a margin of two font pixels from the
// view's top left corner and its bottom left.
BoxPlace TopPlace(int ViewX, int ViewY, int Scale);
BoxPlace BottomPlace(int ViewX, int ViewY, int ViewHeight, int OutputHeight, int BoxHeight,
                     int Scale);
