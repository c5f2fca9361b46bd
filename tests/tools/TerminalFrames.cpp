// Prints the terminal's picture of each frame of an input-free flight, cell
// by cell, so that a test can compare a real terminal's screen with it
// exactly. The flight runs headless with the terminal backend's own picture
// code drawing each frame whole at the given size and colour depth; the
// escape codes it writes are then played on a grid of cells, as a terminal
// would.
//
//   flyover_terminal_frames COLUMNS ROWS 24bit|256 FIRST LAST [--no-mouse]
//
// A first line "tolerance T": how far, on each component, a 24-bit cell may
// stay from the frame drawn over it. Then one line per frame from FIRST to
// LAST: the frame number, a colon, and the rows of cells separated by '|',
// each cell "UPPER,LOWER" with a colour as '#RRGGBB' (24-bit), '@N'
// (xterm-256) or '-' (not set).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/Fly.h"
#include "host/headless/HeadlessMachine.h"
#include "host/terminal/TerminalPicture.h"

namespace {

// A colour as the terminal keeps it.
struct CellColour {
  char Kind = '-';  // '-', '#' or '@'
  unsigned Value = 0;
  bool operator==(const CellColour&) const = default;
};

struct Cell {
  std::string Text = " ";
  CellColour Foreground;
  CellColour Background;
};

// The few escape codes the picture writes, played on a grid.
class Grid {
 public:
  Grid(int Columns, int Rows)
      : Columns(Columns), Rows(Rows), Cells(static_cast<std::size_t>(Columns * Rows)) {}

  void Play(const std::string& Bytes) {
    std::size_t K = 0;
    while (K < Bytes.size()) {
      if (Bytes[K] == '\x1b' && K + 1 < Bytes.size() && Bytes[K + 1] == '[') {
        std::size_t End = K + 2;
        while (End < Bytes.size() && (Bytes[End] < 0x40 || Bytes[End] > 0x7e)) ++End;
        Control(Bytes.substr(K + 2, End - K - 2), Bytes[End]);
        K = End + 1;
        continue;
      }
      // One character: a byte, or a UTF-8 sequence.
      std::size_t Length = 1;
      const auto Lead = static_cast<unsigned char>(Bytes[K]);
      if (Lead >= 0xf0)
        Length = 4;
      else if (Lead >= 0xe0)
        Length = 3;
      else if (Lead >= 0xc0)
        Length = 2;
      Put(Bytes.substr(K, Length));
      K += Length;
    }
  }

  std::string Line() const {
    std::string Out;
    for (int Y = 0; Y < Rows; ++Y) {
      if (Y > 0) Out += '|';
      for (int X = 0; X < Columns; ++X) {
        if (X > 0) Out += ' ';
        const Cell& C = Cells[static_cast<std::size_t>(Y * Columns + X)];
        CellColour Upper, Lower;
        if (C.Text == " ") {
          Upper = Lower = C.Background;
        } else if (C.Text == "\xE2\x96\x80") {
          Upper = C.Foreground;
          Lower = C.Background;
        } else if (C.Text == "\xE2\x96\x84") {
          Upper = C.Background;
          Lower = C.Foreground;
        } else {
          Out += "?" + C.Text;
          continue;
        }
        Out += Name(Upper) + "," + Name(Lower);
      }
    }
    return Out;
  }

 private:
  static std::string Name(const CellColour& C) {
    char Text[16];
    if (C.Kind == '#')
      std::snprintf(Text, sizeof Text, "#%06X", C.Value);
    else if (C.Kind == '@')
      std::snprintf(Text, sizeof Text, "@%u", C.Value);
    else
      return "-";
    return Text;
  }

  void Control(const std::string& Parameters, char Final) {
    std::vector<unsigned> Values;
    for (std::size_t K = 0; K <= Parameters.size();) {
      const std::size_t End = std::min(Parameters.find(';', K), Parameters.size());
      Values.push_back(
          static_cast<unsigned>(std::strtoul(Parameters.substr(K, End - K).c_str(), nullptr, 10)));
      K = End + 1;
    }
    switch (Final) {
      case 'H':
        Row = static_cast<int>(Values[0]) - 1;
        Column = Values.size() > 1 ? static_cast<int>(Values[1]) - 1 : 0;
        break;
      case 'C': Column += std::max(1, static_cast<int>(Values[0])); break;
      case 'J':
        for (Cell& C : Cells) C = Cell{" ", {}, Background};
        break;
      case 'm':
        for (std::size_t V = 0; V < Values.size(); ++V) {
          const unsigned Code = Values[V];
          if (Code == 0) {
            Foreground = Background = {};
          } else if ((Code == 38 || Code == 48) && V + 2 < Values.size()) {
            CellColour Colour;
            if (Values[V + 1] == 2 && V + 4 < Values.size()) {
              Colour = {'#', (Values[V + 2] << 16) | (Values[V + 3] << 8) | Values[V + 4]};
              V += 4;
            } else {
              Colour = {'@', Values[V + 2]};
              V += 2;
            }
            (Code == 38 ? Foreground : Background) = Colour;
          }
        }
        break;
      default: break;
    }
  }

  void Put(const std::string& Text) {
    if (Row >= 0 && Row < Rows && Column >= 0 && Column < Columns)
      Cells[static_cast<std::size_t>(Row * Columns + Column)] = {Text, Foreground, Background};
    ++Column;
  }

  int Columns;
  int Rows;
  std::vector<Cell> Cells;
  int Column = 0;
  int Row = 0;
  CellColour Foreground;
  CellColour Background;
};

// The flight headless, each frame drawn as the terminal backend draws it.
class DrawingMachine : public HeadlessMachine {
 public:
  DrawingMachine(const MachineOptions& Machine, HeadlessOptions Options, int Columns, int Rows,
                 ColourDepth Depth, U32 First)
      : HeadlessMachine(Machine, std::move(Options)),
        Columns(Columns),
        Rows(Rows),
        Depth(Depth),
        First(First) {}

  void FramePresented(const PresentedFrame& Frame) override {
    HeadlessMachine::FramePresented(Frame);
    if (Frame.Number < First) return;
    // As after a change of size: the screen cleared, every cell drawn.
    TerminalPicture Picture(Depth);
    Grid Screen(Columns, Rows);
    std::string Out;
    Picture.Resize(Columns, Rows, Out);
    Picture.Draw(BasicMachine::Screen().data(), Palette(), Out);
    Screen.Play(Out);
    std::printf("%u:%s\n", Frame.Number, Screen.Line().c_str());
  }

  // The dots of the start go nowhere: standard output carries the frames.
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }

 private:
  int Columns;
  int Rows;
  ColourDepth Depth;
  U32 First;
};

}  // namespace

int main(int Count, char** Arguments) {
  const bool NoMouse = Count == 7 && std::strcmp(Arguments[6], "--no-mouse") == 0;
  if (Count != 6 && !NoMouse) {
    std::fprintf(stderr, "usage: %s COLUMNS ROWS 24bit|256 FIRST LAST [--no-mouse]\n",
                 Arguments[0]);
    return 2;
  }
  const int Columns = std::atoi(Arguments[1]);
  const int Rows = std::atoi(Arguments[2]);
  const ColourDepth Depth =
      std::strcmp(Arguments[3], "24bit") == 0 ? ColourDepth::TrueColour : ColourDepth::Xterm256;
  const auto First = static_cast<U32>(std::strtoul(Arguments[4], nullptr, 10));
  const auto Last = static_cast<U32>(std::strtoul(Arguments[5], nullptr, 10));
  if (Columns < 1 || Rows < 1 || Last < First) {
    std::fprintf(stderr, "%s: bad size or frame range\n", Arguments[0]);
    return 2;
  }
  MachineOptions Machine;
  Machine.MouseInstalled = !NoMouse;
  Machine.FrameLimit = Last;
  HeadlessOptions Options;
  std::printf("tolerance %d\n", TrueColourTolerance);
  DrawingMachine Flight(Machine, std::move(Options), Columns, Rows, Depth, First);
  Fly(Flight);
  return 0;
}
