/*
 * Counts ticks and frames until Renew finds half a second gone, then turns the counts into rates
 * and a text that stands until the next renewal. The durations are not averaged: the latest of
 * each kind is shown.
 */
#include "host/window/FrameTiming.h"

#include <cstdio>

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

void FrameTiming::Pictured(std::int64_t Draw) { LastPicture = Draw; }

bool FrameTiming::Renew(std::int64_t Now) {
  // Without a Restart the first call only starts the interval, as Elapsed is then 0.
  if (!Since) Since = Now;
  const std::int64_t Elapsed = Now - *Since;
  if (Elapsed < Interval) return false;
  const double Seconds = static_cast<double>(Elapsed) / 1e9;
  char Text[200];
  char Picture[40] = "";
  if (LastPicture)
    std::snprintf(Picture, sizeof Picture, "enhanced %.2f ms, ",
                  static_cast<double>(*LastPicture) / 1e6);
  std::snprintf(Text, sizeof Text, "%.1f ticks/s, %.1f frames/s", Ticks / Seconds,
                Frames / Seconds);
  Shown = Text;
  RatesEnd = Shown.size();
  std::snprintf(Text, sizeof Text, ", render %.2f ms, %spresent %.2f ms",
                static_cast<double>(LastRender) / 1e6, Picture,
                static_cast<double>(LastPresent) / 1e6);
  Shown += Text;
  Since = Now;
  Ticks = Frames = 0;
  // Forgotten, so that the enhanced time leaves the text after an interval without such a picture.
  LastPicture.reset();
  return true;
}

std::vector<std::string> FrameTiming::Lines() const {
  if (Shown.empty()) return {};
  // The 2 skips the comma and space before the costs.
  return {Shown.substr(0, RatesEnd), Shown.substr(RatesEnd + 2)};
}
