// What the terminal shows of each frame of an input-free flight. The flight
// runs headless with the terminal backend's own picture code drawing each
// frame whole at the given size and colour depth; the escape codes it
// writes are then played on a grid of cells, as a terminal would.
//
//   flyover_terminal_frames COLUMNS ROWS 24bit|256 FIRST LAST [--no-mouse] [--fps N] [--png OUT]
//
// Each frame carries the line the terminal writes over its first frames
// at --fps N (default 70), as the backend writes it.
//
// Without --png, for a test to compare a real terminal's screen with, cell
// for cell: a first line "tolerance T", how far, on each component, a
// 24-bit cell may stay from the frame drawn over it; then one line per
// frame from FIRST to LAST: the frame number, a colon, and the rows of
// cells separated by '|', each cell "UPPER,LOWER" with a colour as
// '#RRGGBB' (24-bit), '@N' (xterm-256) or '-' (not set).
//
// With --png OUT, for looking at the terminal's colours without a terminal:
// frame LAST as a PNG, each cell 8 x 16 pixels (black where no colour is
// set), and on standard error how many bytes a frame costs on average after
// FIRST, each frame from FIRST on drawn as the terminal backend draws it,
// only the cells that changed.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/Fly.h"
#include "host/headless/HeadlessMachine.h"
#include "host/terminal/TerminalMachine.h"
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
        CellColour Upper, Lower;
        if (!Halves(X, Y, Upper, Lower)) {
          Out += "?" + At(X, Y).Text;
          continue;
        }
        Out += Name(Upper) + "," + Name(Lower);
      }
    }
    return Out;
  }

  // The colours of the upper and lower pixel of a cell; false where the
  // cell holds no half block or blank.
  bool Halves(int X, int Y, CellColour& Upper, CellColour& Lower) const {
    const Cell& C = At(X, Y);
    if (C.Text == " ") {
      Upper = Lower = C.Background;
    } else if (C.Text == "\xE2\x96\x80") {
      Upper = C.Foreground;
      Lower = C.Background;
    } else if (C.Text == "\xE2\x96\x84") {
      Upper = C.Background;
      Lower = C.Foreground;
    } else {
      return false;
    }
    return true;
  }

  int Width() const { return Columns; }
  int Height() const { return Rows; }

 private:
  const Cell& At(int X, int Y) const { return Cells[static_cast<std::size_t>(Y * Columns + X)]; }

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

// The colour a cell's pixel shows as 0xRRGGBB: black where none is set.
U32 Rgb(const CellColour& C) {
  if (C.Kind == '#') return C.Value;
  if (C.Kind == '@') return XtermRgb(static_cast<U8>(C.Value));
  return 0;
}

// The grid as a PNG, each cell 8 x 16 pixels; false if it cannot be written.
bool WritePicture(const char* Path, const Grid& Screen) {
  constexpr int CellWidth = 8;
  constexpr int HalfHeight = 8;
  std::FILE* File = std::fopen(Path, "wb");
  if (!File) return false;
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = png_create_info_struct(Png);
  if (setjmp(png_jmpbuf(Png))) {
    std::fclose(File);
    return false;
  }
  png_init_io(Png, File);
  const int Width = Screen.Width() * CellWidth;
  const int Height = Screen.Height() * 2 * HalfHeight;
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(Png, Info);
  std::vector<png_byte> Line(static_cast<std::size_t>(Width) * 3);
  for (int Y = 0; Y < Height; ++Y) {
    for (int X = 0; X < Width; ++X) {
      CellColour Upper, Lower;
      Screen.Halves(X / CellWidth, Y / (2 * HalfHeight), Upper, Lower);
      const U32 Colour = Rgb(Y % (2 * HalfHeight) < HalfHeight ? Upper : Lower);
      Line[static_cast<std::size_t>(X) * 3] = static_cast<png_byte>(Colour >> 16);
      Line[static_cast<std::size_t>(X) * 3 + 1] = static_cast<png_byte>(Colour >> 8);
      Line[static_cast<std::size_t>(X) * 3 + 2] = static_cast<png_byte>(Colour);
    }
    png_write_row(Png, Line.data());
  }
  png_write_end(Png, nullptr);
  png_destroy_write_struct(&Png, &Info);
  return std::fclose(File) == 0;
}

// The flight headless, each frame from First on drawn as the terminal
// backend draws it.
class DrawingMachine : public HeadlessMachine {
 public:
  DrawingMachine(const MachineOptions& Machine, int Columns, int Rows, ColourDepth Depth, U32 First,
                 bool Printing, int Fps)
      : HeadlessMachine(Machine, {}),
        Fps(Fps),
        Columns(Columns),
        Rows(Rows),
        Depth(Depth),
        First(First),
        Printing(Printing),
        Shown(Depth) {
    Shown.Resize(Columns, Rows, Changes);
  }

  void FramePresented(const PresentedFrame& Frame) override {
    HeadlessMachine::FramePresented(Frame);
    Note = LeavingNoteAt(Frame.Number, Fps);
    if (Frame.Number < First) return;
    if (Printing) {
      std::printf("%u:%s\n", Frame.Number, Whole().Line().c_str());
      return;
    }
    // As the backend draws a frame: only what changed since the one before.
    Changes.clear();
    Shown.SetNote(Note);
    Shown.Draw(BasicMachine::Screen().data(), Palette(), Changes);
    if (Frame.Number > First) Bytes += Changes.size();
  }

  // The picture of the last frame as after a change of size: the screen
  // cleared, every cell drawn.
  Grid Whole() {
    TerminalPicture Picture(Depth);
    Grid Screen(Columns, Rows);
    std::string Out;
    Picture.Resize(Columns, Rows, Out);
    Picture.SetNote(Note);
    Picture.Draw(BasicMachine::Screen().data(), Palette(), Out);
    Screen.Play(Out);
    return Screen;
  }

  // The dots of the start go nowhere: standard output carries the frames.
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }

  std::size_t Bytes = 0;

 private:
  int Fps;
  std::string_view Note;
  int Columns;
  int Rows;
  ColourDepth Depth;
  U32 First;
  bool Printing;
  TerminalPicture Shown;
  std::string Changes;
};

}  // namespace

int main(int Count, char** Arguments) {
  bool NoMouse = false;
  const char* PngPath = nullptr;
  int Fps = MachineOptions{}.Fps;
  bool Usable = Count >= 6;
  for (int A = 6; A < Count && Usable; ++A) {
    if (std::strcmp(Arguments[A], "--no-mouse") == 0)
      NoMouse = true;
    else if (std::strcmp(Arguments[A], "--fps") == 0 && A + 1 < Count)
      Fps = std::atoi(Arguments[++A]);
    else if (std::strcmp(Arguments[A], "--png") == 0 && A + 1 < Count)
      PngPath = Arguments[++A];
    else
      Usable = false;
  }
  if (!Usable) {
    std::fprintf(stderr,
                 "usage: %s COLUMNS ROWS 24bit|256 FIRST LAST [--no-mouse] [--fps N] [--png OUT]\n",
                 Arguments[0]);
    return 2;
  }
  const int Columns = std::atoi(Arguments[1]);
  const int Rows = std::atoi(Arguments[2]);
  const ColourDepth Depth =
      std::strcmp(Arguments[3], "24bit") == 0 ? ColourDepth::TrueColour : ColourDepth::Xterm256;
  const auto First = static_cast<U32>(std::strtoul(Arguments[4], nullptr, 10));
  const auto Last = static_cast<U32>(std::strtoul(Arguments[5], nullptr, 10));
  if (Columns < 1 || Rows < 1 || First < 1 || Last < First) {
    std::fprintf(stderr, "%s: bad size or frame range\n", Arguments[0]);
    return 2;
  }
  MachineOptions Machine;
  Machine.MouseInstalled = !NoMouse;
  Machine.FrameLimit = Last;
  if (!PngPath) std::printf("tolerance %d\n", TrueColourTolerance);
  DrawingMachine Flight(Machine, Columns, Rows, Depth, First, !PngPath, Fps);
  Fly(Flight);
  if (!PngPath) return 0;
  if (Last > First)
    std::fprintf(stderr, "%zu bytes a frame after the first\n", Flight.Bytes / (Last - First));
  if (!WritePicture(PngPath, Flight.Whole())) {
    std::fprintf(stderr, "%s: cannot be written\n", PngPath);
    return 4;
  }
  return 0;
}
