/*
 * Averages ticks and frames over the time since the last renewal; the render and present times are
 * those of the latest call alone.
 */
#include "host/window/FrameTiming.h"

#include <cstdio>

// Clearing the text as well keeps old rates from showing until the next renewal.
void FrameTiming::Restart(std::int64_t Now) {
  Since = Now;
  Ticks = Frames = 0;
  Shown.clear();
}

void FrameTiming::Ticked(std::int64_t Render) {
  ++Ticks;
  LastRender = Render;
}

void FrameTiming::Drawn(std::int64_t Present) {
  ++Frames;
  LastPresent = Present;
}

bool FrameTiming::Renew(std::int64_t Now) {
  // Without a Restart, the first call merely starts the clock.
  if (!Since) Since = Now;
  const std::int64_t Elapsed = Now - *Since;
  if (Elapsed < Interval) return false;
  // The time really elapsed, not the nominal interval: 42 ticks in 0.6 s give 70.0.
  const double Seconds = static_cast<double>(Elapsed) / 1e9;
  char Text[160];
  std::snprintf(Text, sizeof Text, "%.1f ticks/s, %.1f frames/s, render %.2f ms, present %.2f ms",
                Ticks / Seconds, Frames / Seconds, static_cast<double>(LastRender) / 1e6,
                static_cast<double>(LastPresent) / 1e6);
  Shown = Text;
  Since = Now;
  Ticks = Frames = 0;
  return true;
}
