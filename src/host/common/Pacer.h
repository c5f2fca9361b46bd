// Frames at a steady rate, for the hosts that show them to a person: each
// frame waits asleep for its deadline on a monotonic clock. Deadlines are
// whole frames from one origin, so the long-run rate is exactly the one
// asked for; a frame a little late is caught up, one far behind starts the
// schedule again from now instead of rushing through the frames it missed.
#pragma once

#include <cstdint>
#include <memory>

// A clock to pace by: nanoseconds of a clock that never goes back, and a
// sleep until one of them.
class PaceClock {
 public:
  virtual ~PaceClock() = default;
  virtual std::int64_t Now() = 0;
  // Returns once Deadline has passed, having slept; reads no clock.
  virtual void SleepUntil(std::int64_t Deadline) = 0;
};

// CLOCK_MONOTONIC, and clock_nanosleep to an absolute deadline: the kernel
// wakes the thread within its timer slack (50 µs by default), with no
// busy-wait for the last fraction of a millisecond.
class MonotonicClock final : public PaceClock {
 public:
  std::int64_t Now() override;
  void SleepUntil(std::int64_t Deadline) override;
};

class Pacer {
 public:
  // Fps frames a second; 0 or less: no pacing.
  explicit Pacer(int Fps, std::unique_ptr<PaceClock> Clock = std::make_unique<MonotonicClock>());

  // The frame shown now is the first: the next is due one period later.
  void Start();
  // Sleeps until the next frame is due (at once when it is already).
  // Returns when it is shown: its deadline, or now when it is late (0 when
  // unpaced), without reading the clock again.
  std::int64_t WaitForNextFrame();

  // A frame due more than this many periods ago restarts the schedule, so
  // that at most this many more frames follow at once to catch up.
  static constexpr int MostBehind = 2;

  PaceClock& Clock() { return *Ticks; }

 private:
  std::int64_t Due() const;

  int Fps;
  std::unique_ptr<PaceClock> Ticks;
  // Frame Count is due Count / Fps seconds after Origin; Origin moves on a
  // second at a time, so that Count stays below Fps.
  std::int64_t Origin = 0;
  int Count = 0;
};
