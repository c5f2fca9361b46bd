// The thread that writes one output (a recording) beside the frame loop,
// and how its end is waited for. A run that ends well waits until all is
// written, however slowly the output takes it. A run ended by an interrupt,
// or ended while the frame loop waited for room in the output's queue,
// waits only while the writes go on: once they have stood still for
// StallLimit (a FIFO nobody opens, a pipe nobody reads), the output is given
// up, and the thread is woken from the call it is blocked in.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class OutputThread {
 public:
  static constexpr std::chrono::milliseconds StallLimit{1000};

  OutputThread() = default;
  OutputThread(const OutputThread&) = delete;
  OutputThread& operator=(const OutputThread&) = delete;
  ~OutputThread();

  // Runs Body on a thread of its own, which leaves the interrupts to the
  // frame loop's thread. Throws std::system_error when it cannot start.
  void Start(std::function<void()> Body);

  // The thread's side: a write went through; the output was given up, so
  // nothing more is to be written.
  void Progressed() { Progress.fetch_add(1, std::memory_order_relaxed); }
  bool GivenUp() const { return Abandoned.load(); }

  // The frame loop's side: waits under Guard on Room until HasRoom. While
  // it waits, Waiting (when given) is called every few milliseconds; it may
  // end the run by throwing, and the output is then given up once it
  // stands still.
  void WaitForRoom(std::unique_lock<std::mutex>& Guard, std::condition_variable& Room,
                   const std::function<bool()>& HasRoom, const std::function<void()>& Waiting);

  // Waits for Body to return, as above.
  void Join();

 private:
  std::thread Worker;
  std::mutex Lock;
  std::condition_variable Finished;
  bool Done = false;
  std::atomic<unsigned long> Progress{0};
  std::atomic<bool> Abandoned{false};
  std::atomic<bool> Impatient{false};
};
