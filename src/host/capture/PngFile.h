// Pictures written as PNG files.
#pragma once

#include <string>

#include "platform/Picture.h"

// Width x Height palette indices, shown through Palette (6-bit components);
// without a palette, as grey levels. Returns an empty string, or what went
// wrong.
std::string WritePng(const std::string& Path, int Width, int Height, const U8* Pixels,
                     const PaletteTable* Palette);
// Shown as it is: palette indices as above, true colour as RGB.
std::string WritePng(const std::string& Path, const Picture& Shown);
