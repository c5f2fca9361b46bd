// The pacer's deadlines, with a clock of the test's own: frames land on
// whole-frame deadlines from one origin, a late frame is caught up, one far
// behind restarts the schedule, and every wait is one sleep.
#include <gtest/gtest.h>

#include "host/common/Pacer.h"

namespace {

constexpr std::int64_t Second = 1'000'000'000;
constexpr std::int64_t Period = Second / 70;  // 14,285,714 ns, rounded down

// Time moves only when the test says so or the pacer sleeps; every read and
// sleep is counted, so that a busy-wait would show as many reads.
class TestClock final : public PaceClock {
 public:
  std::int64_t Now() override {
    ++Reads;
    return Time;
  }
  void SleepUntil(std::int64_t Deadline) override {
    ++Sleeps;
    Time = std::max(Time, Deadline);
  }

  std::int64_t Time = 5 * Second + 123;
  int Reads = 0;
  int Sleeps = 0;
};

struct Paced {
  Paced(int Fps = 70)
      : Unpaced(Fps <= 0), Frames(Fps, std::unique_ptr<PaceClock>(Clock = new TestClock)) {}

  // One frame of the program: Work nanoseconds of drawing, then the wait,
  // which says when the frame is shown: the moment it returns.
  void Frame(std::int64_t Work) {
    Clock->Time += Work;
    const std::int64_t Shown = Frames.WaitForNextFrame();
    EXPECT_EQ(Shown, Unpaced ? 0 : Clock->Time);
  }

  bool Unpaced;
  TestClock* Clock;
  Pacer Frames;
};

TEST(Pacer, FramesLandOnWholeFrameDeadlinesAsleep) {
  Paced P;
  P.Frames.Start();
  const std::int64_t Origin = P.Clock->Time;
  for (std::int64_t K = 1; K <= 700; ++K) {
    const int Reads = P.Clock->Reads;
    const int Sleeps = P.Clock->Sleeps;
    P.Frame(K % 7 * 1'000'000);  // 0 to 6 ms of drawing
    // The deadline of frame K is K / 70 seconds from the start, rounded
    // down to the nanosecond: no rounding error piles up.
    ASSERT_EQ(P.Clock->Time, Origin + K * Second / 70) << "frame " << K;
    EXPECT_EQ(P.Clock->Reads - Reads, 1) << "frame " << K;
    EXPECT_EQ(P.Clock->Sleeps - Sleeps, 1) << "frame " << K;
  }
  EXPECT_EQ(P.Clock->Time, Origin + 10 * Second);
}

TEST(Pacer, ALateFrameIsCaughtUpAndTheScheduleKept) {
  Paced P;
  P.Frames.Start();
  const std::int64_t Origin = P.Clock->Time;
  P.Frame(0);
  // Frame 2 takes one and a half periods: it goes at once, and frame 3
  // still lands on its own deadline.
  P.Frame(Period * 3 / 2);
  EXPECT_EQ(P.Clock->Sleeps, 1);
  EXPECT_EQ(P.Clock->Time, Origin + Period + Period * 3 / 2);
  P.Frame(0);
  EXPECT_EQ(P.Clock->Time, Origin + 3 * Second / 70);
  EXPECT_EQ(P.Clock->Sleeps, 2);
}

TEST(Pacer, AFrameFarBehindRestartsTheScheduleWithoutABurst) {
  for (const std::int64_t Stall : {Period * (Pacer::MostBehind + 2), Second, 60 * Second}) {
    Paced P;
    P.Frames.Start();
    P.Frame(0);
    P.Frame(Stall);
    const std::int64_t Late = P.Clock->Time;
    EXPECT_EQ(P.Clock->Sleeps, 1) << Stall;
    // From the late frame on, every frame sleeps a whole period again.
    for (std::int64_t K = 1; K <= 140; ++K) {
      P.Frame(0);
      ASSERT_EQ(P.Clock->Time, Late + K * Second / 70) << Stall << ", frame " << K;
    }
    EXPECT_EQ(P.Clock->Sleeps, 141) << Stall;
  }
}

TEST(Pacer, CatchingUpGivesAtMostABoundedBurst) {
  // Any stall: the frames that follow at once, without a sleep, are at
  // most MostBehind more than the late one.
  for (std::int64_t Stall = Period; Stall <= 6 * Period; Stall += Period / 7) {
    Paced P;
    P.Frames.Start();
    P.Frame(Stall);
    int AtOnce = 0;
    for (int K = 0; K < 10; ++K) {
      const int Sleeps = P.Clock->Sleeps;
      P.Frame(0);
      if (P.Clock->Sleeps == Sleeps) ++AtOnce;
    }
    EXPECT_LE(AtOnce, Pacer::MostBehind) << Stall;
  }
}

TEST(Pacer, NoPacingReadsNoClock) {
  Paced P(0);
  P.Frames.Start();
  for (int K = 0; K < 10; ++K) P.Frame(1000);
  EXPECT_EQ(P.Clock->Reads, 0);
  EXPECT_EQ(P.Clock->Sleeps, 0);
}

TEST(Pacer, TheMonotonicClockSleepsPastTheDeadline) {
  MonotonicClock Clock;
  const std::int64_t Deadline = Clock.Now() + 2'000'000;
  Clock.SleepUntil(Deadline);
  EXPECT_GE(Clock.Now(), Deadline);
}

}  // namespace
