#include "host/window/Presenter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

// SDL's renderer: a streaming texture of the picture's size, scaled into the
// logical area by the GPU.
class RendererRoad final : public Presenter {
 public:
  explicit RendererRoad(SDL_Renderer* Renderer) : Renderer(Renderer) {}
  ~RendererRoad() override {
    if (Texture) SDL_DestroyTexture(Texture);
    SDL_DestroyRenderer(Renderer);
  }

  bool Prepare(const PresentOptions& Options) {
    SDL_RenderSetLogicalSize(Renderer, ScreenWidth, Options.LogicalHeight);
    SDL_RenderSetIntegerScale(Renderer, Options.IntegerScale ? SDL_TRUE : SDL_FALSE);
    return Resize(ScreenWidth, ScreenHeight);
  }

  void Show(const Picture& Shown) override {
    // A picture of another size gets a texture of its size; the window
    // keeps its shape and scales it.
    if ((Shown.Width != TextureWidth || Shown.Height != TextureHeight) &&
        !Resize(Shown.Width, Shown.Height))
      return;
    const std::array<U32, 256> Colours = ArgbColours(*Shown.Palette);
    void* Pixels = nullptr;
    int Pitch = 0;
    if (SDL_LockTexture(Texture, nullptr, &Pixels, &Pitch) != 0) return;
    const U8* Source = Shown.Pixels;
    for (int Y = 0; Y < Shown.Height; ++Y) {
      U32* Row = reinterpret_cast<U32*>(static_cast<U8*>(Pixels) + Y * Pitch);
      for (int X = 0; X < Shown.Width; ++X) Row[X] = Colours[*Source++];
    }
    SDL_UnlockTexture(Texture);
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
  }

  std::string Road() const override {
    SDL_RendererInfo Info{};
    SDL_GetRendererInfo(Renderer, &Info);
    return Info.name;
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

  SDL_Renderer* Renderer;
  SDL_Texture* Texture = nullptr;
  int TextureWidth = 0;
  int TextureHeight = 0;
};

// The window's own surface: each shown row built once from its picture
// row, the rows that repeat it copied.
class SurfaceRoad final : public Presenter {
 public:
  SurfaceRoad(SDL_Window* Window, const PresentOptions& Options)
      : Window(Window), Options(Options) {}

  void Show(const Picture& Shown) override {
    SDL_Surface* Surface = SDL_GetWindowSurface(Window);
    if (!Surface || Surface->format->BytesPerPixel != 4) return;
    if (Surface->w != OutputWidth || Surface->h != OutputHeight || Shown.Width != PictureWidth ||
        Shown.Height != PictureHeight)
      Place(Surface->w, Surface->h, Shown.Width, Shown.Height);
    std::array<U32, 256> Colours{};
    const PaletteTable& Palette = *Shown.Palette;
    for (std::size_t E = 0; E < 256; ++E)
      Colours[E] =
          SDL_MapRGB(Surface->format, WidenComponent(Palette[E * 3]),
                     WidenComponent(Palette[E * 3 + 1]), WidenComponent(Palette[E * 3 + 2]));
    const U32 Black = SDL_MapRGB(Surface->format, 0, 0, 0);
    if (SDL_MUSTLOCK(Surface) && SDL_LockSurface(Surface) != 0) return;
    auto RowAt = [&](int Y) {
      return reinterpret_cast<U32*>(static_cast<U8*>(Surface->pixels) +
                                    static_cast<std::ptrdiff_t>(Y) * Surface->pitch);
    };
    for (int Y = 0; Y < OutputHeight; ++Y) {
      U32* Row = RowAt(Y);
      const int From = Rows[static_cast<std::size_t>(Y)];
      if (From < 0) {
        std::fill(Row, Row + OutputWidth, Black);
      } else if (Y > 0 && From == Rows[static_cast<std::size_t>(Y) - 1]) {
        std::memcpy(Row, RowAt(Y - 1), static_cast<std::size_t>(OutputWidth) * sizeof(U32));
      } else {
        const U8* Source = Shown.Pixels + static_cast<std::ptrdiff_t>(From) * Shown.Width;
        std::fill(Row, Row + FirstColumn, Black);
        for (int X = FirstColumn; X < EndColumn; ++X)
          Row[X] = Colours[Source[Columns[static_cast<std::size_t>(X)]]];
        std::fill(Row + EndColumn, Row + OutputWidth, Black);
      }
    }
    if (SDL_MUSTLOCK(Surface)) SDL_UnlockSurface(Surface);
    SDL_UpdateWindowSurface(Window);
  }

  std::string Road() const override { return "window surface"; }
  bool Vsync() const override { return false; }

 private:
  // Which picture column each window column shows (those from FirstColumn
  // to EndColumn), and which picture row each window row (-1: black).
  void Place(int Width, int Height, int PictureW, int PictureH) {
    OutputWidth = Width;
    OutputHeight = Height;
    PictureWidth = PictureW;
    PictureHeight = PictureH;
    const Placement P =
        PlacementOf(Width, Height, ScreenWidth, Options.LogicalHeight, Options.IntegerScale);
    const std::vector<int> Across = SampledPixels(P.ViewWidth, PictureW);
    const std::vector<int> Down = SampledPixels(P.ViewHeight, PictureH);
    // A viewport of whole multiples may be larger than the window: cut.
    FirstColumn = std::max(P.ViewX, 0);
    EndColumn = std::min(P.ViewX + P.ViewWidth, Width);
    Columns.assign(static_cast<std::size_t>(Width), 0);
    for (int X = FirstColumn; X < EndColumn; ++X)
      Columns[static_cast<std::size_t>(X)] = Across[static_cast<std::size_t>(X - P.ViewX)];
    Rows.assign(static_cast<std::size_t>(Height), -1);
    for (int Y = std::max(P.ViewY, 0); Y < std::min(P.ViewY + P.ViewHeight, Height); ++Y)
      Rows[static_cast<std::size_t>(Y)] = Down[static_cast<std::size_t>(Y - P.ViewY)];
  }

  SDL_Window* Window;
  PresentOptions Options;
  int OutputWidth = 0;
  int OutputHeight = 0;
  int PictureWidth = 0;
  int PictureHeight = 0;
  std::vector<int> Columns;
  std::vector<int> Rows;
  int FirstColumn = 0;
  int EndColumn = 0;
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
  auto Road = std::make_unique<RendererRoad>(Renderer);
  if (!Road->Prepare(Options)) return nullptr;
  return Road;
}

}  // namespace

Placement PlacementOf(int OutputWidth, int OutputHeight, int LogicalWidth, int LogicalHeight,
                      bool IntegerScale) {
  // As SDL's renderer computes it, in its single precision, so that both
  // roads agree to the pixel.
  const int W = OutputWidth;
  const int H = OutputHeight;
  const float WantAspect = static_cast<float>(LogicalWidth) / static_cast<float>(LogicalHeight);
  const float RealAspect = static_cast<float>(W) / static_cast<float>(H);
  Placement P;
  if (IntegerScale) {
    const float Scale = std::max(
        1.0f, static_cast<float>(WantAspect > RealAspect ? W / LogicalWidth : H / LogicalHeight));
    P.ViewWidth = static_cast<int>(std::floor(static_cast<float>(LogicalWidth) * Scale));
    P.ViewHeight = static_cast<int>(std::floor(static_cast<float>(LogicalHeight) * Scale));
    P.ViewX = (W - P.ViewWidth) / 2;
    P.ViewY = (H - P.ViewHeight) / 2;
  } else if (std::fabs(WantAspect - RealAspect) < 0.0001) {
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
