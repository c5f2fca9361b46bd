// The PC's character set in its ROM: the program's caption is drawn in it,
// and a host writes its own lines over the picture in it.
#pragma once

#include <array>

#include "base/Arithmetic.h"

constexpr int FontGlyphs = 128;
// Eight rows of eight pixels a glyph, one byte a row.
constexpr int FontBytes = FontGlyphs * 8;

extern const std::array<U8, FontBytes> RomFont;
