#include "enhanced/ShadeColours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Light in 2^20ths of full white: the 8-bit codes' own and the bounds
// between neighbouring codes, so that coding light again is a search among
// integers. Each is rounded from the curve far from a half (every one of
// them more than a thousandth of a unit away), so that any pow within a
// few units of the last place gives the same integers on every machine.
constexpr double LightUnits = 1 << 20;
double Decoded(double Code) {
  const double C = Code / 255.0;
  return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
}
struct LightCodes {
  std::array<U32, 256> Light;  // of each code
  std::array<U32, 255> Bound;  // the least light coded as code + 1
  LightCodes() {
    for (int V = 0; V < 256; ++V) Light[static_cast<std::size_t>(V)] = Units(Decoded(V));
    for (int V = 0; V < 255; ++V) Bound[static_cast<std::size_t>(V)] = Units(Decoded(V + 0.5));
  }
  static U32 Units(double Value) { return static_cast<U32>(std::lround(Value * LightUnits)); }
  // The code whose interval holds the light: its rounded sRGB value.
  int Code(U32 Value) const {
    return static_cast<int>(std::upper_bound(Bound.begin(), Bound.end(), Value) - Bound.begin());
  }
};

}  // namespace

// A shade S shows the palette at S / 256 - 1/2: the exact frame shows
// entry e for 8.8 colours from e to e + 1, whose middle is e + 1/2. The
// blend stays within the shade's ramp of 64 entries, the program's palette
// being three ramps that do not join; each entry alone shows as the
// palette does.
std::vector<U32> ShadeColours(const PaletteTable& Palette, ShadeBlend Blend) {
  static const LightCodes Codes;
  std::vector<U32> Colours(65536);
  for (int S = 0; S < 65536; ++S) {
    const int Low = (S >> 8) & ~63, High = Low + 63;
    const int At = std::max(S - 128, 0);
    const int Entry = std::clamp(At >> 8, Low, High);
    const int Next = std::clamp((At >> 8) + 1, Low, High);
    const auto F = static_cast<U32>(At & 255);
    U32 Colour = 0xFF000000u;
    for (int C = 0; C < 3; ++C) {
      const U32 A = WidenComponent(Palette[static_cast<std::size_t>(Entry * 3 + C)]);
      const U32 B = WidenComponent(Palette[static_cast<std::size_t>(Next * 3 + C)]);
      U32 Value = 0;
      if (Blend == ShadeBlend::PaletteValues) {
        Value = (A * (256 - F) + B * F + 128) >> 8;
      } else {
        const U32 Light = (Codes.Light[A] * (256 - F) + Codes.Light[B] * F + 128) >> 8;
        Value = static_cast<U32>(Codes.Code(Light));
      }
      Colour |= Value << (16 - 8 * C);
    }
    Colours[static_cast<std::size_t>(S)] = Colour;
  }
  return Colours;
}
