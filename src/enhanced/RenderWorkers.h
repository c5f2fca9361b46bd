// A fixed pool of threads for the parts of a picture: created once, asleep
// on a condition variable between pictures, never spinning there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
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
  // The threads Run shares its tasks among from now on: the caller and the
  // first Count - 1 workers (clamped to 1 to Threads()); the others sleep
  // through the rounds, not woken at all.
  void Use(int Count);
  int InUse() const { return Using; }

  // Runs Task(0, Thread) to Task(Count - 1, Thread), each once, on
  // whichever thread is free, Thread (0 for the caller, up to Threads() - 1)
  // naming it; returns when all have finished.
  using TaskFunction = std::function<void(int Task, int Thread)>;
  void Run(int Count, const TaskFunction& Task);
  // The same, the tasks' count (and what they read) worked out by Prepare
  // on the caller once the workers are woken: a sleeping thread takes tens
  // of microseconds to wake, which pass meanwhile.
  void Run(const std::function<int()>& Prepare, const TaskFunction& Task);

 private:
  void TakeTasks(int Thread);
  // Wakes a few of the round's workers (of RoundThreads threads in all)
  // not yet woken.
  void WakeOthers(int RoundThreads);
  // Sets the round's tasks out for the woken workers.
  void Publish(int Tasks, const TaskFunction* Task);
  // Until the workers are done with the round.
  void AwaitWorkers();
  void Work(int Thread);
  void Stop();

  std::vector<std::thread> Pool;
  std::mutex Lock;
  // One a worker, so that a round wakes only the workers it uses.
  std::unique_ptr<std::condition_variable[]> Wakes;
  const TaskFunction* Current = nullptr;
  int Count = 0;
  U64 Round = 0;   // the round woken last, under Lock
  int Using = 1;   // the threads the next round uses
  int Active = 1;  // those the current round uses, under Lock
  bool Stopping = false;
  // Written by every thread during a round, each on a line of its own.
  alignas(64) std::atomic<int> Next{0};
  std::atomic<int> Asleep{1};             // the round's first worker not yet woken, set under Lock
  alignas(64) std::atomic<int> Busy{0};   // workers not yet done with the round
  alignas(64) std::atomic<U64> Ready{0};  // the round whose tasks are set out
  std::atomic<U64> Begun{0};              // the round woken last, for workers awake
};
