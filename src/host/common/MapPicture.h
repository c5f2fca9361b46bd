// A map picture as read from its file (or handed in by the page), before
// it is fitted to the program's 256 x 256 map.
#pragma once

#include <vector>

#include "base/Arithmetic.h"

// The smallest and largest side of a map picture.
constexpr int SmallestMapSide = 16;
constexpr int LargestMapSide = 8192;

struct MapPicture {
  int Width = 0;
  int Height = 0;
  // A height map: the luminance of each pixel, 0 to 65535, row by row.
  std::vector<U16> Levels;
  // A colour map: red, green and blue of each pixel, 8 bits each; a
  // palette picture also keeps each pixel's entry and its palette (three
  // bytes an entry), so that the program's own colours stay its own.
  std::vector<U8> Rgb;
  std::vector<U8> Indices;
  std::vector<U8> Palette;
};
