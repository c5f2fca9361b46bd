#include "platform/DefaultPalette.h"

namespace {

void Set(PaletteTable& Table, int Entry, int Red, int Green, int Blue) {
  Table[static_cast<std::size_t>(Entry * 3)] = static_cast<U8>(Red);
  Table[static_cast<std::size_t>(Entry * 3 + 1)] = static_cast<U8>(Green);
  Table[static_cast<std::size_t>(Entry * 3 + 2)] = static_cast<U8>(Blue);
}

// 24 hues around the colour circle, from blue through magenta, red,
// yellow, green and cyan back toward blue, drawn from a five-step ramp.
void HueCircle(PaletteTable& Table, int First, const int (&Ramp)[5]) {
  int Entry = First;
  const int Low = Ramp[0];
  const int High = Ramp[4];
  for (int K = 0; K < 4; ++K) Set(Table, Entry++, Ramp[K], Low, High);
  for (int K = 4; K > 0; --K) Set(Table, Entry++, High, Low, Ramp[K]);
  for (int K = 0; K < 4; ++K) Set(Table, Entry++, High, Ramp[K], Low);
  for (int K = 4; K > 0; --K) Set(Table, Entry++, Ramp[K], High, Low);
  for (int K = 0; K < 4; ++K) Set(Table, Entry++, Low, High, Ramp[K]);
  for (int K = 4; K > 0; --K) Set(Table, Entry++, Low, Ramp[K], High);
}

}  // namespace

PaletteTable DefaultPalette() {
  PaletteTable Table{};
  // The sixteen colours of the text modes.
  static const int Text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                  {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                  {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int Entry = 0; Entry < 16; ++Entry)
    Set(Table, Entry, Text[Entry][0], Text[Entry][1], Text[Entry][2]);
  // A grey ramp.
  static const int Grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int K = 0; K < 16; ++K) Set(Table, 16 + K, Grey[K], Grey[K], Grey[K]);
  // Nine hue circles: bright, medium and dark, each saturated, pale and
  // paler. Entries 248 to 255 stay black.
  static const int Ramps[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                  {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                  {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  for (int K = 0; K < 9; ++K) HueCircle(Table, 32 + 24 * K, Ramps[K]);
  return Table;
}
