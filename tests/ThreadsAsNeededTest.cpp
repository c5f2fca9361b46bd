// The threads the watched enhanced pictures are drawn on: runs of draw
// times given, the count each run leaves.
#include <gtest/gtest.h>

#include <vector>

#include "host/common/ThreadsAsNeeded.h"

namespace {

constexpr std::int64_t Ms = 1'000'000;

struct DrawRun {
  std::int64_t Draw;  // each draw of the run, nanoseconds
  int Then;           // the threads after it
};

struct Case {
  const char* Name;
  int Most;
  std::vector<DrawRun> Runs;
};

TEST(ThreadsAsNeeded, EachRunOfDrawsLeavesTheThreadsItNeeds) {
  const Case Cases[] = {
      // 1 ms on 8 threads is 8 ms of work: 2 threads draw it in 4 ms.
      {"fewer when fewer draw within the aim", 8, {{1 * Ms, 2}, {3'500'000, 2}}},
      {"one where one is enough", 8, {{300'000, 1}, {3 * Ms, 1}}},
      // 4.5 ms is above the aim but below the ceiling: no change either way.
      {"steady between the aim and the ceiling", 8, {{1 * Ms, 2}, {4'500'000, 2}}},
      {"more when a run is slower than the ceiling", 8, {{1 * Ms, 2}, {6 * Ms, 3}}},
      {"never more than there are", 8, {{500'000, 1}, {50 * Ms, 8}}},
      {"never fewer than one", 4, {{0, 1}, {0, 1}}},
      {"one thread stays one", 1, {{50 * Ms, 1}}},
  };
  for (const Case& C : Cases) {
    ThreadsAsNeeded Needed(C.Most);
    EXPECT_EQ(Needed.Using(), C.Most) << C.Name;
    for (const DrawRun& R : C.Runs) {
      for (int K = 1; K < ThreadsAsNeeded::RunLength; ++K)
        EXPECT_EQ(Needed.Drawn(R.Draw), Needed.Using()) << C.Name;
      EXPECT_EQ(Needed.Drawn(R.Draw), R.Then) << C.Name;
      EXPECT_EQ(Needed.Using(), R.Then) << C.Name;
    }
  }
}

TEST(ThreadsAsNeeded, OneSlowPictureInARunChangesNothing) {
  ThreadsAsNeeded Needed(8);
  for (int K = 0; K < ThreadsAsNeeded::RunLength; ++K) Needed.Drawn(1 * Ms);
  ASSERT_EQ(Needed.Using(), 2);
  // A new size redraws all once, at 20 ms: the run's mean, 4.5 ms, stays
  // under the ceiling.
  Needed.Drawn(20 * Ms);
  for (int K = 1; K < ThreadsAsNeeded::RunLength; ++K) Needed.Drawn(3'500'000);
  EXPECT_EQ(Needed.Using(), 2);
}

}  // namespace
