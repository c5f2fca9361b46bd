#include "enhanced/RenderWorkers.h"

#include <algorithm>

#include "platform/Signals.h"

int DefaultRenderThreads() {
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
  for (int K = Next.fetch_add(1); K < Count; K = Next.fetch_add(1)) (*Current)(K, Thread);
}

void RenderWorkers::Run(int Tasks, const TaskFunction& Task) {
  if (Using == 1) {
    for (int K = 0; K < Tasks; ++K) Task(K, 0);
    return;
  }
  {
    std::lock_guard<std::mutex> Guard(Lock);
    Current = &Task;
    Count = Tasks;
    Next.store(0);
    Busy = Using - 1;
    Active = Using;
    ++Round;
  }
  for (int K = 1; K < Using; ++K) Wakes[static_cast<std::size_t>(K)].notify_one();
  TakeTasks(0);
  // Every worker reports back, so that none still reads this round's task
  // when the next one begins.
  std::unique_lock<std::mutex> Guard(Lock);
  Finished.wait(Guard, [this] { return Busy == 0; });
  Current = nullptr;
}

void RenderWorkers::Work(int Thread) {
  U64 Seen = 0;
  while (true) {
    {
      std::unique_lock<std::mutex> Guard(Lock);
      // A round that does not use this worker leaves it asleep: Seen
      // stays, and the next round that does wakes it.
      Wakes[static_cast<std::size_t>(Thread)].wait(
          Guard, [&] { return Stopping || (Round != Seen && Thread < Active); });
      if (Stopping) return;
      Seen = Round;
    }
    TakeTasks(Thread);
    std::lock_guard<std::mutex> Guard(Lock);
    if (--Busy == 0) Finished.notify_one();
  }
}
