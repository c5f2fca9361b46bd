// The pool that draws the strips: every task of a round runs once, on the
// threads in use only, whatever their count from one round to the next.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "enhanced/RenderWorkers.h"

namespace {

TEST(RenderWorkers, EachRoundRunsEveryTaskOnceOnTheThreadsInUse) {
  RenderWorkers Workers(8);
  ASSERT_EQ(Workers.InUse(), 8);
  constexpr int Tasks = 300;
  // Up and down again, to one and back, so that workers left asleep
  // through rounds are woken by a later one.
  for (const int Using : {8, 3, 1, 5, 2, 8, 1, 7}) {
    Workers.Use(Using);
    ASSERT_EQ(Workers.InUse(), Using);
    std::vector<std::atomic<int>> Runs(Tasks);
    std::atomic<int> Highest{0};
    Workers.Run(Tasks, [&](int Task, int Thread) {
      ++Runs[static_cast<std::size_t>(Task)];
      for (int Seen = Highest.load();
           Thread > Seen && !Highest.compare_exchange_weak(Seen, Thread);) {
      }
    });
    for (int K = 0; K < Tasks; ++K) ASSERT_EQ(Runs[static_cast<std::size_t>(K)].load(), 1) << Using;
    EXPECT_LT(Highest.load(), Using);
  }
  Workers.Use(0);
  EXPECT_EQ(Workers.InUse(), 1);
  Workers.Use(99);
  EXPECT_EQ(Workers.InUse(), 8);
}

}  // namespace
