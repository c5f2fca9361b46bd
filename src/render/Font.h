#pragma once

#include <array>

#include "base/Arithmetic.h"

constexpr int FontGlyphs = 128;
// Eight rows of eight pixels a glyph, one byte a row.
constexpr int FontBytes = FontGlyphs * 8;

extern const std::array<U8, FontBytes> RomFont;
