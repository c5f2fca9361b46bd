// A map picture as read from its file (or handed in by the page), before
// it is fitted to the program's 256 x 256 map.
#pragma once

#include <string>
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

// Luminance of 16-bit red, green and blue by the weights of Rec. 709, in
// whole numbers so that every machine reads the same heights.
constexpr U16 LuminanceOf(U32 Red, U32 Green, U32 Blue) {
  return static_cast<U16>((Red * 2126 + Green * 7152 + Blue * 722 + 5000) / 10000);
}

// What is wrong with a map picture of Width x Height pixels, or nothing.
inline std::string MapSizeProblem(long long Width, long long Height) {
  if (Width >= SmallestMapSide && Height >= SmallestMapSide && Width <= LargestMapSide &&
      Height <= LargestMapSide)
    return {};
  const std::string Smallest = std::to_string(SmallestMapSide);
  const std::string Largest = std::to_string(LargestMapSide);
  return "is " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels; a map is " +
         Smallest + " x " + Smallest + " to " + Largest + " x " + Largest;
}
