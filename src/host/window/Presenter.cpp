#include "host/window/Presenter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/window/WholeScale.h"
#include "platform/Platform.h"

namespace {

// The picture's colours as 0xAARRGGBB.
std::array<U32, 256> ArgbColours(const PaletteTable& Palette) {
  std::array<U32, 256> Colours{};
  for (std::size_t E = 0; E < 256; ++E)
    Colours[E] = 0xFF000000u | (U32{WidenComponent(Palette[E * 3])} << 16) |
                 (U32{WidenComponent(Palette[E * 3 + 1])} << 8) |
                 WidenComponent(Palette[E * 3 + 2]);
  return Colours;
}

// Colour F / 256 of the way from A to B, each byte of the pixel on its own.
U32 Mix(U32 A, U32 B, U32 F) {
  const U32 Low = (((A & 0x00FF00FFu) * (256 - F) + (B & 0x00FF00FFu) * F) >> 8) & 0x00FF00FFu;
  const U32 High =
      (((A >> 8) & 0x00FF00FFu) * (256 - F) + ((B >> 8) & 0x00FF00FFu) * F) & 0xFF00FF00u;
  return Low | High;
}

constexpr int AspectHeight = 240;  // 320 x 200 pixels 1.2 times taller than wide

// The ink of the lines written over the picture, on black.
constexpr U32 InkColour = 0xFFFFFFFFu;

// SDL's renderer: a streaming texture of the picture's size, scaled by the
// GPU: the exact picture into SDL's logical size (which PlacementOf
// follows), whole factors and other pictures into the place PlacementOf
// gives them.
class RendererRoad final : public Presenter {
 public:
  RendererRoad(SDL_Renderer* Renderer, const PresentOptions& Options)
      : Renderer(Renderer), Options(Options) {}
  ~RendererRoad() override {
    DropText();
    if (Texture) SDL_DestroyTexture(Texture);
    SDL_DestroyRenderer(Renderer);
  }

  bool Prepare() { return Resize(ScreenWidth, ScreenHeight); }

  Extent OutputSize() override {
    Extent Size;
    SDL_GetRendererOutputSize(Renderer, &Size.Width, &Size.Height);
    return Size;
  }

  void Show(const Picture& Shown, Fit How, const OnScreen& Text) override {
    // A picture of another size gets a texture of its size.
    if ((Shown.Width != TextureWidth || Shown.Height != TextureHeight) &&
        !Resize(Shown.Width, Shown.Height))
      return;
    void* Pixels = nullptr;
    int Pitch = 0;
    if (Shown.Format == PixelFormat::Argb) {
      // True colour is the texture's own format: as it is.
      if (SDL_UpdateTexture(Texture, nullptr, Shown.Colours, Shown.Width * 4) != 0) return;
    } else if (SDL_LockTexture(Texture, nullptr, &Pixels, &Pitch) != 0) {
      return;
    }
    const std::array<U32, 256> Colours = ArgbColours(*Shown.Palette);
    if (Pixels) {
      const U8* Source = Shown.Pixels;
      for (int Y = 0; Y < Shown.Height; ++Y) {
        U32* Row = reinterpret_cast<U32*>(static_cast<U8*>(Pixels) + Y * Pitch);
        for (int X = 0; X < Shown.Width; ++X) Row[X] = Colours[*Source++];
      }
      SDL_UnlockTexture(Texture);
    }
    // Whole factors per axis and pictures at their own shape are placed in
    // the output's own pixels, without a logical size.
    const bool Logical = How == Fit::Shape && !Options.IntegerScale;
    if (Logical != LogicalSize) {
      SDL_RenderSetLogicalSize(Renderer, Logical ? ScreenWidth : 0,
                               Logical ? (Options.SquarePixels ? ScreenHeight : AspectHeight) : 0);
      LogicalSize = Logical;
    }
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    if (Logical) {
      SDL_SetTextureScaleMode(Texture, SDL_ScaleModeNearest);
      SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    } else {
      const Extent Output = OutputSize();
      const Placement P =
          PlacementOf(Output.Width, Output.Height, Shown.Width, Shown.Height, How, Options);
      const SDL_Rect Area{P.ViewX, P.ViewY, P.ViewWidth, P.ViewHeight};
      SDL_SetTextureScaleMode(Texture, P.Smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      SDL_RenderCopy(Renderer, Texture, nullptr, &Area);
    }
    if (!(Text == OnScreen{})) ShowText(Shown, How, Text);
    SDL_RenderPresent(Renderer);
  }

  std::string Road() const override {
    SDL_RendererInfo Info{};
    SDL_GetRendererInfo(Renderer, &Info);
    return Info.name;
  }

  void Reshape(bool SquarePixels, bool IntegerScale) override {
    Options.SquarePixels = SquarePixels;
    Options.IntegerScale = IntegerScale;
    // The logical size is set anew for the next picture.
    if (LogicalSize) SDL_RenderSetLogicalSize(Renderer, 0, 0);
    LogicalSize = false;
  }

  bool Vsync() const override {
    SDL_RendererInfo Info{};
    return SDL_GetRendererInfo(Renderer, &Info) == 0 &&
           (Info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }

 private:
  bool Resize(int Width, int Height) {
    if (Texture) SDL_DestroyTexture(Texture);
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                Width, Height);
    TextureWidth = Texture ? Width : 0;
    TextureHeight = Texture ? Height : 0;
    return Texture != nullptr;
  }

  // The boxes in the output's own pixels, each a texture made again only
  // when its text or size changes.
  void ShowText(const Picture& Shown, Fit How, const OnScreen& Text) {
    if (LogicalSize) {
      SDL_RenderSetLogicalSize(Renderer, 0, 0);
      LogicalSize = false;
    }
    const Extent Output = OutputSize();
    const Placement P =
        PlacementOf(Output.Width, Output.Height, Shown.Width, Shown.Height, How, Options);
    const std::vector<PlacedBox> Boxes = PlaceText(Text, P, Output.Height);
    const int Scale = TextScaleFor(std::min(P.ViewHeight, Output.Height));
    if (Text != TextShown || Scale != TextScale) {
      DropText();
      for (const PlacedBox& B : Boxes) {
        SDL_Texture* Made = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STATIC, B.Box.Width, B.Box.Height);
        if (!Made) break;
        std::vector<U32> Pixels(B.Box.Ink.size());
        for (std::size_t I = 0; I < Pixels.size(); ++I)
          Pixels[I] = B.Box.Ink[I] ? InkColour : 0xFF000000u;
        SDL_UpdateTexture(Made, nullptr, Pixels.data(), B.Box.Width * 4);
        TextTextures.push_back(Made);
      }
      TextShown = Text;
      TextScale = Scale;
    }
    for (std::size_t I = 0; I < Boxes.size() && I < TextTextures.size(); ++I) {
      const SDL_Rect Area{Boxes[I].Place.X, Boxes[I].Place.Y, Boxes[I].Box.Width,
                          Boxes[I].Box.Height};
      SDL_RenderCopy(Renderer, TextTextures[I], nullptr, &Area);
    }
  }

  void DropText() {
    for (SDL_Texture* T : TextTextures) SDL_DestroyTexture(T);
    TextTextures.clear();
  }

  SDL_Renderer* Renderer;
  PresentOptions Options;
  SDL_Texture* Texture = nullptr;
  int TextureWidth = 0;
  int TextureHeight = 0;
  bool LogicalSize = false;
  OnScreen TextShown;
  int TextScale = 0;
  std::vector<SDL_Texture*> TextTextures;
};

// The window's own surface: each shown row built once from its picture
// row (or, scaled smoothly, from the two it lies between), the rows that
// repeat it copied.
class SurfaceRoad final : public Presenter {
 public:
  SurfaceRoad(SDL_Window* Window, const PresentOptions& Options)
      : Window(Window), Options(Options) {}

  ~SurfaceRoad() override { Withdraw(); }

  Extent OutputSize() override {
    SDL_Surface* Surface = SurfaceNow();
    return Surface ? Extent{Surface->w, Surface->h} : Extent{};
  }

  void Show(const Picture& Shown, Fit How, const OnScreen& Text) override {
    SDL_Surface* Surface = SurfaceNow();
    if (!Surface || Surface->format->BytesPerPixel != 4) return;
    // The picture copied here covers what was drawn into the pixels lent.
    Withdraw();
    const Placement P =
        PlacementOf(Surface->w, Surface->h, Shown.Width, Shown.Height, How, Options);
    PlaceFor(Surface, Shown.Width, Shown.Height, P);
    if (Shown.Format == PixelFormat::Indexed) {
      const PaletteTable& Palette = *Shown.Palette;
      for (std::size_t E = 0; E < 256; ++E)
        Colours[E] =
            SDL_MapRGB(Surface->format, WidenComponent(Palette[E * 3]),
                       WidenComponent(Palette[E * 3 + 1]), WidenComponent(Palette[E * 3 + 2]));
    }
    Black = SDL_MapRGB(Surface->format, 0, 0, 0);
    const SDL_PixelFormat& Format = *Surface->format;
    // A true-colour picture is copied as it is where the surface keeps its
    // layout of red, green and blue.
    AsItIs = AsItIsLayout(Format);
    Mapping = Surface->format;
    if (SDL_MUSTLOCK(Surface) && SDL_LockSurface(Surface) != 0) return;
    Held = {-1, -1};
    auto RowAt = [&](int Y) { return RowOf(*Surface, Y); };
    // The surface keeps what was drawn into it: the bars stay black but
    // where lines were written over them.
    if (BarsDrawn) {
      for (const SDL_Rect& Box : Inked)
        for (int Y = Box.y; Y < Box.y + Box.h; ++Y)
          std::fill(RowAt(Y) + Box.x, RowAt(Y) + Box.x + Box.w, Black);
    }
    Inked.clear();
    const std::size_t Span = static_cast<std::size_t>(EndColumn - FirstColumn) * sizeof(U32);
    for (int Y = 0; Y < OutputHeight; ++Y) {
      U32* Row = RowAt(Y);
      const std::size_t At = static_cast<std::size_t>(Y);
      if (Rows[At] < 0) {
        if (!BarsDrawn) std::fill(Row, Row + OutputWidth, Black);
        continue;
      }
      if (!BarsDrawn) {
        std::fill(Row, Row + FirstColumn, Black);
        std::fill(Row + EndColumn, Row + OutputWidth, Black);
      }
      if (Y > 0 && Rows[At] == Rows[At - 1] && Weights[At] == Weights[At - 1])
        std::memcpy(Row + FirstColumn, RowAt(Y - 1) + FirstColumn, Span);
      else if (Placed.Smooth)
        BlendRow(Row, Shown, Rows[At], Weights[At]);
      else
        NearestRow(Row, Shown, Rows[At]);
    }
    BarsDrawn = true;
    Inked = Write(*Surface, Text, nullptr);
    if (SDL_MUSTLOCK(Surface)) SDL_UnlockSurface(Surface);
    SDL_UpdateWindowSurface(Window);
  }

  std::optional<PictureTarget> Lend(int Width, int Height) override {
    SDL_Surface* Surface = SurfaceNow();
    // True colour is drawn as it is where the surface keeps its layout of
    // red, green and blue in words of its own, at hand without a lock.
    if (!Surface || Surface->format->BytesPerPixel != 4 || !AsItIsLayout(*Surface->format) ||
        SDL_MUSTLOCK(Surface))
      return std::nullopt;
    const Placement P = PlacementOf(Surface->w, Surface->h, Width, Height, Fit::Own, Options);
    if (P.ViewWidth != Width || P.ViewHeight != Height) return std::nullopt;
    if (PlaceFor(Surface, Width, Height, P)) Withdraw();
    Black = SDL_MapRGB(Surface->format, 0, 0, 0);
    // Lines the copying road wrote over the bars go; the picture is drawn
    // whole over the rest, the pixels lent being new.
    if (BarsDrawn)
      for (const SDL_Rect& Box : Inked)
        for (int Y = Box.y; Y < Box.y + Box.h; ++Y)
          std::fill(RowOf(*Surface, Y) + Box.x, RowOf(*Surface, Y) + Box.x + Box.w, Black);
    Inked.clear();
    if (!Kept) Kept = std::make_shared<bool>(true);
    return PictureTarget{RowOf(*Surface, P.ViewY) + P.ViewX, Surface->pitch, Width, Height, Kept};
  }

  void ShowLent(const OnScreen& Text) override {
    SDL_Surface* Surface = SurfaceNow();
    if (!Surface || Surface != Drawn) return;
    if (!BarsDrawn) {
      for (int Y = 0; Y < OutputHeight; ++Y) {
        U32* Row = RowOf(*Surface, Y);
        if (Rows[static_cast<std::size_t>(Y)] < 0) {
          std::fill(Row, Row + OutputWidth, Black);
        } else {
          std::fill(Row, Row + FirstColumn, Black);
          std::fill(Row + EndColumn, Row + OutputWidth, Black);
        }
      }
      BarsDrawn = true;
    }
    // The lines are shown over the picture and taken off it at once (the
    // display has read the surface once it is updated), so that the
    // pixels lent hold the picture alone.
    std::vector<U32> Under;
    const std::vector<SDL_Rect> Boxes = Write(*Surface, Text, &Under);
    SDL_UpdateWindowSurface(Window);
    // Last box first, should two overlap.
    auto End = Under.cend();
    for (auto Box = Boxes.crbegin(); Box != Boxes.crend(); ++Box) {
      auto From = End - static_cast<std::ptrdiff_t>(Box->w) * Box->h;
      End = From;
      for (int Y = Box->y; Y < Box->y + Box->h; ++Y, From += Box->w)
        std::copy(From, From + Box->w, RowOf(*Surface, Y) + Box->x);
    }
  }

  std::string Road() const override { return "window surface"; }

  // The next picture is placed anew when its placement changes.
  void Reshape(bool SquarePixels, bool IntegerScale) override {
    Options.SquarePixels = SquarePixels;
    Options.IntegerScale = IntegerScale;
  }
  bool Vsync() const override { return false; }

 private:
  static bool AsItIsLayout(const SDL_PixelFormat& Format) {
    return Format.Rmask == 0xFF0000u && Format.Gmask == 0xFF00u && Format.Bmask == 0xFFu;
  }

  static U32* RowOf(const SDL_Surface& Surface, int Y) {
    return reinterpret_cast<U32*>(static_cast<U8*>(Surface.pixels) +
                                  static_cast<std::ptrdiff_t>(Y) * Surface.pitch);
  }

  // The window's surface; the pixels lent from another one (before a
  // resize, a fullscreen toggle) are gone.
  SDL_Surface* SurfaceNow() {
    SDL_Surface* Surface = SDL_GetWindowSurface(Window);
    if (!Surface || Surface != Drawn || Surface->pixels != DrawnPixels ||
        Surface->w != OutputWidth || Surface->h != OutputHeight)
      Withdraw();
    return Surface;
  }

  // The pixels lent no longer hold what was drawn into them.
  void Withdraw() {
    if (Kept) *Kept = false;
    Kept.reset();
  }

  // A new surface or a new layout is placed anew and its bars drawn once:
  // true then.
  bool PlaceFor(SDL_Surface* Surface, int PictureW, int PictureH, const Placement& P) {
    if (Surface == Drawn && Surface->pixels == DrawnPixels && Surface->w == OutputWidth &&
        Surface->h == OutputHeight && PictureW == PictureWidth && PictureH == PictureHeight &&
        P == Placed)
      return false;
    Place(Surface->w, Surface->h, PictureW, PictureH, P);
    Drawn = Surface;
    DrawnPixels = Surface->pixels;
    BarsDrawn = false;
    return true;
  }

  // Text written over what the surface shows, in boxes on black; where,
  // and into Under (when given) what the boxes covered, row by row.
  std::vector<SDL_Rect> Write(SDL_Surface& Surface, const OnScreen& Text, std::vector<U32>* Under) {
    std::vector<SDL_Rect> Boxes;
    if (Text == OnScreen{}) return Boxes;
    const U32 Ink = SDL_MapRGB(Surface.format, (InkColour >> 16) & 0xFF, (InkColour >> 8) & 0xFF,
                               InkColour & 0xFF);
    for (const PlacedBox& B : PlaceText(Text, Placed, OutputHeight)) {
      const int Width = std::min(B.Box.Width, OutputWidth - B.Place.X);
      const int Height = std::min(B.Box.Height, OutputHeight - B.Place.Y);
      if (Width <= 0 || Height <= 0) continue;
      for (int Y = 0; Y < Height; ++Y) {
        U32* Row = RowOf(Surface, B.Place.Y + Y) + B.Place.X;
        if (Under) Under->insert(Under->end(), Row, Row + Width);
        const U8* Ink8 = B.Box.Ink.data() + static_cast<std::ptrdiff_t>(Y) * B.Box.Width;
        for (int X = 0; X < Width; ++X) Row[X] = Ink8[X] ? Ink : Black;
      }
      Boxes.push_back({B.Place.X, B.Place.Y, Width, Height});
    }
    return Boxes;
  }

  // Which picture column each window column shows (those from FirstColumn
  // to EndColumn), and which picture row each window row (-1: black), with
  // the weights of the next ones when scaled smoothly.
  void Place(int Width, int Height, int PictureW, int PictureH, const Placement& P) {
    OutputWidth = Width;
    OutputHeight = Height;
    PictureWidth = PictureW;
    PictureHeight = PictureH;
    Placed = P;
    auto Along = [&](int Count, int Pixels) {
      if (P.Smooth) return BlendedPixels(Count, Pixels);
      std::vector<Blended> Nearest;
      for (int From : SampledPixels(Count, Pixels)) Nearest.push_back({From, 0});
      return Nearest;
    };
    const std::vector<Blended> Across = Along(P.ViewWidth, PictureW);
    const std::vector<Blended> Down = Along(P.ViewHeight, PictureH);
    // A viewport of whole factors may be larger than the window: cut.
    FirstColumn = std::max(P.ViewX, 0);
    EndColumn = std::min(P.ViewX + P.ViewWidth, Width);
    Columns.assign(static_cast<std::size_t>(Width), {});
    for (int X = FirstColumn; X < EndColumn; ++X)
      Columns[static_cast<std::size_t>(X)] = Across[static_cast<std::size_t>(X - P.ViewX)];
    Rows.assign(static_cast<std::size_t>(Height), -1);
    Weights.assign(static_cast<std::size_t>(Height), 0);
    for (int Y = std::max(P.ViewY, 0); Y < std::min(P.ViewY + P.ViewHeight, Height); ++Y) {
      const Blended& B = Down[static_cast<std::size_t>(Y - P.ViewY)];
      Rows[static_cast<std::size_t>(Y)] = B.From;
      Weights[static_cast<std::size_t>(Y)] = B.Weight;
    }
    // Nearest columns show each picture column over a run of window columns.
    Runs.clear();
    FirstSource = FirstColumn < EndColumn ? Columns[static_cast<std::size_t>(FirstColumn)].From : 0;
    for (int X = FirstColumn; X < EndColumn; ++X) {
      const std::size_t Source =
          static_cast<std::size_t>(Columns[static_cast<std::size_t>(X)].From - FirstSource);
      if (Source >= Runs.size()) Runs.resize(Source + 1, 0);
      ++Runs[Source];
    }
    OneToOne = std::all_of(Runs.begin(), Runs.end(), [](int Run) { return Run == 1; });
    Across0.assign(static_cast<std::size_t>(Width), 0);
    Across1.assign(static_cast<std::size_t>(Width), 0);
  }

  // Picture pixel K in the surface's format.
  U32 PixelOf(const Picture& Shown, std::ptrdiff_t K) const {
    if (Shown.Format == PixelFormat::Indexed) return Colours[Shown.Pixels[K]];
    const U32 Colour = Shown.Colours[K];
    return AsItIs ? Colour
                  : SDL_MapRGB(Mapping, static_cast<Uint8>(Colour >> 16),
                               static_cast<Uint8>(Colour >> 8), static_cast<Uint8>(Colour));
  }

  // Picture row From in the viewport's columns, nearest: as it is where
  // the columns are the picture's own, otherwise each picture pixel looked
  // up once and repeated over its run.
  void NearestRow(U32* Row, const Picture& Shown, int From) const {
    const std::ptrdiff_t Source = static_cast<std::ptrdiff_t>(From) * Shown.Width + FirstSource;
    U32* Into = Row + FirstColumn;
    if (Shown.Format == PixelFormat::Argb && AsItIs && OneToOne) {
      std::memcpy(Into, Shown.Colours + Source, Runs.size() * sizeof(U32));
      return;
    }
    for (std::size_t K = 0; K < Runs.size(); ++K) {
      const U32 Colour = PixelOf(Shown, Source + static_cast<std::ptrdiff_t>(K));
      Into = std::fill_n(Into, Runs[K], Colour);
    }
  }

  // Picture row From scaled across, smoothly, into Into.
  void BlendAcross(std::vector<U32>& Into, const Picture& Shown, int From) const {
    const std::ptrdiff_t Source = static_cast<std::ptrdiff_t>(From) * Shown.Width;
    for (int X = FirstColumn; X < EndColumn; ++X) {
      const Blended& B = Columns[static_cast<std::size_t>(X)];
      const U32 Left = PixelOf(Shown, Source + B.From);
      Into[static_cast<std::size_t>(X)] =
          B.Weight ? Mix(Left, PixelOf(Shown, Source + B.From + 1), static_cast<U32>(B.Weight))
                   : Left;
    }
  }

  // A window row between picture rows From and From + 1: each picture row
  // is scaled across once, kept for the next window rows.
  void BlendRow(U32* Row, const Picture& Shown, int From, int Weight) {
    if (Held[0] != From) {
      if (Held[1] == From) {
        std::swap(Across0, Across1);
        std::swap(Held[0], Held[1]);
      } else {
        BlendAcross(Across0, Shown, From);
        Held[0] = From;
      }
    }
    if (Weight && Held[1] != From + 1) {
      BlendAcross(Across1, Shown, From + 1);
      Held[1] = From + 1;
    }
    for (int X = FirstColumn; X < EndColumn; ++X) {
      const std::size_t At = static_cast<std::size_t>(X);
      Row[X] = Weight ? Mix(Across0[At], Across1[At], static_cast<U32>(Weight)) : Across0[At];
    }
  }

  SDL_Window* Window;
  PresentOptions Options;
  int OutputWidth = 0;
  int OutputHeight = 0;
  int PictureWidth = 0;
  int PictureHeight = 0;
  Placement Placed;
  std::vector<Blended> Columns;
  std::vector<int> Rows;
  std::vector<int> Weights;
  int FirstColumn = 0;
  int EndColumn = 0;
  // How many window columns show each picture column from FirstSource on.
  std::vector<int> Runs;
  int FirstSource = 0;
  bool OneToOne = false;  // each window column its own picture column
  // The surface last drawn into, whether its bars are black, and where
  // lines were written last (black again before the next picture).
  const SDL_Surface* Drawn = nullptr;
  const void* DrawnPixels = nullptr;
  bool BarsDrawn = false;
  std::vector<SDL_Rect> Inked;
  // Whether the pixels last lent still hold the picture drawn into them.
  std::shared_ptr<bool> Kept;
  std::array<U32, 256> Colours{};
  U32 Black = 0;
  bool AsItIs = false;
  const SDL_PixelFormat* Mapping = nullptr;
  // Two picture rows scaled across, and which rows they are (-1: none).
  std::vector<U32> Across0;
  std::vector<U32> Across1;
  std::array<int, 2> Held{-1, -1};
};

// Whether the GL context that Renderer made current draws in software.
bool SoftwareGl(SDL_Renderer* Renderer) {
  SDL_RendererInfo Info{};
  if (SDL_GetRendererInfo(Renderer, &Info) != 0) return false;
  if (!std::string_view(Info.name).starts_with("opengl")) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned GlRenderer = 0x1F01;  // GL_RENDERER, the driver's name
  const auto Get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* Name = Get ? Get(GlRenderer) : nullptr;
  if (!Name) return false;
  const std::string_view Driver(reinterpret_cast<const char*>(Name));
  for (std::string_view Software : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
    if (Driver.find(Software) != std::string_view::npos) return true;
  return false;
}

std::unique_ptr<Presenter> RendererOf(SDL_Renderer* Renderer, const PresentOptions& Options) {
  auto Road = std::make_unique<RendererRoad>(Renderer, Options);
  if (!Road->Prepare()) return nullptr;
  return Road;
}

}  // namespace

Placement PlacementOf(int OutputWidth, int OutputHeight, int PictureWidth, int PictureHeight,
                      Fit How, const PresentOptions& Options) {
  const int W = OutputWidth;
  const int H = OutputHeight;
  Placement P;
  if (How == Fit::Own) {
    P.ViewWidth = W;
    P.ViewHeight = H;
    if (std::int64_t{W} * PictureHeight > std::int64_t{H} * PictureWidth)
      P.ViewWidth = static_cast<int>(std::int64_t{H} * PictureWidth / PictureHeight);
    else
      P.ViewHeight = static_cast<int>(std::int64_t{W} * PictureHeight / PictureWidth);
    P.ViewX = (W - P.ViewWidth) / 2;
    P.ViewY = (H - P.ViewHeight) / 2;
    P.Smooth = !(P.ViewWidth % PictureWidth == 0 && P.ViewHeight % PictureHeight == 0 &&
                 P.ViewWidth / PictureWidth == P.ViewHeight / PictureHeight);
    return P;
  }
  if (Options.IntegerScale) {
    const WholeScale Scale = WholeScaleFor(W, H, PictureWidth, PictureHeight, Options.SquarePixels);
    P.ViewWidth = PictureWidth * Scale.X;
    P.ViewHeight = PictureHeight * Scale.Y;
    P.ViewX = (W - P.ViewWidth) / 2;
    P.ViewY = (H - P.ViewHeight) / 2;
    return P;
  }
  // As SDL's renderer places its logical size, in its single precision, so
  // that both roads agree to the pixel.
  const int LogicalWidth = ScreenWidth;
  const int LogicalHeight = Options.SquarePixels ? ScreenHeight : AspectHeight;
  const float WantAspect = static_cast<float>(LogicalWidth) / static_cast<float>(LogicalHeight);
  const float RealAspect = static_cast<float>(W) / static_cast<float>(H);
  if (std::fabs(WantAspect - RealAspect) < 0.0001) {
    P.ViewWidth = W;
    P.ViewHeight = H;
  } else if (WantAspect > RealAspect) {
    // Wider than the window: bars above and below.
    const float Scale = static_cast<float>(W) / static_cast<float>(LogicalWidth);
    P.ViewWidth = W;
    P.ViewHeight = static_cast<int>(std::floor(static_cast<float>(LogicalHeight) * Scale));
    P.ViewY = (H - P.ViewHeight) / 2;
  } else {
    // Narrower: bars left and right.
    const float Scale = static_cast<float>(H) / static_cast<float>(LogicalHeight);
    P.ViewHeight = H;
    P.ViewWidth = static_cast<int>(std::floor(static_cast<float>(LogicalWidth) * Scale));
    P.ViewX = (W - P.ViewWidth) / 2;
  }
  return P;
}

std::vector<int> SampledPixels(int Count, int Pixels) {
  std::vector<int> Sampled(static_cast<std::size_t>(std::max(Count, 0)));
  // The centre of output pixel K lies (2K + 1) / (2 Count) of the way along.
  for (int K = 0; K < Count; ++K)
    Sampled[static_cast<std::size_t>(K)] = static_cast<int>(
        (2 * static_cast<std::int64_t>(K) + 1) * Pixels / (2 * static_cast<std::int64_t>(Count)));
  return Sampled;
}

std::vector<Blended> BlendedPixels(int Count, int Pixels) {
  std::vector<Blended> Sampled(static_cast<std::size_t>(std::max(Count, 0)));
  // The centre of output pixel K lies (2K + 1) Pixels / (2 Count) picture
  // pixels along, half a pixel past the centre of the one it blends from.
  const std::int64_t Unit = 2 * static_cast<std::int64_t>(Count);
  for (int K = 0; K < Count; ++K) {
    const std::int64_t At = (2 * static_cast<std::int64_t>(K) + 1) * Pixels - Count;
    Blended& B = Sampled[static_cast<std::size_t>(K)];
    if (At <= 0) continue;
    B.From = static_cast<int>(At / Unit);
    B.Weight = static_cast<int>(At % Unit * 256 / Unit);
    if (B.From >= Pixels - 1) B = {Pixels - 1, 0};
  }
  return Sampled;
}

std::vector<PlacedBox> PlaceText(const OnScreen& Text, const Placement& P, int OutputHeight) {
  const int Scale = TextScaleFor(std::min(P.ViewHeight, OutputHeight));
  // A line longer than the picture is wide keeps its start and its end,
  // which names the file or the reason.
  const std::size_t Fits = static_cast<std::size_t>(std::max(4, (P.ViewWidth / Scale - 6) / 8));
  auto Cut = [Fits](std::vector<std::string> Lines) {
    for (std::string& Line : Lines)
      if (Line.size() > Fits)
        Line = Line.substr(0, (Fits - 3) / 3) + "..." +
               Line.substr(Line.size() - (Fits - 3 - (Fits - 3) / 3));
    return Lines;
  };
  std::vector<PlacedBox> Boxes;
  if (!Text.Top.empty())
    Boxes.push_back({LayOutText(Cut(Text.Top), Scale), TopPlace(P.ViewX, P.ViewY, Scale)});
  if (!Text.Bottom.empty()) {
    TextBox Box = LayOutText(Cut({Text.Bottom}), Scale);
    const BoxPlace Place =
        BottomPlace(P.ViewX, P.ViewY, P.ViewHeight, OutputHeight, Box.Height, Scale);
    Boxes.push_back({std::move(Box), Place});
  }
  return Boxes;
}

std::unique_ptr<Presenter> Presenter::Open(SDL_Window* Window, const PresentOptions& Options,
                                           std::string& Error) {
  const Uint32 Vsync = Options.Vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  // A renderer named in the environment is taken as it is.
  if (!std::getenv("SDL_RENDER_DRIVER")) {
    if (SDL_Renderer* Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | Vsync)) {
      if (!SoftwareGl(Renderer)) return RendererOf(Renderer, Options);
      SDL_DestroyRenderer(Renderer);
    }
    // The window's surface in the display's own memory, not a texture of
    // the same software rasteriser.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Surface* Surface = SDL_GetWindowSurface(Window);
        Surface && Surface->format->BytesPerPixel == 4)
      return std::make_unique<SurfaceRoad>(Window, Options);
  }
  SDL_Renderer* Renderer = SDL_CreateRenderer(Window, -1, Vsync);
  if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  std::unique_ptr<Presenter> Road = Renderer ? RendererOf(Renderer, Options) : nullptr;
  if (!Road) Error = SDL_GetError();
  return Road;
}

int RefreshRateOf(SDL_Window* Window) {
  SDL_DisplayMode Display{};
  constexpr int Usual = 60;
  return SDL_GetWindowDisplayMode(Window, &Display) == 0 && Display.refresh_rate > 0
             ? Display.refresh_rate
             : Usual;
}

RefreshGate::RefreshGate(int RefreshRate, int Fps) {
  if (RefreshRate > 0 && RefreshRate < Fps) Period = 1'000'000'000 / RefreshRate;
}

bool RefreshGate::Present(std::int64_t Now) {
  if (Period == 0) return true;
  // The refreshes are counted from the first tick presented.
  if (!First) First = Now;
  const std::int64_t Refresh = (Now - *First) / Period;
  if (Refresh == LastRefresh) return false;
  LastRefresh = Refresh;
  return true;
}
