// How the window's picture reaches the screen, by one of two roads that
// show the same pixels: the 320 x 200 (or any) picture in a logical area of
// 320 x 240 (4:3) or 320 x 200 (square pixels), scaled nearest-neighbour,
// centred between black bars, by whole multiples when asked.
// - SDL's renderer scales a streaming texture, where a GPU does it: the GL
//   driver draws in hardware, or SDL_RENDER_DRIVER names the renderer.
// - Where the only GL driver is a software rasteriser (llvmpipe under a
//   virtual X server), the picture is scaled once, row by row, straight into
//   the window's own surface (X11 shared memory), at a small part of the
//   rasteriser's cost.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Picture.h"

struct SDL_Window;

struct PresentOptions {
  int LogicalHeight = 240;  // 240: the 4:3 of the old display; 200: square pixels
  bool IntegerScale = false;
  bool Vsync = true;  // wait for the display's refresh to present, where it offers that
};

// Where the picture lands in an output of OutputWidth x OutputHeight pixels,
// placed as SDL's renderer places its logical size: a viewport of whole
// pixels that the picture fills, black around it.
struct Placement {
  int ViewX = 0;
  int ViewY = 0;
  int ViewWidth = 0;
  int ViewHeight = 0;
};
Placement PlacementOf(int OutputWidth, int OutputHeight, int LogicalWidth, int LogicalHeight,
                      bool IntegerScale);

// For each of Count output pixels along one axis of the viewport, the
// picture pixel (of Pixels) whose area holds the output pixel's centre:
// nearest-neighbour sampling as the GPU does it, in exact arithmetic; a
// centre on the border of two picture pixels takes the second (a GPU's
// rounding may take either).
std::vector<int> SampledPixels(int Count, int Pixels);

class Presenter {
 public:
  // The road for Window; nothing when neither works (Error says why).
  static std::unique_ptr<Presenter> Open(SDL_Window* Window, const PresentOptions& Options,
                                         std::string& Error);
  virtual ~Presenter() = default;

  // Draws Shown into the window and presents it.
  virtual void Show(const Picture& Shown) = 0;
  // The road's name for the curious, e.g. "opengl" or "window surface".
  virtual std::string Road() const = 0;
  // Whether presenting waits for the display's refresh.
  virtual bool Vsync() const = 0;
};

// The refresh rate of the display that Window is on, in Hz; 60 where the
// display does not say (a virtual X server, whose GL driver still waits
// 1/60 s between two presents with vsync).
int RefreshRateOf(SDL_Window* Window);

// Which ticks are presented when presenting waits for a display that
// refreshes more slowly than the ticks come (60 Hz against 70 ticks a
// second): one tick a refresh, the others skipped, so that no present waits
// through a refresh that the next tick needs and the ticks keep their rate.
// The refreshes' phase is not known: a present that still waits makes its
// tick late by less than a refresh, which the pacer catches up. A display
// as fast as the ticks or faster gets every tick.
class RefreshGate {
 public:
  RefreshGate(int RefreshRate, int Fps);
  // Whether the tick due at Now (nanoseconds) is presented.
  bool Present(std::int64_t Now);

 private:
  std::int64_t Period = 0;  // of a refresh; 0: every tick
  std::optional<std::int64_t> First;
  std::int64_t LastRefresh = -1;
};
