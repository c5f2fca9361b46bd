// The frames a recorder has yet to write, and the thread of its own that
// writes them (an OutputThread), so that writing never holds up a paced
// frame loop. Unpaced, or with large pictures, the frame loop waits for
// room rather than queueing the whole flight in memory: 64 frames at most
// wait, and no more than 128 MiB of them (a larger one waits alone).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "host/capture/OutputThread.h"

template <typename Frame>
class RecordingQueue {
 public:
  static constexpr std::size_t MostQueued = 64;
  static constexpr std::size_t MostQueuedBytes = std::size_t{128} << 20;

  RecordingQueue() = default;
  RecordingQueue(const RecordingQueue&) = delete;
  RecordingQueue& operator=(const RecordingQueue&) = delete;
  ~RecordingQueue() { Close(); }

  // Starts the thread: Write takes each frame in the order queued, and
  // Finish follows the last once the queue is closed. Throws
  // std::system_error when the thread cannot start.
  void Start(std::function<void(std::unique_ptr<Frame>)> Write, std::function<void()> Finish) {
    Worker.Start([this, Write = std::move(Write), Finish = std::move(Finish)] {
      while (std::unique_ptr<Frame> Next = Take()) Write(std::move(Next));
      Finish();
    });
    Closed = false;
  }

  // Queues F, which holds Bytes bytes of pictures, once there is room; while
  // there is none, Waiting is called as OutputThread::WaitForRoom says.
  void Add(std::unique_ptr<Frame> F, std::size_t Bytes, const std::function<void()>& Waiting) {
    {
      std::unique_lock<std::mutex> Guard(Lock);
      Worker.WaitForRoom(
          Guard, Room,
          [this] {
            return Queue.empty() || (Queue.size() < MostQueued && QueuedBytes < MostQueuedBytes);
          },
          Waiting);
      Queue.push_back({std::move(F), Bytes});
      QueuedBytes += Bytes;
    }
    Ready.notify_one();
  }

  // Lets the thread write what is queued and finish, and waits for it as
  // OutputThread::Join does.
  void Close() {
    if (Closed) return;
    {
      const std::lock_guard<std::mutex> Guard(Lock);
      Closing = true;
    }
    Ready.notify_one();
    Worker.Join();
    Closed = true;
  }

  OutputThread& Thread() { return Worker; }

 private:
  struct Queued {
    std::unique_ptr<Frame> Item;
    std::size_t Bytes;
  };

  // The thread's side: the next frame, or nothing once the queue is closed
  // and empty.
  std::unique_ptr<Frame> Take() {
    Queued Next{};
    {
      std::unique_lock<std::mutex> Guard(Lock);
      Ready.wait(Guard, [this] { return Closing || !Queue.empty(); });
      if (Queue.empty()) return nullptr;
      Next = std::move(Queue.front());
      Queue.pop_front();
      QueuedBytes -= Next.Bytes;
    }
    Room.notify_one();
    return std::move(Next.Item);
  }

  std::mutex Lock;
  std::condition_variable Ready;
  std::condition_variable Room;
  std::deque<Queued> Queue;
  std::size_t QueuedBytes = 0;
  bool Closing = false;
  bool Closed = true;  // until the thread starts
  OutputThread Worker;
};
