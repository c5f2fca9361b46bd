// The palette that the switch to mode 13h loads into the VGA's colour
// registers: 256 entries of red, green and blue, 6 bits each.
#pragma once

#include <array>

#include "base/Arithmetic.h"

using PaletteTable = std::array<U8, 256 * 3>;

PaletteTable DefaultPalette();

// A 6-bit colour component widened to 8 bits, as a DAC's output spans the
// full range: 0 stays 0 and 63 becomes 255.
constexpr U8 WidenComponent(U8 Value) { return static_cast<U8>((Value << 2) | (Value >> 4)); }
