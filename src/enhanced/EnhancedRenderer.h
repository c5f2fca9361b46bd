// The enhanced picture: the scene of a tick drawn at any size from
// 320 x 200 to 7680 x 4320, in true colour: the program's palette entries
// blended by the fractions of their 8.8 colours, so that shading, haze and
// fog run without steps. It shows what the
// exact frame shows, only finer: at a 4:3 shape the same horizon, quarter
// turn of view, ball, shadow and caption; a wider shape sees more to the
// sides, a taller one more above and below. The exact frame is not
// touched; this is a second view of the same state.
#pragma once

#include <utility>
#include <vector>

#include "enhanced/RenderWorkers.h"
#include "enhanced/SceneState.h"
#include "enhanced/ShadeColours.h"
#include "platform/DefaultPalette.h"

constexpr int EnhancedMinWidth = 320;
constexpr int EnhancedMinHeight = 200;
constexpr int EnhancedMaxWidth = 7680;
constexpr int EnhancedMaxHeight = 4320;
// The colour of the picture before it is first drawn.
constexpr U32 OpaqueBlack = 0xFF000000u;

// A picture that persists from frame to frame, as the screen does: outside
// the refreshed window the last picture stays.
struct EnhancedFrame {
  int Width = 0;
  int Height = 0;
  std::vector<U32> Pixels;  // Width x Height 0xFFRRGGBB colours, row after row
  I16 LastHalfWidth = -1;   // the window of the last picture; -1 before the first
};

// Where a picture's strips are written: its rows, Pitch bytes apart (the
// frame's own pixels, or the pixels a host shows it in). Pixels that the
// display reads, not the program, are written past the cache (PastCache),
// as a picture larger than the caches always is.
struct PictureView {
  U32* Pixels = nullptr;
  std::ptrdiff_t Pitch = 0;
  bool PastCache = false;
};

// The strips are painted in shades before they become colours: a shade is
// a place along the palette in 8.8, the entry of the exact frame in the
// upper byte and the fraction of the 8.8 colour it was floored from in the
// lower.
using Shade = U16;

// What the terrain's samples read of a cell: its neighbours' blends before
// the fractions, one 16-byte read. The height sum of a point in the cell is
// HeightBase + HeightSlopes[0] FX + HeightSlopes[1] FY (the fractions in
// 15 bits), its colour sum ColourBase plus the slopes' products each taken
// down by 7 bits, as the exact samplers blend them.
struct alignas(16) MapCell {
  I32 HeightBase;       // (left + up) << 15
  I16 HeightSlopes[2];  // right - left, down - up
  I32 ColourBase;       // 256 (left + up)
  I16 ColourSlopes[2];
};

// The sky's texture (the height map) and its halvings down to 2 x 2, a
// byte a texel: level L is Side(L) = 256 >> L texels a side, its rows
// Stride(L) bytes apart from Offsets[L] on, each followed by its first
// texels again and the rows followed by the first six again (the
// texture wraps), so that runs of 16 texels of seven rows read from any
// texel lie within the level.
struct SkyPyramid {
  static constexpr int Levels = 8;
  static constexpr int Side(int L) { return 256 >> L; }
  static constexpr int Stride(int L) { return Side(L) + 16; }
  static constexpr int Rows(int L) { return Side(L) + 6; }
  std::vector<U8> Texels;
  int Offsets[Levels] = {};
};
// The pyramid of a height map (MapBytes of them).
SkyPyramid SkyPyramidOf(const U8* Heights);

// The highest height the terrain's samples blend in each cell (the most of
// the four neighbours its sum weighs), and the most of those over aligned
// blocks of 2^L x 2^L cells: level L is Side(L) = 256 >> L blocks a side,
// from Offsets[L] on, level 8 the whole map. A slice's units lying in a few
// blocks can be known to lie below the picture without being sampled.
struct HeightBounds {
  static constexpr int Levels = 9;
  static constexpr int Side(int L) { return 256 >> L; }
  std::vector<U8> Highest;
  int Offsets[Levels] = {};
};

// The kernels a strip is painted with: the plain loops, or their twins for
// one vector unit, all giving the same bytes.
enum class KernelSet { Plain, Avx2, Neon, Simd128 };

class EnhancedRenderer {
 public:
  // Vectors: draw with the vector unit of the exact frame's render path
  // (SelectRenderPath: the fastest the processor runs, or the one the build
  // pins), AVX2 or NEON, or with WebAssembly's in a page built for it; the
  // plain loops give the same bytes.
  // Blend: how the shades' colours blend neighbouring palette entries.
  explicit EnhancedRenderer(int Threads = DefaultRenderThreads(), bool Vectors = true,
                            ShadeBlend Blend = PictureShadeBlend);

  int Threads() const { return Workers.Threads(); }
  KernelSet Kernels() const { return ChosenSet; }
  // The pictures from now on are drawn on Count of the threads (1 to
  // Threads()), with the same bytes.
  void UseThreads(int Count) { Workers.Use(Count); }

  // Draws Scene over World into Frame at Width x Height (each clamped to
  // the supported range). A new size, a first picture or a window that
  // changed since the last picture redraws the whole frame; otherwise only
  // the centred window of Scene.HalfWidth is drawn. World and Tables are
  // only read; the colour map must be without the ball's shadow (as it is
  // between frames), since the shadow is drawn here at the finer scale.
  // Palette holds the colours the program loaded (6-bit components).
  void Render(const SceneState& Scene, const WorldMaps& World, const TableSet& Tables,
              const PaletteTable& Palette, int Width, int Height, EnhancedFrame& Frame);
  // The same, written into Into instead of Frame's pixels (which are left
  // as they are): Into holds Frame's picture before, as the window of the
  // last picture may be all that is drawn, and Frame's picture after.
  void Render(const SceneState& Scene, const WorldMaps& World, const TableSet& Tables,
              const PaletteTable& Palette, int Width, int Height, EnhancedFrame& Frame,
              PictureView Into);

 private:
  // What every depth slice of a frame shares across its columns.
  struct Slice {
    I64 X, Y;          // the point at the picture's left edge, Fixed16 with 16 more fraction bits
    I64 HalfX, HalfY;  // the step per half column, same units
    float Scale;       // screen rows per height unit
    I32 Fog;           // lowering of the 8.8 colour
    bool Shadowed;     // near enough to the ball's point to cross its shadow
  };
  // A sky row's texture point at column 0 and its step per column, with
  // 32 fraction bits below the texture's 32; the pyramid's level its
  // pixels cover about a texel of, and how far toward the next.
  struct SkyRow {
    U64 U, V, DU, DV;
    int Level = 0, Blend = 0;
  };

  void PrepareWorld(const WorldMaps& World);
  void PrepareColours(const PaletteTable& Palette);
  void PrepareSize(int Width, int Height);
  void PrepareFrame(const SceneState& Scene, const TableSet& Tables);
  // All of a picture's preparation, and the strips it is drawn in (Order):
  // their count.
  int PrepareStrips(const SceneState& Scene, const WorldMaps& World, const TableSet& Tables,
                    const PaletteTable& Palette, int Width, int Height, EnhancedFrame& Frame);
  void DrawStrip(int Strip, int Thread, const SceneState& Scene, PictureView Into, int Left,
                 int Right);
  template <class Set>
  void DrawStripWith(int Strip, int Thread, const SceneState& Scene, PictureView Into, int Left,
                     int Right);
#if defined(__x86_64__)
  __attribute__((target("avx2"))) void DrawStripAvx2(int Strip, int Thread, const SceneState& Scene,
                                                     PictureView Into, int Left, int Right);
#endif

  RenderWorkers Workers;
  KernelSet ChosenSet;
  // Worked out from the maps when they differ from the copy kept of them.
  std::vector<U8> HeightCopy, ColourCopy;
  std::vector<MapCell> Cells;  // by cell index, 16-byte aligned as new gives them
  HeightBounds Bounds;
  SkyPyramid SkyTexture;
  // The colour of every shade, blended as Blend says, worked out from the
  // palette kept of it.
  ShadeBlend Blend;
  PaletteTable ColoursOf{};
  std::vector<U32> Colours;
  // Fixed for a size.
  int W = 0, H = 0;
  int ViewHeight = 0;          // the height of the 4:3 view the exact frame shows
  std::vector<I64> Distances;  // of the depth steps, 16.16, far to near
  int BallLeft = 0, BallSide = 0, BallReachRows = 0;
  // The ball's shade at each pixel and how much of the pixel it covers
  // (0 to 256): BallSide columns x (2 BallReachRows + 1) rows.
  struct BallPixel {
    Shade Colour;
    U16 Cover;
  };
  std::vector<BallPixel> BallImage;
  std::vector<Shade> Haze;  // by row, in the lower half
  // The pixels just above the spans' tops, partly covered by them, in the
  // order the spans were painted (near to far): laid over what is painted
  // behind them once the strip is drawn.
  struct Edge {
    I32 Row;
    U16 Unit;
    Shade Colour;
    U32 Cover;  // 0 to 255
  };
  // What a thread paints its strip in, on cache lines of its own: the
  // edges' list grows with every span, and its end shared a line with the
  // other threads' ends.
  struct alignas(64) StripScratch {
    std::vector<Shade> Tile;  // the strip's shades
    std::vector<U32> Tint;    // and its colours, StripWidth x H
    std::vector<Edge> Edges;
    // The strip's terrain for the vector painter, a column after the other.
    std::vector<Shade> Columns;
  };
  std::vector<StripScratch> Scratch;  // one a thread
  int RoundedH = 0;                   // H to a multiple of 16
  // Whether the strips' colours are written past the cache: loading a
  // line of the picture before it is overwritten costs about what writing
  // it does, and a picture of more than a few megabytes does not stay in a
  // core's share of the cache from frame to frame (1280 x 800 and up);
  // a smaller one does.
  static constexpr I64 StreamedFrameBytes = 2 * 1024 * 1024;
  bool Stream = false;
  int ColumnStride = 0;  // of the vector painter's columns
  // Worked out for each frame.
  std::vector<Slice> Slices;
  std::size_t BallBefore = 0;  // the first slice painted over the ball
  std::vector<SkyRow> Sky;
  int DrawnLeft = 0, DrawnRight = 0;  // the columns drawn
  // The strips in the order the threads take them, each whole (-1) or its
  // left (0) or right (1) half.
  std::vector<std::pair<int, int>> Order;
  int BallCentreRow = 0;
  I32 ShadowX = 0, ShadowY = 0;  // Fixed16 centre of the ball's cell
};
