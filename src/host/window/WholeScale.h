// --integer-scale: the picture enlarged by a whole factor on each axis, so
// that every picture row is equally tall and every column equally wide.
#pragma once

struct WholeScale {
  int X = 1;  // screen pixels per picture column
  int Y = 1;  // screen pixels per picture row
};

// The factors for a Width x Height picture in an Area of screen pixels: of
// the pairs that fit, the one whose pixel shape is nearest the picture's
// own (1.2 times taller than wide for 320 x 200 at 4:3, so 5 x 6 where it
// fits; square with SquarePixels), and of equally near ones the largest.
// At least 1 x 1, even where the area is smaller than the picture.
WholeScale WholeScaleFor(int AreaWidth, int AreaHeight, int Width, int Height, bool SquarePixels);
