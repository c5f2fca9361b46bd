/*
 * Turns a picture into palette indices, copying indexed ones and dithering true-colour ones pixel
 * by pixel. Each dithered colour is looked up in a table that fills as colours turn up and lasts
 * from picture to picture until the palette changes.
 */
#include "host/capture/PaletteDither.h"

#include <cstddef>

namespace {

// The ordered pattern: thresholds 0 to 15, each once in every 4 x 4 block.
constexpr U8 Pattern[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// An 8-bit component in 16ths of a 6-bit level: 0 to 1008.
constexpr U32 Sixteenths(U32 Component) { return (Component * 63 * 16 + 127) / 255; }

}  // namespace

U8 PaletteDither::NearestEntry(U32 Red, U32 Green, U32 Blue) {
  // A reference into the table, so the search below stores its result as it goes.
  U16& Known = Nearest[(Red << 12) | (Green << 6) | Blue];
  if (Known != Unknown) return static_cast<U8>(Known);
  // The first of equally near entries.
  U32 Best = ~0u;
  for (std::size_t E = 0; E < 256; ++E) {
    const auto Away = [&](U32 Component, std::size_t C) {
      const int D = static_cast<int>(Component) - Nearby[E * 3 + C];
      return static_cast<U32>(D * D);
    };
    const U32 Distance = Away(Red, 0) + Away(Green, 1) + Away(Blue, 2);
    if (Distance < Best) {
      Best = Distance;
      Known = static_cast<U16>(E);
    }
  }
  return static_cast<U8>(Known);
}

void PaletteDither::Indices(const Picture& Shown, std::vector<U8>& Indices) {
  const std::size_t Count =
      static_cast<std::size_t>(Shown.Width) * static_cast<std::size_t>(Shown.Height);
  if (Shown.Format == PixelFormat::Indexed) {
    Indices.assign(Shown.Pixels, Shown.Pixels + Count);
    return;
  }
  // The emptiness test matters for a first palette of all zeros, which would equal the initial
  // Nearby and leave no table to index.
  if (Nearest.empty() || Nearby != *Shown.Palette) {
    Nearby = *Shown.Palette;
    Nearest.assign(std::size_t{1} << 18, Unknown);
  }
  Indices.resize(Count);
  for (int Y = 0; Y < Shown.Height; ++Y)
    for (int X = 0; X < Shown.Width; ++X) {
      const std::size_t K = static_cast<std::size_t>(Y) * static_cast<std::size_t>(Shown.Width) +
                            static_cast<std::size_t>(X);
      const U32 Colour = Shown.Colours[K];
      const U32 Threshold = Pattern[Y & 3][X & 3];
      const auto Level = [&](int Shift) {
        // Component 128 gives 506, or 31 and 10/16: thresholds from 6 up yield 32, the others 31.
        // 255 gives at most 1023 >> 4 = 63, so the level fits its six bits of the table index.
        return (Sixteenths((Colour >> Shift) & 0xFF) + Threshold) >> 4;
      };
      Indices[K] = NearestEntry(Level(16), Level(8), Level(0));
    }
}
