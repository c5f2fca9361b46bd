#include "host/common/Pacer.h"

#include <time.h>

#include <cerrno>

namespace {

constexpr std::int64_t Second = 1'000'000'000;

}  // namespace

std::int64_t MonotonicClock::Now() {
  timespec At{};
  clock_gettime(CLOCK_MONOTONIC, &At);
  return std::int64_t{At.tv_sec} * Second + At.tv_nsec;
}

void MonotonicClock::SleepUntil(std::int64_t Deadline) {
  const timespec At{static_cast<time_t>(Deadline / Second), static_cast<long>(Deadline % Second)};
  // A signal cuts the sleep short; the deadline stays where it was.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &At, nullptr) == EINTR) {
  }
}

Pacer::Pacer(int Fps, std::unique_ptr<PaceClock> Clock) : Fps(Fps), Ticks(std::move(Clock)) {}

void Pacer::Start() {
  if (Fps <= 0) return;
  Origin = Ticks->Now();
  Count = 0;
}

std::int64_t Pacer::Due() const { return Origin + Count * Second / Fps; }

std::int64_t Pacer::WaitForNextFrame() {
  if (Fps <= 0) return 0;
  if (++Count == Fps) {
    Origin += Second;
    Count = 0;
  }
  const std::int64_t Deadline = Due();
  const std::int64_t Now = Ticks->Now();
  if (Now < Deadline) {
    Ticks->SleepUntil(Deadline);
    return Deadline;
  }
  if (Now - Deadline > MostBehind * Second / Fps) {
    // Far behind (a wait for a keystroke, a stalled display): this frame
    // goes at once and the schedule starts again from it.
    Origin = Now;
    Count = 0;
  }
  return Now;
}
