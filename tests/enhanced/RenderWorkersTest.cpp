// The pool that draws the strips: every task of a round runs once, on the
// threads in use only, whatever their count from one round to the next.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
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

// The preparation runs on the caller while the workers wake, before any
// task; one that fails lets the woken workers go, and the next round runs.
TEST(RenderWorkers, TasksFollowTheirPreparationAndAFailedOneLeavesThePoolWorking) {
  RenderWorkers Workers(6);
  const std::thread::id Caller = std::this_thread::get_id();
  for (int Round = 0; Round < 50; ++Round) {
    std::vector<int> Prepared;  // written by the preparation only
    std::atomic<int> Wrong{0}, Ran{0};
    Workers.Run(
        [&] {
          EXPECT_EQ(std::this_thread::get_id(), Caller);
          Prepared.assign(static_cast<std::size_t>(Round % 7 * 10), Round);
          return static_cast<int>(Prepared.size());
        },
        [&](int Task, int) {
          Wrong += Prepared[static_cast<std::size_t>(Task)] != Round;
          ++Ran;
        });
    EXPECT_EQ(Wrong.load(), 0);
    EXPECT_EQ(Ran.load(), Round % 7 * 10);
    if (Round % 10 == 3) {
      EXPECT_THROW(
          Workers.Run([]() -> int { throw std::runtime_error("no"); }, [&](int, int) { ++Ran; }),
          std::runtime_error);
      EXPECT_EQ(Ran.load(), Round % 7 * 10);
    }
  }
}

}  // namespace
