#include "enhanced/RenderWorkers.h"

#include <algorithm>
#include <chrono>

#include "platform/Signals.h"

namespace {

// A moment's rest in a wait of a few microseconds.
inline void Rest() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// How long a thread waits awake for the others within a round (the
// workers for the round's tasks, the caller for the workers' last ones):
// about the longest a task takes, so that a machine with more work than
// cores, whose threads wait for a core, is not kept busier still.
constexpr std::chrono::microseconds AwakeWait{250};

// The workers a thread wakes, each of them taking a sleeping thread's
// waking (several microseconds on the waker's side): the caller wakes two
// before it prepares the round, each of those two more, and so on.
constexpr int WakesEach = 2;

}  // namespace

int DefaultRenderThreads() {
  // hardware_concurrency may give 0 when the count is unknown; the clamp makes that 1.
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

RenderWorkers::RenderWorkers(int Threads)
    : Wakes(std::make_unique<std::condition_variable[]>(
          static_cast<std::size_t>(std::max(Threads, 1)))),
      Using(std::max(Threads, 1)) {
  // The workers leave the interrupts to the frame loop's thread.
  const SignalsHeldOff Held;
  try {
    for (int K = 1; K < Threads; ++K) Pool.emplace_back([this, K] { Work(K); });
  } catch (...) {
    // Short of threads: those started are stopped before the failure goes on.
    Stop();
    throw;
  }
}

RenderWorkers::~RenderWorkers() { Stop(); }

void RenderWorkers::Stop() {
  {
    std::lock_guard<std::mutex> Guard(Lock);
    Stopping = true;
  }
  for (int K = 1; K < Threads(); ++K) Wakes[static_cast<std::size_t>(K)].notify_one();
  for (std::thread& T : Pool) T.join();
  Pool.clear();
}

void RenderWorkers::Use(int Count) { Using = std::clamp(Count, 1, Threads()); }

void RenderWorkers::TakeTasks(int Thread) {
  // Each thread overshoots once: 3 tasks on 2 threads leave Next at 5.
  for (int K = Next.fetch_add(1); K < Count; K = Next.fetch_add(1)) (*Current)(K, Thread);
}

void RenderWorkers::Run(int Tasks, const TaskFunction& Task) {
  Run([Tasks] { return Tasks; }, Task);
}

void RenderWorkers::Run(const std::function<int()>& Prepare, const TaskFunction& Task) {
  if (Using == 1) {
    const int Tasks = Prepare();
    for (int K = 0; K < Tasks; ++K) Task(K, 0);
    return;
  }
  {
    std::lock_guard<std::mutex> Guard(Lock);
    Active = Using;
    Asleep.store(1, std::memory_order_relaxed);
    ++Round;
    Begun.store(Round, std::memory_order_release);
  }
  WakeOthers(Active);
  int Tasks = 0;
  try {
    Tasks = Prepare();
  } catch (...) {
    // The woken workers are let go with nothing to do.
    Publish(0, nullptr);
    AwaitWorkers();
    throw;
  }
  Publish(Tasks, &Task);
  TakeTasks(0);
  AwaitWorkers();
  Current = nullptr;
}

void RenderWorkers::WakeOthers(int RoundThreads) {
  for (int K = 0; K < WakesEach; ++K) {
    const int Worker = Asleep.fetch_add(1, std::memory_order_relaxed);
    if (Worker >= RoundThreads) return;
    Wakes[static_cast<std::size_t>(Worker)].notify_one();
  }
}

void RenderWorkers::Publish(int Tasks, const TaskFunction* Task) {
  Current = Task;
  Count = Tasks;
  Next.store(0, std::memory_order_relaxed);
  Busy.store(Active - 1, std::memory_order_relaxed);
  Ready.store(Round, std::memory_order_release);
  Ready.notify_all();
}

void RenderWorkers::AwaitWorkers() {
  // Every worker reports back, so that none still reads this round's tasks
  // when the next one begins. They end within about a task of the caller,
  // and a thread put to sleep takes tens of microseconds to wake: the
  // caller waits awake, for a while.
  const auto Until = std::chrono::steady_clock::now() + AwakeWait;
  for (int Left = Busy.load(std::memory_order_acquire); Left != 0;
       Left = Busy.load(std::memory_order_acquire)) {
    if (std::chrono::steady_clock::now() < Until)
      Rest();
    else
      Busy.wait(Left, std::memory_order_acquire);
  }
}

void RenderWorkers::Work(int Thread) {
  U64 Seen = 0;
  int RoundThreads = 0;
  while (true) {
    // Pictures drawn one after the other (a film, an unpaced page) begin
    // their next round within microseconds: a worker that waits awake for
    // a while is there at once, where a sleeping one takes tens of
    // microseconds to wake.
    if (Seen != 0) {
      const auto Until = std::chrono::steady_clock::now() + AwakeWait;
      while (Begun.load(std::memory_order_acquire) == Seen &&
             std::chrono::steady_clock::now() < Until)
        Rest();
    }
    {
      std::unique_lock<std::mutex> Guard(Lock);
      // A round that does not use this worker leaves it asleep: Seen
      // stays, and the next round that does wakes it.
      Wakes[static_cast<std::size_t>(Thread)].wait(
          Guard, [&] { return Stopping || (Round != Seen && Thread < Active); });
      if (Stopping) return;
      Seen = Round;
      RoundThreads = Active;
    }
    WakeOthers(RoundThreads);
    // Woken while the caller prepares the round: its tasks follow, mostly
    // within microseconds (longer after a change of size or world).
    const auto Until = std::chrono::steady_clock::now() + AwakeWait;
    for (U64 Set = Ready.load(std::memory_order_acquire); Set != Seen;
         Set = Ready.load(std::memory_order_acquire)) {
      if (std::chrono::steady_clock::now() < Until)
        Rest();
      else
        Ready.wait(Set, std::memory_order_acquire);
    }
    TakeTasks(Thread);
    if (Busy.fetch_sub(1, std::memory_order_acq_rel) == 1) Busy.notify_one();
  }
}
