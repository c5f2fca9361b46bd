#include "host/terminal/TerminalPicture.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/Platform.h"

namespace {

constexpr U64 Unknown = ~U64{0};
constexpr char UpperHalf[] = "\xE2\x96\x80";
constexpr char LowerHalf[] = "\xE2\x96\x84";
// What a colour change costs beside the one or three bytes of a character;
// rough, for choosing between the ways to draw a cell.
constexpr int ChangeCost = 16;

constexpr std::array<int, 6> CubeLevels = {0, 95, 135, 175, 215, 255};

// Colours are compared in OKLab, where equal distances look about equally
// different, in integers with 16 fraction bits, so that every machine
// chooses alike. What needs powers is computed by the compiler with nothing
// but exactly rounded arithmetic.
using Wide = long long;

constexpr double FifthRoot(double A) {
  double Y = 1;
  for (int K = 0; K < 64; ++K) Y = (4 * Y + A / (Y * Y * Y * Y)) / 5;
  return Y;
}

constexpr int Fixed(double X) { return static_cast<int>(X * 65536 + (X < 0 ? -0.5 : 0.5)); }

// An 8-bit sRGB component as linear light, 0 to 65536.
constexpr std::array<int, 256> LinearLight = [] {
  std::array<int, 256> Table{};
  for (int C = 0; C < 256; ++C) {
    const double X = C / 255.0;
    const double P = (X + 0.055) / 1.055;
    Table[static_cast<std::size_t>(C)] =
        Fixed(X <= 0.04045 ? X / 12.92 : P * P * FifthRoot(P * P));  // P to the power 2.4
  }
  return Table;
}();

// The integer cube root, rounded down.
constexpr Wide CubeRoot(Wide V) {
  Wide R = 0;
  for (int Bit = 20; Bit >= 0; --Bit) {
    const Wide Try = R | (Wide{1} << Bit);
    if (Try * Try * Try <= V) R = Try;
  }
  return R;
}

struct Linear {
  Wide R, G, B;
};
struct Lab {
  Wide L, A, B;
};

constexpr Wide Combine(double X, double Y, double Z, Wide P, Wide Q, Wide R) {
  return (Fixed(X) * P + Fixed(Y) * Q + Fixed(Z) * R) >> 16;
}

constexpr Lab ToLab(const Linear& C) {
  const Wide L = CubeRoot(Combine(0.4122214708, 0.5363325363, 0.0514459929, C.R, C.G, C.B) << 32);
  const Wide M = CubeRoot(Combine(0.2119034982, 0.6806995451, 0.1073969566, C.R, C.G, C.B) << 32);
  const Wide S = CubeRoot(Combine(0.0883024619, 0.2817188376, 0.6299787005, C.R, C.G, C.B) << 32);
  return {Combine(0.2104542553, 0.7936177850, -0.0040720468, L, M, S),
          Combine(1.9779984951, -2.4285922050, 0.4505937099, L, M, S),
          Combine(0.0259040371, 0.7827717662, -0.8086757660, L, M, S)};
}

constexpr Linear ToLinear(U32 Rgb) {
  return {LinearLight[Rgb >> 16], LinearLight[(Rgb >> 8) & 255], LinearLight[Rgb & 255]};
}

constexpr Wide Distance(const Lab& X, const Lab& Y) {
  return (X.L - Y.L) * (X.L - Y.L) + (X.A - Y.A) * (X.A - Y.A) + (X.B - Y.B) * (X.B - Y.B);
}

constexpr U32 XtermColour(int Index) {
  if (Index >= 232) {
    const U32 Level = static_cast<U32>(8 + 10 * (Index - 232));
    return Level * 0x010101;
  }
  const int K = Index - 16;
  return static_cast<U32>(CubeLevels[static_cast<std::size_t>(K / 36)] << 16 |
                          CubeLevels[static_cast<std::size_t>(K / 6 % 6)] << 8 |
                          CubeLevels[static_cast<std::size_t>(K % 6)]);
}

constexpr int XtermCount = 240;  // 16 to 255; 0 to 15 each terminal shows its own way

struct XtermEntry {
  Linear Light;
  Lab Seen;
};
constexpr std::array<XtermEntry, XtermCount> Xterm = [] {
  std::array<XtermEntry, XtermCount> Table{};
  for (int K = 0; K < XtermCount; ++K) {
    const Linear Light = ToLinear(XtermColour(16 + K));
    Table[static_cast<std::size_t>(K)] = {Light, ToLab(Light)};
  }
  return Table;
}();

// A dither is seen as its mix but also as a texture, the variance of its
// pattern: it counts a quarter, so that near colours are mixed and far ones
// only where nothing nearer comes close. Terminal cells are large enough
// for a texture of two hues to show as coloured speckles, so differences
// across the hue count 16 times; the landscape's olive is then mixed from
// an olive and a grey rather than from a green and a pink, or shown as grey.
constexpr Wide TextureShare = 4;
constexpr Wide HueTexture = 16;
// The mixes tried are those of the nearest few colours: enough that the
// dense greys do not crowd out the cube's colours of the same hue.
constexpr int Candidates = 16;

// The texture of two colours mixed for Target: differences of lightness,
// and of chroma along Target's own hue, count once; differences across it
// (a pink beside a green for an olive) HueTexture times.
Wide Texture(const Lab& Target, const Lab& P, const Lab& Q) {
  const Wide DA = Q.A - P.A;
  const Wide DB = Q.B - P.B;
  const Wide Hue = Target.A * Target.A + Target.B * Target.B;
  const Wide Along = Target.A * DA + Target.B * DB;
  const Wide Radial = Hue == 0 ? 0 : Along / Hue * Along + Along % Hue * Along / Hue;
  return (Q.L - P.L) * (Q.L - P.L) + Radial + HueTexture * (DA * DA + DB * DB - Radial);
}

Lab MixOf(const XtermEntry& First, const XtermEntry& Second, int Level) {
  auto Mix = [Level](Wide X, Wide Y) { return ((16 - Level) * X + Level * Y + 8) / 16; };
  return ToLab({Mix(First.Light.R, Second.Light.R), Mix(First.Light.G, Second.Light.G),
                Mix(First.Light.B, Second.Light.B)});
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
  L.Columns = std::max(1, std::min(TerminalColumns, TerminalRows * 8 / 3));
  L.Rows = std::clamp((L.Columns * 3 + 4) / 8, 1, TerminalRows);
  L.Left = (TerminalColumns - L.Columns) / 2;
  L.Top = (TerminalRows - L.Rows) / 2;
  return L;
}

U8 NearestXtermColour(U8 Red, U8 Green, U8 Blue) {
  const Lab Target = ToLab(ToLinear(U32{Red} << 16 | U32{Green} << 8 | Blue));
  int Best = 0;
  for (int K = 1; K < XtermCount; ++K)
    if (Distance(Target, Xterm[static_cast<std::size_t>(K)].Seen) <
        Distance(Target, Xterm[static_cast<std::size_t>(Best)].Seen))
      Best = K;
  return static_cast<U8>(16 + Best);
}

XtermMix ChooseXtermMix(U8 Red, U8 Green, U8 Blue) {
  const Linear Light = ToLinear(U32{Red} << 16 | U32{Green} << 8 | Blue);
  const Lab Target = ToLab(Light);
  // The nearest few, nearest first.
  std::array<int, Candidates> Near{};
  std::array<Wide, Candidates> NearDistance{};
  int Found = 0;
  for (int K = 0; K < XtermCount; ++K) {
    const Wide D = Distance(Target, Xterm[static_cast<std::size_t>(K)].Seen);
    int Slot = Found;
    if (Found < Candidates)
      ++Found;
    else if (D >= NearDistance[Candidates - 1])
      continue;
    else
      Slot = Candidates - 1;
    for (; Slot > 0 && NearDistance[static_cast<std::size_t>(Slot) - 1] > D; --Slot) {
      Near[static_cast<std::size_t>(Slot)] = Near[static_cast<std::size_t>(Slot) - 1];
      NearDistance[static_cast<std::size_t>(Slot)] =
          NearDistance[static_cast<std::size_t>(Slot) - 1];
    }
    Near[static_cast<std::size_t>(Slot)] = K;
    NearDistance[static_cast<std::size_t>(Slot)] = D;
  }
  XtermMix Best{static_cast<U8>(16 + Near[0]), static_cast<U8>(16 + Near[0]), 0};
  Wide BestCost = NearDistance[0];
  for (std::size_t I = 0; I < Near.size(); ++I) {
    for (std::size_t J = I + 1; J < Near.size(); ++J) {
      const XtermEntry& P = Xterm[static_cast<std::size_t>(Near[I])];
      const XtermEntry& Q = Xterm[static_cast<std::size_t>(Near[J])];
      // The share of Q that comes nearest in linear light, then the two
      // sixteenths either side of it.
      const Wide DR = Q.Light.R - P.Light.R;
      const Wide DG = Q.Light.G - P.Light.G;
      const Wide DB = Q.Light.B - P.Light.B;
      const Wide Along =
          (Light.R - P.Light.R) * DR + (Light.G - P.Light.G) * DG + (Light.B - P.Light.B) * DB;
      const Wide Length = DR * DR + DG * DG + DB * DB;
      if (Length == 0) continue;
      const Wide Low = std::clamp<Wide>(Along * 16 / Length, 1, 15);
      const Wide Spread = Texture(Target, P.Seen, Q.Seen);
      for (Wide Level = Low; Level <= std::min<Wide>(Low + 1, 15); ++Level) {
        const Wide Cost = Distance(Target, MixOf(P, Q, static_cast<int>(Level))) +
                          Spread * Level * (16 - Level) / 256 / TextureShare;
        if (Cost < BestCost) {
          BestCost = Cost;
          Best = {static_cast<U8>(16 + Near[I]), static_cast<U8>(16 + Near[J]),
                  static_cast<U8>(Level)};
        }
      }
    }
  }
  return Best;
}

int DitherThreshold(int Column, int PixelRow) {
  static constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return Bayer[PixelRow & 3][Column & 3];
}

U32 XtermRgb(U8 Index) { return XtermColour(Index); }

XtermMix TerminalPicture::MixFor(int Red, int Green, int Blue) {
  U32& Known = Mixes[static_cast<std::size_t>(Red << 12 | Green << 6 | Blue)];
  if (Known == 0) {
    const XtermMix M =
        ChooseXtermMix(WidenComponent(static_cast<U8>(Red)), WidenComponent(static_cast<U8>(Green)),
                       WidenComponent(static_cast<U8>(Blue)));
    Known = 1u << 24 | U32{M.First} << 16 | U32{M.Second} << 8 | M.Level;
  }
  return {static_cast<U8>(Known >> 16), static_cast<U8>(Known >> 8), static_cast<U8>(Known)};
}

void TerminalPicture::Resize(int TerminalColumns, int TerminalRows, std::string& Out) {
  Place = FitPicture(TerminalColumns, TerminalRows);
  SourceColumns.resize(static_cast<std::size_t>(Place.Columns) + 1);
  for (int X = 0; X <= Place.Columns; ++X)
    SourceColumns[static_cast<std::size_t>(X)] = X * ScreenWidth / Place.Columns;
  SourceRows.resize(static_cast<std::size_t>(Place.Rows) * 2 + 1);
  for (int Y = 0; Y <= Place.Rows * 2; ++Y)
    SourceRows[static_cast<std::size_t>(Y)] = Y * ScreenHeight / (Place.Rows * 2);
  Shown.assign(static_cast<std::size_t>(Place.Columns) * static_cast<std::size_t>(Place.Rows),
               Unknown);
  CursorColumn = CursorRow = -1;
  CurrentForeground = CurrentBackground = NoColour;
  NoteDrawn = false;
  Out += "\x1b[0m\x1b[2J";
}

void TerminalPicture::SetNote(std::string_view Text) {
  if (Text == Note) return;
  Note = Text;
  NoteDrawn = false;
}

int TerminalPicture::NoteCells() const {
  return Note.empty() ? 0 : std::min(static_cast<int>(Note.size()) + 2, Place.Columns);
}

bool TerminalPicture::Alike(U64 Drawn, U64 Now) const {
  if (Depth != ColourDepth::TrueColour || Drawn == Unknown) return false;
  return AlikeColours(static_cast<U32>(Drawn >> 32), static_cast<U32>(Now >> 32)) &&
         AlikeColours(static_cast<U32>(Drawn), static_cast<U32>(Now));
}

void TerminalPicture::Draw(const U8* VideoMemory, const PaletteTable& Palette, std::string& Out) {
  const bool Xterm256 = Depth == ColourDepth::Xterm256;
  if (Xterm256 && Mixes.empty()) Mixes.assign(64 * 64 * 64, 0);
  // The components as the DAC has them (6 bits) for xterm colours, as it
  // shows them (8 bits) in 24-bit colour.
  std::array<int, 256 * 3> Levels{};
  for (std::size_t K = 0; K < Levels.size(); ++K)
    Levels[K] = Xterm256 ? Palette[K] : WidenComponent(Palette[K]);
  // Each picture pixel is the average of the screen pixels it covers, so
  // that thin strokes such as the caption's still show when scaled down.
  auto Average = [&](int X, int Y) -> Colour {
    const int X0 = SourceColumns[static_cast<std::size_t>(X)];
    const int X1 = std::max(X0 + 1, SourceColumns[static_cast<std::size_t>(X) + 1]);
    const int Y0 = SourceRows[static_cast<std::size_t>(Y)];
    const int Y1 = std::max(Y0 + 1, SourceRows[static_cast<std::size_t>(Y) + 1]);
    int Sum[3] = {};
    for (int SY = Y0; SY < Y1; ++SY) {
      const U8* Row = VideoMemory + SY * ScreenWidth;
      for (int SX = X0; SX < X1; ++SX) {
        const int* Entry = &Levels[static_cast<std::size_t>(Row[SX]) * 3];
        Sum[0] += Entry[0];
        Sum[1] += Entry[1];
        Sum[2] += Entry[2];
      }
    }
    const int Count = (X1 - X0) * (Y1 - Y0);
    const int R = (Sum[0] + Count / 2) / Count;
    const int G = (Sum[1] + Count / 2) / Count;
    const int B = (Sum[2] + Count / 2) / Count;
    if (Xterm256) {
      const XtermMix M = MixFor(R, G, B);
      return DitherThreshold(X, Y) < M.Level ? M.Second : M.First;
    }
    return static_cast<Colour>((R << 16) | (G << 8) | B);
  };
  const int NoteRow = Place.Rows - 1;
  const int NoteEnd = NoteCells();
  for (int Row = 0; Row < Place.Rows; ++Row) {
    for (int Column = 0; Column < Place.Columns; ++Column) {
      if (Row == NoteRow && Column < NoteEnd) continue;
      const Colour Upper = Average(Column, Row * 2);
      const Colour Lower = Average(Column, Row * 2 + 1);
      U64& Cell = Shown[static_cast<std::size_t>(Row * Place.Columns + Column)];
      const U64 Now = (U64{Upper} << 32) | Lower;
      if (Cell == Now || Alike(Cell, Now)) continue;
      Cell = Now;
      MoveTo(Column, Row, Out);
      WriteCell(Upper, Lower, Out);
    }
  }
  if (NoteEnd == 0 || NoteDrawn) return;
  // The cells under the note count as unknown, so that the picture is
  // drawn there again once the note goes.
  MoveTo(0, NoteRow, Out);
  // White on black, as the window writes its lines (the cube's white and
  // black with xterm-256 colours).
  SetColours(Xterm256 ? 231 : 0xFFFFFF, Xterm256 ? 16 : 0, Out);
  Out += (" " + Note + " ").substr(0, static_cast<std::size_t>(NoteEnd));
  CursorColumn += NoteEnd;
  std::fill_n(Shown.begin() + NoteRow * Place.Columns, NoteEnd, Unknown);
  NoteDrawn = true;
}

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
