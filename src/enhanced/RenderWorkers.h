// A fixed pool of threads for the parts of a picture: created once, asleep
// on a condition variable between pictures, never spinning.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Arithmetic.h"

// The machine's cores, 1 to 8.
int DefaultRenderThreads();

class RenderWorkers {
 public:
  // Threads in all, at least 1: the caller of Run is one of them, the others
  // are started here (std::system_error when they cannot be).
  explicit RenderWorkers(int Threads);
  ~RenderWorkers();
  RenderWorkers(const RenderWorkers&) = delete;
  RenderWorkers& operator=(const RenderWorkers&) = delete;

  int Threads() const { return static_cast<int>(Pool.size()) + 1; }

  // Runs Task(0, Thread) to Task(Count - 1, Thread), each once, on
  // whichever thread is free, Thread (0 for the caller, up to Threads() - 1)
  // naming it; returns when all have finished.
  using TaskFunction = std::function<void(int Task, int Thread)>;
  void Run(int Count, const TaskFunction& Task);

 private:
  void TakeTasks(int Thread);
  void Work(int Thread);
  void Stop();

  std::vector<std::thread> Pool;
  std::mutex Lock;
  std::condition_variable Wake;
  std::condition_variable Finished;
  const TaskFunction* Current = nullptr;
  int Count = 0;
  std::atomic<int> Next{0};
  int Busy = 0;  // workers not yet done with the current round
  U64 Round = 0;
  bool Stopping = false;
};
