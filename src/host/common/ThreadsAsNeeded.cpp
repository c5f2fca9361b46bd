/*
 * Averages draw times over runs of RunLength and resizes the thread count at the end of each run.
 */
#include "host/common/ThreadsAsNeeded.h"

#include <algorithm>

ThreadsAsNeeded::ThreadsAsNeeded(int Most) : Most(std::max(Most, 1)), Threads(this->Most) {}

int ThreadsAsNeeded::Drawn(std::int64_t Draw) {
  Sum += std::max<std::int64_t>(Draw, 0);
  if (++Count < RunLength) return Threads;
  const std::int64_t Mean = Sum / RunLength;
  Sum = 0;
  Count = 0;
  // The threads that would bring the mean to Aim, rounded up.
  const std::int64_t Work = Mean * Threads;
  const auto Wanted = static_cast<int>(std::clamp<std::int64_t>((Work + Aim - 1) / Aim, 1, Most));
  // Two threads averaging 4.5 ms want three, yet stay two: the mean is not above Ceiling.
  if (Wanted < Threads || (Wanted > Threads && Mean > Ceiling)) Threads = Wanted;
  return Threads;
}
