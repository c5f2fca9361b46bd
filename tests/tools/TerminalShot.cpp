// Shows what the terminal would show: flies the input-free flight headless
// to a frame, draws it as the terminal picture of a given size and colour
// depth, reads the escape codes back into cells and writes them as a PNG,
// each cell 8 x 16 pixels. For looking at the terminal's colours without a
// terminal. On the way it draws every frame as the terminal does, and says
// how many bytes a frame costs on average after the first.
//
//   flyover_terminal_shot FRAME COLUMNS ROWS 256|24bit OUT.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/Fly.h"
#include "host/headless/HeadlessMachine.h"
#include "host/terminal/TerminalPicture.h"

namespace {

constexpr int CellWidth = 8;
constexpr int HalfHeight = 8;

struct Cells {
  int Columns, Rows;
  std::vector<U32> Upper, Lower;  // 0xRRGGBB
};

// Reads the picture's escape codes: cursor moves, colours, half blocks.
Cells ReadBack(const std::string& Out, int Columns, int Rows, ColourDepth Depth) {
  Cells C{Columns, Rows, std::vector<U32>(static_cast<std::size_t>(Columns * Rows)),
          std::vector<U32>(static_cast<std::size_t>(Columns * Rows))};
  int X = 0, Y = 0;
  U32 Foreground = 0, Background = 0;
  auto Put = [&](U32 Up, U32 Down) {
    if (X < Columns && Y < Rows) {
      C.Upper[static_cast<std::size_t>(Y * Columns + X)] = Up;
      C.Lower[static_cast<std::size_t>(Y * Columns + X)] = Down;
    }
    ++X;
  };
  for (std::size_t K = 0; K < Out.size();) {
    if (Out[K] == '\x1b') {
      std::vector<int> Numbers{0};
      std::size_t E = K + 2;
      for (; E < Out.size() && (isdigit(Out[E]) || Out[E] == ';'); ++E) {
        if (Out[E] == ';')
          Numbers.push_back(0);
        else
          Numbers.back() = Numbers.back() * 10 + (Out[E] - '0');
      }
      const char Final = Out[E];
      if (Final == 'H') {
        Y = Numbers[0] - 1;
        X = Numbers.size() > 1 ? Numbers[1] - 1 : 0;
      } else if (Final == 'C') {
        X += Numbers[0];
      } else if (Final == 'm') {
        for (std::size_t N = 0; N < Numbers.size(); ++N) {
          if (Numbers[N] != 38 && Numbers[N] != 48) continue;
          U32& Layer = Numbers[N] == 38 ? Foreground : Background;
          if (Depth == ColourDepth::Xterm256) {
            Layer = XtermRgb(static_cast<U8>(Numbers[N + 2]));
            N += 2;
          } else {
            Layer = static_cast<U32>(Numbers[N + 2] << 16 | Numbers[N + 3] << 8 | Numbers[N + 4]);
            N += 4;
          }
        }
      }
      K = E + 1;
    } else if (Out[K] == ' ') {
      Put(Background, Background);
      ++K;
    } else {  // a half block: E2 96 80 upper, E2 96 84 lower
      if (Out[K + 2] == '\x80')
        Put(Foreground, Background);
      else
        Put(Background, Foreground);
      K += 3;
    }
  }
  return C;
}

bool WriteRgbPng(const char* Path, const Cells& C) {
  std::FILE* File = std::fopen(Path, "wb");
  if (!File) return false;
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = png_create_info_struct(Png);
  if (setjmp(png_jmpbuf(Png))) {
    std::fclose(File);
    return false;
  }
  png_init_io(Png, File);
  const int Width = C.Columns * CellWidth;
  const int Height = C.Rows * 2 * HalfHeight;
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(Png, Info);
  std::vector<png_byte> Line(static_cast<std::size_t>(Width) * 3);
  for (int Y = 0; Y < Height; ++Y) {
    const int Row = Y / (2 * HalfHeight);
    const bool Upper = Y % (2 * HalfHeight) < HalfHeight;
    for (int X = 0; X < Width; ++X) {
      const std::size_t Cell = static_cast<std::size_t>(Row * C.Columns + X / CellWidth);
      const U32 Rgb = Upper ? C.Upper[Cell] : C.Lower[Cell];
      Line[static_cast<std::size_t>(X) * 3] = static_cast<png_byte>(Rgb >> 16);
      Line[static_cast<std::size_t>(X) * 3 + 1] = static_cast<png_byte>(Rgb >> 8);
      Line[static_cast<std::size_t>(X) * 3 + 2] = static_cast<png_byte>(Rgb);
    }
    png_write_row(Png, Line.data());
  }
  png_write_end(Png, nullptr);
  png_destroy_write_struct(&Png, &Info);
  return std::fclose(File) == 0;
}

// The headless flight, each presented frame drawn as the terminal draws it.
class TerminalFlight : public HeadlessMachine {
 public:
  TerminalFlight(const MachineOptions& Machine, ColourDepth Depth, int Columns, int Rows)
      : HeadlessMachine(Machine, {}), Picture(Depth) {
    Picture.Resize(Columns, Rows, Out);
  }
  void FramePresented(const PresentedFrame& Frame) override {
    HeadlessMachine::FramePresented(Frame);
    Out.clear();
    Picture.Draw(Screen().data(), Palette(), Out);
    if (Frames++ > 0) Bytes += Out.size();
  }
  TerminalPicture Picture;
  std::string Out;
  std::size_t Bytes = 0;
  std::size_t Frames = 0;
};

}  // namespace

int main(int Count, char** Arguments) {
  if (Count != 6) {
    std::fprintf(stderr, "usage: %s FRAME COLUMNS ROWS 256|24bit OUT.png\n", Arguments[0]);
    return 2;
  }
  const U32 Frame = static_cast<U32>(std::strtoul(Arguments[1], nullptr, 10));
  const int Columns = std::atoi(Arguments[2]);
  const int Rows = std::atoi(Arguments[3]);
  const ColourDepth Depth =
      std::string(Arguments[4]) == "256" ? ColourDepth::Xterm256 : ColourDepth::TrueColour;
  MachineOptions Options;
  Options.FrameLimit = Frame;
  TerminalFlight Machine(Options, Depth, Columns, Rows);
  Fly(Machine);
  TerminalPicture Picture(Depth);
  std::string Out;
  Picture.Resize(Columns, Rows, Out);
  Picture.Draw(Machine.Screen().data(), Machine.Palette(), Out);
  if (Machine.Frames > 1)
    std::fprintf(stderr, "%zu bytes a frame after the first\n",
                 Machine.Bytes / (Machine.Frames - 1));
  if (!WriteRgbPng(Arguments[5], ReadBack(Out, Columns, Rows, Depth))) {
    std::fprintf(stderr, "%s: cannot be written\n", Arguments[5]);
    return 4;
  }
  return 0;
}
