#pragma once

#include <array>

#include "shell/Arithmetic.h"

constexpr int FontGlyphs = 128;

extern const std::array<U8, FontGlyphs * 8> RomFont;
