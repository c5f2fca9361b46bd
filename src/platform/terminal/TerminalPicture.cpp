/*
 * Draws video memory as coloured half blocks, two picture pixels to a character cell, and appends
 * to Out only what has to change on the terminal. Resize fits the picture and builds the tables of
 * source pixels; Draw averages through them, skips the cells that Shown already accounts for, and
 * calls MoveTo and then WriteCell for the rest. Shown, the cursor position and the current colours
 * mirror the terminal's state, so the text in Out must reach it whole and in order.
 */
#include "platform/terminal/TerminalPicture.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/Platform.h"

namespace {

// Equals no drawn cell, since a colour fills at most the low 24 bits of its half.
constexpr U64 Unknown = ~U64{0};
constexpr char UpperHalf[] = "\xE2\x96\x80";
constexpr char LowerHalf[] = "\xE2\x96\x84";
// What a colour change costs beside the one or three bytes of a character;
// rough, for choosing between the ways to draw a cell.
constexpr int ChangeCost = 16;

constexpr std::array<int, 6> CubeLevels = {0, 95, 135, 175, 215, 255};

// The index of the nearest level in CubeLevels; the limits lie midway between levels. So 114 gives
// 1 (level 95), 115 gives 2 (135) and 155 gives 3 (175).
int CubeStep(int Value) {
  if (Value < 48) return 0;
  if (Value < 115) return 1;
  return (Value - 35) / 40;
}

int SquaredDistance(int R1, int G1, int B1, int R2, int G2, int B2) {
  return (R1 - R2) * (R1 - R2) + (G1 - G2) * (G1 - G2) + (B1 - B2) * (B1 - B2);
}

void AppendNumber(unsigned Value, std::string& Out) {
  char Digits[12];
  auto [End, Status] = std::to_chars(Digits, Digits + sizeof Digits, Value);
  Out.append(Digits, End);
}

bool AlikeColours(U32 A, U32 B) {
  for (int Shift = 0; Shift < 24; Shift += 8) {
    const int D = static_cast<int>((A >> Shift) & 255) - static_cast<int>((B >> Shift) & 255);
    if (D > TrueColourTolerance || D < -TrueColourTolerance) return false;
  }
  return true;
}

}  // namespace

PictureLayout FitPicture(int TerminalColumns, int TerminalRows) {
  TerminalColumns = std::max(TerminalColumns, 1);
  TerminalRows = std::max(TerminalRows, 1);
  // Columns : 2 x Rows = 4 : 3, in half-cell pixels that are about square.
  PictureLayout L;
  // A terminal of 80 x 24 gives min(80, 64) = 64 columns and (192 + 4) / 8 = 24 rows, with 8
  // columns free on the left. The 4 rounds the row count to the nearest.
  L.Columns = std::max(1, std::min(TerminalColumns, TerminalRows * 8 / 3));
  L.Rows = std::clamp((L.Columns * 3 + 4) / 8, 1, TerminalRows);
  L.Left = (TerminalColumns - L.Columns) / 2;
  L.Top = (TerminalRows - L.Rows) / 2;
  return L;
}

U8 NearestXtermColour(U8 Red, U8 Green, U8 Blue) {
  const int R = CubeStep(Red);
  const int G = CubeStep(Green);
  const int B = CubeStep(Blue);
  const int CubeDistance = SquaredDistance(
      Red, Green, Blue, CubeLevels[static_cast<std::size_t>(R)],
      CubeLevels[static_cast<std::size_t>(G)], CubeLevels[static_cast<std::size_t>(B)]);
  const int Average = (Red + Green + Blue) / 3;
  // The 24 greys have the levels 8, 18, ... 238; subtracting 3 rounds to the nearest of them, and
  // the clamp covers the averages beyond both ends.
  const int Grey = std::clamp((Average - 3) / 10, 0, 23);
  const int GreyLevel = 8 + 10 * Grey;
  const int GreyDistance = SquaredDistance(Red, Green, Blue, GreyLevel, GreyLevel, GreyLevel);
  // The cube wins a tie. For 128, 128, 128 the cube offers 135 at distance 147 and the ramp 128 at
  // distance 0, so the result is 232 + 12 = 244.
  if (GreyDistance < CubeDistance) return static_cast<U8>(232 + Grey);
  return static_cast<U8>(16 + 36 * R + 6 * G + B);
}

void TerminalPicture::Resize(int TerminalColumns, int TerminalRows, std::string& Out) {
  Place = FitPicture(TerminalColumns, TerminalRows);
  // One entry more than there are columns: column X covers the source from entry X up to entry X +
  // 1. At 64 columns that is 5 pixels each.
  SourceColumns.resize(static_cast<std::size_t>(Place.Columns) + 1);
  for (int X = 0; X <= Place.Columns; ++X)
    SourceColumns[static_cast<std::size_t>(X)] = X * ScreenWidth / Place.Columns;
  SourceRows.resize(static_cast<std::size_t>(Place.Rows) * 2 + 1);
  for (int Y = 0; Y <= Place.Rows * 2; ++Y)
    SourceRows[static_cast<std::size_t>(Y)] = Y * ScreenHeight / (Place.Rows * 2);
  Shown.assign(static_cast<std::size_t>(Place.Columns) * static_cast<std::size_t>(Place.Rows),
               Unknown);
  // No row equals -1, so the first move after a resize is an absolute one.
  CursorColumn = CursorRow = -1;
  CurrentForeground = CurrentBackground = NoColour;
  Out += "\x1b[0m\x1b[2J";
}

bool TerminalPicture::Alike(U64 Drawn, U64 Now) const {
  // In 256 colours the halves are colour numbers, whose closeness says nothing of likeness.
  // Unknown needs its own test, as its low 24 bits would pass for white on both halves.
  if (Depth != ColourDepth::TrueColour || Drawn == Unknown) return false;
  return AlikeColours(static_cast<U32>(Drawn >> 32), static_cast<U32>(Now >> 32)) &&
         AlikeColours(static_cast<U32>(Drawn), static_cast<U32>(Now));
}

void TerminalPicture::Draw(const U8* VideoMemory, const PaletteTable& Palette, std::string& Out) {
  std::array<int, 256 * 3> Widened{};
  for (std::size_t K = 0; K < Widened.size(); ++K) Widened[K] = WidenComponent(Palette[K]);
  // Each picture pixel is the average of the screen pixels it covers, so
  // that thin strokes such as the caption's still show when scaled down.
  auto Average = [&](int X, int Y) -> Colour {
    const int X0 = SourceColumns[static_cast<std::size_t>(X)];
    // At least one source pixel, even where the picture has more columns than the screen and two
    // entries are equal; this also keeps Count above 0.
    const int X1 = std::max(X0 + 1, SourceColumns[static_cast<std::size_t>(X) + 1]);
    const int Y0 = SourceRows[static_cast<std::size_t>(Y)];
    const int Y1 = std::max(Y0 + 1, SourceRows[static_cast<std::size_t>(Y) + 1]);
    int Sum[3] = {};
    for (int SY = Y0; SY < Y1; ++SY) {
      const U8* Row = VideoMemory + SY * ScreenWidth;
      for (int SX = X0; SX < X1; ++SX) {
        const int* Entry = &Widened[static_cast<std::size_t>(Row[SX]) * 3];
        Sum[0] += Entry[0];
        Sum[1] += Entry[1];
        Sum[2] += Entry[2];
      }
    }
    const int Count = (X1 - X0) * (Y1 - Y0);
    const int R = (Sum[0] + Count / 2) / Count;
    const int G = (Sum[1] + Count / 2) / Count;
    const int B = (Sum[2] + Count / 2) / Count;
    if (Depth == ColourDepth::Xterm256)
      return NearestXtermColour(static_cast<U8>(R), static_cast<U8>(G), static_cast<U8>(B));
    return static_cast<Colour>((R << 16) | (G << 8) | B);
  };
  for (int Row = 0; Row < Place.Rows; ++Row) {
    for (int Column = 0; Column < Place.Columns; ++Column) {
      const Colour Upper = Average(Column, Row * 2);
      const Colour Lower = Average(Column, Row * 2 + 1);
      U64& Cell = Shown[static_cast<std::size_t>(Row * Place.Columns + Column)];
      const U64 Now = (U64{Upper} << 32) | Lower;
      // A cell skipped as alike keeps its old value in Shown, so that a slow fade is measured
      // against what was really drawn and is redrawn once it exceeds the tolerance.
      if (Cell == Now || Alike(Cell, Now)) continue;
      Cell = Now;
      MoveTo(Column, Row, Out);
      WriteCell(Upper, Lower, Out);
    }
  }
}

// Column and Row count from 0 within the picture, terminal positions from 1. After the last column
// CursorColumn equals Place.Columns, so the next cell is reached by an absolute move, whatever the
// terminal does at its right edge.
void TerminalPicture::MoveTo(int Column, int Row, std::string& Out) {
  if (Row == CursorRow && Column == CursorColumn) return;
  if (Row == CursorRow && Column > CursorColumn) {
    Out += "\x1b[";
    AppendNumber(static_cast<unsigned>(Column - CursorColumn), Out);
    Out += 'C';
  } else {
    Out += "\x1b[";
    AppendNumber(static_cast<unsigned>(Place.Top + Row + 1), Out);
    Out += ';';
    AppendNumber(static_cast<unsigned>(Place.Left + Column + 1), Out);
    Out += 'H';
  }
  CursorColumn = Column;
  CursorRow = Row;
}

// NoColour as the foreground means that the character shows none, and leaves the current one set.
// Both changes share one sequence: foreground 196 on background 16 becomes 38;5;196;48;5;16
// between the escape and the m.
void TerminalPicture::SetColours(Colour Foreground, Colour Background, std::string& Out) {
  const bool NewForeground = Foreground != NoColour && Foreground != CurrentForeground;
  const bool NewBackground = Background != CurrentBackground;
  if (!NewForeground && !NewBackground) return;
  auto Append = [&](const char* Layer, Colour C) {
    Out += Layer;
    if (Depth == ColourDepth::Xterm256) {
      Out += ";5;";
      AppendNumber(C, Out);
      return;
    }
    Out += ";2;";
    AppendNumber(C >> 16, Out);
    Out += ';';
    AppendNumber((C >> 8) & 255, Out);
    Out += ';';
    AppendNumber(C & 255, Out);
  };
  Out += "\x1b[";
  if (NewForeground) Append("38", Foreground);
  if (NewForeground && NewBackground) Out += ';';
  if (NewBackground) Append("48", Background);
  Out += 'm';
  if (NewForeground) CurrentForeground = Foreground;
  CurrentBackground = Background;
}

void TerminalPicture::WriteCell(Colour Upper, Colour Lower, std::string& Out) {
  auto Changes = [&](Colour Foreground, Colour Background) {
    return (Foreground != NoColour && Foreground != CurrentForeground ? ChangeCost : 0) +
           (Background != CurrentBackground ? ChangeCost : 0);
  };
  // Counts the step that the terminal's cursor takes with the character written below, so that a
  // changed neighbour needs no move.
  ++CursorColumn;
  if (Upper == Lower) {
    SetColours(NoColour, Upper, Out);
    Out += ' ';
    return;
  }
  // The same cell drawn as the upper half over the lower, or the other way
  // round: whichever keeps more of the colours already set.
  if (Changes(Lower, Upper) < Changes(Upper, Lower)) {
    SetColours(Lower, Upper, Out);
    Out += LowerHalf;
  } else {
    SetColours(Upper, Lower, Out);
    Out += UpperHalf;
  }
}
