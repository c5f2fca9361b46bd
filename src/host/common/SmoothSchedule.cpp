#include "host/common/SmoothSchedule.h"

#include <algorithm>

namespace {
constexpr I64 Second = 1'000'000'000;
}

SmoothSchedule::SmoothSchedule(int Fps, I64 Start) : Fps(std::max(Fps, 1)), Origin(Start) {}

I64 SmoothSchedule::TickDue() const { return Origin + I64{Since} * Second / Fps; }

SmoothSchedule::Step SmoothSchedule::Next(I64 Now, I64 Refresh, bool Shown) {
  const I64 Due = TickDue();
  if (Now >= Due) {
    if (Now - Due > MostBehind * Second / Fps) {
      Origin = Now;
      Since = 0;
    }
    LastTick = TickDue();
    // The origin moves on a second at a time, so that the products stay small.
    if (++Since == static_cast<U32>(Fps)) {
      Origin += Second;
      Since = 0;
    }
    ++Count;
    return {true, false, 0, 0};
  }
  if (!Shown || Count == 0 || Due <= Refresh) return {false, false, 0, Due};
  // The refresh comes before the next tick is due, less than a period after
  // the last one: a weight below WeightOne (0 for a refresh the last tick,
  // run late, has passed).
  const I64 Elapsed = std::clamp<I64>(Refresh - LastTick, 0, Second / Fps + 1);
  const auto Weight =
      static_cast<U32>(std::min<I64>(Elapsed * Fps * WeightOne / Second, I64{WeightOne}));
  return {false, true, Weight, 0};
}

void DrawUntilTick(SmoothSchedule& Schedule, SmoothHost& Host) {
  for (;;) {
    const SmoothHost::Moment At = Host.Look();
    const SmoothSchedule::Step Step = Schedule.Next(At.Now, At.Refresh, At.Shown);
    if (Step.Tick) return;
    Host.WaitUntil(Step.Draw ? At.Refresh : Step.Until);
    if (Step.Draw) Host.DrawBetween(Step.Weight);
  }
}
