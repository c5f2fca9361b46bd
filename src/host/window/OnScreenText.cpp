/*
 * Turns lines of text into a mask of one byte per output pixel from the ROM font, and works out
 * the font scale and the corner where such a box goes; colouring and copying the mask is left to
 * the caller.
 */
#include "host/window/OnScreenText.h"

#include <algorithm>

#include "platform/RomFont.h"

TextBox LayOutText(const std::vector<std::string>& Lines, int Scale) {
  TextBox Box;
  if (Lines.empty()) return Box;
  std::size_t Longest = 0;
  for (const std::string& Line : Lines) Longest = std::max(Longest, Line.size());
  // A font pixel of black around the text and between its lines.
  const int Columns = static_cast<int>(Longest) * 8 + 2;
  // Two lines take 2 * 9 + 1 = 19 font rows, the extra one being the black row on top.
  const int Rows = static_cast<int>(Lines.size()) * 9 + 1;
  Box.Width = Columns * Scale;
  Box.Height = Rows * Scale;
  Box.Ink.assign(static_cast<std::size_t>(Box.Width) * static_cast<std::size_t>(Box.Height), 0);
  for (std::size_t L = 0; L < Lines.size(); ++L) {
    const int Top = 1 + static_cast<int>(L) * 9;
    for (std::size_t C = 0; C < Lines[L].size(); ++C) {
      // Unsigned, so that bytes above 127 become '?' below rather than a negative index.
      const auto Code = static_cast<unsigned char>(Lines[L][C]);
      const int Glyph = Code < FontGlyphs ? Code : '?';
      for (int R = 0; R < 8; ++R) {
        const U8 Bits = RomFont[static_cast<std::size_t>(8 * Glyph + R)];
        for (int B = 0; B < 8; ++B) {
          // The highest bit is the glyph's leftmost pixel.
          if (!(Bits & (0x80 >> B))) continue;
          const int X = (1 + static_cast<int>(C) * 8 + B) * Scale;
          const int Y = (Top + R) * Scale;
          for (int DY = 0; DY < Scale; ++DY)
            std::fill_n(Box.Ink.begin() + static_cast<std::ptrdiff_t>(Y + DY) * Box.Width + X,
                        Scale, U8{1});
        }
      }
    }
  }
  return Box;
}

int TextScaleFor(int ViewHeight) { return std::max(1, ViewHeight / 300); }

BoxPlace TopPlace(int ViewX, int ViewY, int Scale) {
  return {std::max(ViewX, 0) + 2 * Scale, std::max(ViewY, 0) + 2 * Scale};
}

BoxPlace BottomPlace(int ViewX, int ViewY, int ViewHeight, int OutputHeight, int BoxHeight,
                     int Scale) {
  // A view from -20, 440 rows high, in an output of 400 ends at 400, not 420.
  const int Bottom = std::min(ViewY + ViewHeight, OutputHeight);
  // A box too tall for the space starts at row 0 and loses its end instead.
  return {std::max(ViewX, 0) + 2 * Scale, std::max(0, Bottom - 2 * Scale - BoxHeight)};
}
