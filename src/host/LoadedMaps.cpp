/*
 * Turns a height picture and an optional colour picture of the same size into the map grids the
 * program flies over. FitMaps checks both sizes first, then calls FittedHeights and FittedColours,
 * which resample through FitBoth: FitAxis over the rows, then over the columns of that result.
 * Colours are then matched by NearestEntry against the palette that ProgramPalette captures by
 * running the program's own loader on a stub machine. That palette and its OKLab form are built on
 * first use and kept until the process ends.
 */
#include "host/LoadedMaps.h"

#include <array>
#include <chrono>
#include <unordered_map>

#include "host/common/OkLab.h"
#include "platform/BasicMachine.h"
#include "shell/Display.h"

namespace {

// Colour matching stops here, so a map never gets an entry from 192 to 255.
constexpr int Entries = 192;  // the entries the program sets

// One axis of a picture to MapSide: Lines lines of Size samples, along
// the rows or down the columns, each sample Stride elements after the last
// of its row (so that one channel of an RGB picture is read in place).
template <typename T>
std::vector<U32> FitAxis(const T* Levels, std::size_t Stride, int Size, int Lines, bool AlongRows) {
  // Size must be above zero, since it is used as a divisor below.
  std::vector<U32> Out(static_cast<std::size_t>(MapSide) * static_cast<std::size_t>(Lines));
  auto In = [&](int Line, int K) -> U64 {
    // The second modulo brings a negative K back into range: with Size 128, -1 becomes 127 and 128
    // becomes 0.
    K = ((K % Size) + Size) % Size;
    const std::size_t At = AlongRows
                               ? static_cast<std::size_t>(Line) * static_cast<std::size_t>(Size) +
                                     static_cast<std::size_t>(K)
                               : static_cast<std::size_t>(K) * static_cast<std::size_t>(Lines) +
                                     static_cast<std::size_t>(Line);
    return Levels[At * Stride];
  };
  auto Put = [&](int Line, int Cell, U64 Value) {
    Out[AlongRows ? static_cast<std::size_t>(Line) * MapSide + static_cast<std::size_t>(Cell)
                  : static_cast<std::size_t>(Cell) * static_cast<std::size_t>(Lines) +
                        static_cast<std::size_t>(Line)] = static_cast<U32>(Value);
  };
  for (int Line = 0; Line < Lines; ++Line)
    for (int Cell = 0; Cell < MapSide; ++Cell) {
      if (Size == MapSide) {
        Put(Line, Cell, In(Line, Cell));
      } else if (Size > MapSide) {
        // Cell covers [Cell * Size, (Cell + 1) * Size) in 256ths of a pixel.
        const I64 From = static_cast<I64>(Cell) * Size, To = From + Size;
        U64 Sum = 0;
        // The overlaps of a cell add up to Size, hence the division by it. With Size 384, cell 1
        // covers 384 to 768: 128 of pixel 1 and 256 of pixel 2.
        for (I64 P = From / MapSide; P * MapSide < To; ++P) {
          const I64 Covered = std::min(To, (P + 1) * MapSide) - std::max(From, P * MapSide);
          Sum += In(Line, static_cast<int>(P)) * static_cast<U64>(Covered);
        }
        Put(Line, Cell, (Sum + static_cast<U64>(Size) / 2) / static_cast<U64>(Size));
      } else {
        // The cell's centre, (Cell + 1/2) * Size / 256 - 1/2 pixels, in
        // 512ths of a pixel.
        const I64 At = (2 * static_cast<I64>(Cell) + 1) * Size - MapSide;
        // Rounds down for negative positions too, where plain division would round towards zero
        // and make the weight negative. With Size 128, cell 0 has At = -128, so Left is -1 and
        // Right 384: a quarter of the wrapped last pixel and three quarters of the first.
        const I64 Left = At >= 0 ? At / 512 : -((-At + 511) / 512);
        const U64 Right = static_cast<U64>(At - Left * 512);
        const int K = static_cast<int>(Left);
        Put(Line, Cell, (In(Line, K) * (512 - Right) + In(Line, K + 1) * Right + 256) / 512);
      }
    }
  return Out;
}

// Both axes, the rows first.
template <typename T>
std::vector<U32> FitBoth(const T* Levels, std::size_t Stride, int Width, int Height) {
  // This pass leaves MapSide samples in each of Height rows, so the next one reads with a stride
  // of 1 and has MapSide columns as its lines.
  const std::vector<U32> Rows = FitAxis(Levels, Stride, Width, Height, true);
  return FitAxis(Rows.data(), 1, Height, MapSide, false);
}

U8 Widened(int Entry, int Component) {
  return WidenComponent(ProgramPalette()[static_cast<std::size_t>(Entry * 3 + Component)]);
}

// Compares squared distances, which order the same as true ones. On a tie the lowest entry wins.
U8 NearestEntry(U8 Red, U8 Green, U8 Blue) {
  static const std::array<OkLab, Entries> Palette = [] {
    std::array<OkLab, Entries> Colours{};
    for (int E = 0; E < Entries; ++E)
      Colours[static_cast<std::size_t>(E)] = OkLabOf(Widened(E, 0), Widened(E, 1), Widened(E, 2));
    return Colours;
  }();
  const OkLab C = OkLabOf(Red, Green, Blue);
  int Best = 0;
  double Nearest = 0;
  for (int E = 0; E < Entries; ++E) {
    const OkLab& P = Palette[static_cast<std::size_t>(E)];
    const double D =
        (P.L - C.L) * (P.L - C.L) + (P.A - C.A) * (P.A - C.A) + (P.B - C.B) * (P.B - C.B);
    if (E == 0 || D < Nearest) {
      Best = E;
      Nearest = D;
    }
  }
  return static_cast<U8>(Best);
}

// A platform that only keeps the palette the program writes.
class PaletteMachine : public BasicMachine {
 public:
  PaletteMachine() : BasicMachine({}) {}
  void WaitForKeystroke() override {}
  void BeginFrame(U32) override {}
  void FramePresented(const PresentedFrame&) override {}
  int WriteStandardOutput(const char*, std::size_t) override { return 0; }
  void WriteStandardError(const char*, std::size_t) override {}
};

}  // namespace

std::vector<U16> FitToMap(const std::vector<U16>& Levels, int Width, int Height) {
  const std::vector<U32> Both = FitBoth(Levels.data(), 1, Width, Height);
  // Narrowing loses nothing: a rounded weighted average can't exceed the largest level read.
  return std::vector<U16>(Both.begin(), Both.end());
}

std::vector<U8> FittedHeights(const MapPicture& Picture) {
  const std::vector<U16> Fitted = FitToMap(Picture.Levels, Picture.Width, Picture.Height);
  std::vector<U8> Heights(Fitted.size());
  // Adding half the divisor rounds to nearest: level 128 gives 0, 129 gives 1 and 65535 gives 255.
  // The product fits in 32 bits.
  for (std::size_t K = 0; K < Fitted.size(); ++K)
    Heights[K] = static_cast<U8>((Fitted[K] * 255u + 32767u) / 65535u);
  return Heights;
}

std::vector<U8> FittedColours(const MapPicture& Picture) {
  std::vector<U8> Colours(MapBytes);
  const bool Whole = Picture.Width == MapSide && Picture.Height == MapSide;
  // Only a picture already at map size can keep its indices, because averaging palette numbers
  // would mean nothing. Any other size is resampled from Rgb, which must then be filled even for
  // an indexed picture.
  if (Whole && !Picture.Indices.empty()) {
    std::array<U8, 256> EntryOf{};
    for (int E = 0; E < 256; ++E) {
      const std::size_t At = static_cast<std::size_t>(E) * 3;
      const U8 R = Picture.Palette[At], G = Picture.Palette[At + 1], B = Picture.Palette[At + 2];
      // Tested before searching, since NearestEntry would move an entry to a lower one of the same
      // colour.
      const bool Own =
          E < Entries && R == Widened(E, 0) && G == Widened(E, 1) && B == Widened(E, 2);
      EntryOf[static_cast<std::size_t>(E)] = Own ? static_cast<U8>(E) : NearestEntry(R, G, B);
    }
    for (std::size_t K = 0; K < Colours.size(); ++K) Colours[K] = EntryOf[Picture.Indices[K]];
    return Colours;
  }
  std::array<std::vector<U32>, 3> Channels;
  for (std::size_t C = 0; C < 3; ++C)
    Channels[C] = FitBoth(Picture.Rgb.data() + C, 3, Picture.Width, Picture.Height);
  // Remembers the match of each distinct colour, so that a repeated one costs a lookup instead of
  // 192 distances.
  std::unordered_map<U32, U8> Matched;
  for (std::size_t K = 0; K < Colours.size(); ++K) {
    const U8 R = static_cast<U8>(Channels[0][K]), G = static_cast<U8>(Channels[1][K]),
             B = static_cast<U8>(Channels[2][K]);
    const U32 Key = static_cast<U32>(R << 16 | G << 8 | B);
    auto Found = Matched.find(Key);
    if (Found == Matched.end()) Found = Matched.emplace(Key, NearestEntry(R, G, B)).first;
    Colours[K] = Found->second;
  }
  return Colours;
}

const PaletteTable& ProgramPalette() {
  static const PaletteTable Palette = [] {
    PaletteMachine Machine;
    Program P(Machine);
    LoadPalette(P);
    // Returned by value, so the table outlives the temporary machine.
    return Machine.Palette();
  }();
  return Palette;
}

bool FitMaps(const MapPicture& Heights, const std::string& HeightName, const MapPicture* Colours,
             const std::string& ColourName, LoadedWorld& World, std::string& Error) {
  std::string Why = MapSizeProblem(Heights.Width, Heights.Height);
  if (!Why.empty()) {
    Error = HeightName + ": " + Why;
    return false;
  }
  // Without a colour map, Why is still empty from the height check and both tests below pass.
  if (Colours) Why = MapSizeProblem(Colours->Width, Colours->Height);
  if (Colours && Why.empty() &&
      (Colours->Width != Heights.Width || Colours->Height != Heights.Height))
    Why = "is " + std::to_string(Colours->Width) + " x " + std::to_string(Colours->Height) +
          " pixels, the height map " + HeightName + " " + std::to_string(Heights.Width) + " x " +
          std::to_string(Heights.Height) + ": a colour map is the height map's size";
  if (!Why.empty()) {
    Error = ColourName + ": " + Why;
    return false;
  }
  // World is untouched until both pictures are accepted. Replacing its vectors invalidates the
  // pointers of an earlier Choice().
  World.Heights = FittedHeights(Heights);
  World.Colours = Colours ? FittedColours(*Colours) : std::vector<U8>();
  return true;
}

U32 SeedFromClock() {
  U64 Mixed = static_cast<U64>(std::chrono::system_clock::now().time_since_epoch().count());
  Mixed ^= Mixed >> 33;
  Mixed *= 0xFF51AFD7ED558CCDull;
  // Multiplication carries differences only upwards, so the high bits are folded down before the
  // cast keeps the low 32.
  Mixed ^= Mixed >> 33;
  return static_cast<U32>(Mixed);
}
