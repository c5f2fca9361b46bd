// The frame-timing view of the title bar: ticks and drawn frames a second,
// and how long the last frame took to render (the program's work for one
// tick) and to present, renewed about twice a second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class FrameTiming {
 public:
  // Counting starts again from Now (nanoseconds).
  void Restart(std::int64_t Now);
  // A tick whose frame took Render nanoseconds reached the window.
  void Ticked(std::int64_t Render);
  // Its picture was presented, in Present nanoseconds.
  void Drawn(std::int64_t Present);
  // Renews the text when half a second has passed since the last time;
  // true when it did.
  bool Renew(std::int64_t Now);
  // "70.0 ticks/s, 70.0 frames/s, render 0.05 ms, present 0.31 ms"; empty
  // until the first renewal.
  const std::string& Text() const { return Shown; }

  static constexpr std::int64_t Interval = 500'000'000;

 private:
  std::optional<std::int64_t> Since;
  int Ticks = 0;
  int Frames = 0;
  std::int64_t LastRender = 0;
  std::int64_t LastPresent = 0;
  std::string Shown;
};
