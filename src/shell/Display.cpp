#include "shell/Display.h"

namespace {

U8 Clamp63(I16 Value) { return static_cast<U8>(Value < 0 ? 0 : Value > 63 ? 63 : Value); }

void WriteEntry(Program& P, I16 Red, I16 Green, I16 Blue) {
  P.Machine.WritePaletteComponent(Clamp63(Red));
  P.Machine.WritePaletteComponent(Clamp63(Green));
  P.Machine.WritePaletteComponent(Clamp63(Blue));
}

}  // namespace

void LoadPalette(Program& P) {
  // One start index; the DAC advances by itself through the 192 entries.
  P.Machine.StartPaletteWrite(0);
  for (I16 I = 0; I < 64; ++I)  // black to a light yellowish grey
    WriteEntry(P, I, I, static_cast<I16>(I - 8));
  for (I16 I = 0; I < 64; ++I)  // white down to dark blue
    WriteEntry(P, static_cast<I16>(63 - I), static_cast<I16>(63 - I),
               static_cast<I16>(63 - (2 * I) / 3));
  for (I16 I = 0; I < 64; ++I)  // black through red and orange
    WriteEntry(P, I, static_cast<I16>(I - 16), static_cast<I16>(I - 48));
}
