// The frame-timing view (in the title bar, and over the picture): ticks and
// drawn frames a second, and how long the last frame took to render (the
// program's work for one tick), to draw its enhanced picture when one is
// shown, and to present, renewed about twice a second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FrameTiming {
 public:
  // Counting starts again from Now (nanoseconds).
  void Restart(std::int64_t Now);
  // A tick whose frame took Render nanoseconds reached the window.
  void Ticked(std::int64_t Render);
  // Its picture was presented, in Present nanoseconds.
  void Drawn(std::int64_t Present);
  // An enhanced picture was drawn, in Draw nanoseconds.
  void Pictured(std::int64_t Draw);
  // Renews the text when half a second has passed since the last time;
  // true when it did.
  bool Renew(std::int64_t Now);
  // "70.0 ticks/s, 70.0 frames/s, render 0.05 ms, present 0.31 ms" (with
  // "enhanced 3.20 ms" before the present where pictures were drawn);
  // empty until the first renewal.
  const std::string& Text() const { return Shown; }
  // The same in two lines, the rates and the costs; none until the first
  // renewal.
  std::vector<std::string> Lines() const;

  static constexpr std::int64_t Interval = 500'000'000;

 private:
  std::optional<std::int64_t> Since;
  int Ticks = 0;
  int Frames = 0;
  std::int64_t LastRender = 0;
  std::int64_t LastPresent = 0;
  std::optional<std::int64_t> LastPicture;
  std::string Shown;
  std::size_t RatesEnd = 0;  // where the costs begin in Shown
};
