// Pictures written as PNG files, and maps read from them.
#pragma once

#include <string>

#include "host/common/MapPicture.h"
#include "platform/Picture.h"

// Width x Height palette indices, shown through Palette (6-bit components);
// without a palette, as grey levels. Returns an empty string, or what went
// wrong.
std::string WritePng(const std::string& Path, int Width, int Height, const U8* Pixels,
                     const PaletteTable* Palette);
// Shown as it is: palette indices as above, true colour as RGB.
std::string WritePng(const std::string& Path, const Picture& Shown);

// Reads the map picture at Path: a height map into Levels (grey levels, or
// the luminance of colours), or a colour map into Rgb (with Indices and
// Palette for a palette picture); alpha is ignored. A picture whose sides
// lie outside SmallestMapSide..LargestMapSide is refused before its pixels
// are read. Returns an empty string, or what is wrong with the file.
std::string ReadMapPng(const std::string& Path, bool Heights, MapPicture& Picture);
