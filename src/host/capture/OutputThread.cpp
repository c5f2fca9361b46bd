#include "host/capture/OutputThread.h"

#include <pthread.h>

#include <csignal>

#include "platform/Signals.h"

namespace {

// The signal that wakes a given-up thread from a blocking open or write:
// its handler does nothing, and it is installed without SA_RESTART, so that
// the call fails with EINTR. SIGURG is ignored by default, so a stray one
// from outside does no harm.
constexpr int WakeSignal = SIGURG;

void OnWake(int) {}

void InstallWakeHandler() {
  static std::once_flag Installed;
  std::call_once(Installed, [] {
    struct sigaction Action {};
    Action.sa_handler = OnWake;
    sigemptyset(&Action.sa_mask);
    sigaction(WakeSignal, &Action, nullptr);
  });
}

}  // namespace

OutputThread::~OutputThread() {
  if (Worker.joinable()) Join();
}

void OutputThread::Start(std::function<void()> Body) {
  InstallWakeHandler();
  const SignalsHeldOff Held;
  Worker = std::thread([this, Body = std::move(Body)] {
    Body();
    {
      const std::lock_guard<std::mutex> Guard(Lock);
      Done = true;
    }
    Finished.notify_all();
  });
}

void OutputThread::WaitForRoom(std::unique_lock<std::mutex>& Guard, std::condition_variable& Room,
                               const std::function<bool()>& HasRoom,
                               const std::function<void()>& Waiting) {
  while (!Room.wait_for(Guard, std::chrono::milliseconds(20), HasRoom)) {
    Guard.unlock();
    try {
      if (Waiting) Waiting();
    } catch (...) {
      // The run ended while the frame loop waited for the output.
      Impatient = true;
      throw;
    }
    Guard.lock();
  }
}

void OutputThread::Join() {
  constexpr std::chrono::milliseconds Slice{10};
  unsigned long Seen = Progress.load();
  auto StillSince = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> Guard(Lock);
  while (!Finished.wait_for(Guard, Slice, [this] { return Done; })) {
    if (InterruptRequested()) Impatient = true;
    const auto Now = std::chrono::steady_clock::now();
    if (const unsigned long Count = Progress.load(); Count != Seen) {
      Seen = Count;
      StillSince = Now;
    }
    if (Impatient && Now - StillSince >= StallLimit) Abandoned = true;
    // Again at every slice: the thread may have been between two calls.
    if (Abandoned) pthread_kill(Worker.native_handle(), WakeSignal);
  }
  Guard.unlock();
  Worker.join();
}
