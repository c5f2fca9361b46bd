// How many of the enhanced renderer's threads the pictures a person watches
// need: as few as draw one within a few milliseconds. Waking every core
// for each picture costs nearly twice the processor time of drawing it on
// one (1440 x 1080 at 70 a second: 37 % of a core against 20 %), where
// one or two keep the pace as well. Decided from the mean of a run of draws, so
// that one slow picture (a new size, a busy moment) changes nothing.
#pragma once

#include <cstdint>

class ThreadsAsNeeded {
 public:
  // Most threads there are; the first pictures are drawn on all of them.
  explicit ThreadsAsNeeded(int Most);

  int Using() const { return Threads; }
  // A picture was drawn on Using() threads in Draw nanoseconds; returns the
  // threads for the next ones.
  int Drawn(std::int64_t Draw);

  // A run's mean above Ceiling asks for more threads, enough to bring it to
  // Aim; fewer are taken when they would still draw within Aim (drawing is
  // taken to slow in proportion, which one thread fewer never beats).
  static constexpr std::int64_t Aim = 4'000'000;
  static constexpr std::int64_t Ceiling = 5'000'000;
  static constexpr int RunLength = 16;

 private:
  int Most;
  int Threads;
  std::int64_t Sum = 0;
  int Count = 0;
};
