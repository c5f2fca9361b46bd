// How the window's picture reaches the screen, by one of two roads that
// place it alike and show the same pixels:
// - SDL's renderer scales a streaming texture, where a GPU does it: the GL
//   driver draws in hardware, or SDL_RENDER_DRIVER names the renderer.
// - Where the only GL driver is a software rasteriser (llvmpipe under a
//   virtual X server), the picture is scaled once, row by row, straight into
//   the window's own surface (X11 shared memory), at a small part of the
//   rasteriser's cost.
// The exact picture fills the old display's shape (4:3, or square pixels),
// nearest-neighbour, centred between black bars, or by whole factors per
// axis with --integer-scale; any other picture (the enhanced one) is shown
// at its own shape, as large as fits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/window/OnScreenText.h"
#include "host/window/WindowSize.h"
#include "platform/Picture.h"

struct SDL_Window;

struct PresentOptions {
  bool SquarePixels = false;  // the exact picture at 320 x 200 instead of 4:3
  bool IntegerScale = false;  // the exact picture by whole factors per axis
  bool Vsync = true;          // wait for the display's refresh to present, where it offers that
};

// How a picture is fitted to the window.
enum class Fit {
  Shape,  // the exact picture, in the old display's shape
  Own,    // any other picture, at its own shape
};

// Where the picture lands in an output of OutputWidth x OutputHeight
// pixels, black around it, and whether it is scaled smoothly.
// - Shape: a viewport of whole pixels, placed as SDL's renderer places its
//   logical size of 320 x 240 (320 x 200 with square pixels), nearest; with
//   IntegerScale whole factors per axis (WholeScaleFor), centred.
// - Own: as large as fits at the picture's own shape, centred; pixel for
//   pixel or by one whole multiple nearest, otherwise smoothly, since at
//   uneven ratios nearest neighbours would make columns and rows of two
//   widths that crawl as the landscape moves.
struct Placement {
  int ViewX = 0;
  int ViewY = 0;
  int ViewWidth = 0;
  int ViewHeight = 0;
  bool Smooth = false;
  bool operator==(const Placement&) const = default;
};
Placement PlacementOf(int OutputWidth, int OutputHeight, int PictureWidth, int PictureHeight,
                      Fit How, const PresentOptions& Options);

// For each of Count output pixels along one axis of the viewport, the
// picture pixel (of Pixels) whose area holds the output pixel's centre:
// nearest-neighbour sampling as the GPU does it, in exact arithmetic; a
// centre on the border of two picture pixels takes the second (a GPU's
// rounding may take either).
std::vector<int> SampledPixels(int Count, int Pixels);

// Smooth sampling along one axis: output pixel K shows picture pixel From
// and, by Weight 256ths, the one after it, as a GPU's linear filter does,
// the picture's edge pixels repeated beyond it.
struct Blended {
  int From = 0;
  int Weight = 0;  // 0 to 255
  bool operator==(const Blended&) const = default;
};
std::vector<Blended> BlendedPixels(int Count, int Pixels);

// The boxes of Text over a picture placed at P in an output OutputHeight
// rows high, with where each goes.
struct PlacedBox {
  TextBox Box;
  BoxPlace Place;
};
std::vector<PlacedBox> PlaceText(const OnScreen& Text, const Placement& P, int OutputHeight);

class Presenter {
 public:
  // The road for Window; nothing when neither works (Error says why).
  static std::unique_ptr<Presenter> Open(SDL_Window* Window, const PresentOptions& Options,
                                         std::string& Error);
  virtual ~Presenter() = default;

  // The size of the window in the pixels drawn into.
  virtual Extent OutputSize() = 0;
  // Draws Shown into the window, fitted as How says, Text over it, and
  // presents it.
  virtual void Show(const Picture& Shown, Fit How, const OnScreen& Text) = 0;
  // The pixels of the window in which a true-colour picture Width x Height
  // large is shown pixel for pixel, lent for it to be drawn into straight
  // and then shown by ShowLent; nothing where this road copies or scales
  // every picture.
  virtual std::optional<PictureTarget> Lend(int, int) { return std::nullopt; }
  // Presents the picture drawn into the pixels just lent, Text over it.
  virtual void ShowLent(const OnScreen&) {}
  // The road's name for the curious, e.g. "opengl" or "window surface".
  virtual std::string Road() const = 0;
  // Whether presenting waits for the display's refresh.
  virtual bool Vsync() const = 0;
  // The exact picture's shape and scaling from the next picture on (Vsync
  // stays as the road was opened).
  virtual void Reshape(bool SquarePixels, bool IntegerScale) = 0;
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
