#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// What is left of a thread's message queue on Linux: the quit request, and a
// wake-up for threads that wait on a lookup. The quit request also makes an
// eventfd readable, so loops that poll() a socket wake on it at once.
namespace vireo {

class ThreadQueue {
 public:
  ThreadQueue();
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  // Any thread: queue the quit message.
  void PostQuit();
  // The owning thread: takes a queued quit message (true), like a quit taken
  // from a message queue; it is then gone.
  bool TakeQuit();
  // Readable while a quit message is queued.
  int WakeFd() const { return eventFd_; }

  // Any thread: ends one WaitForWake (now or the next one).
  void Wake();
  // Blocks until a quit is queued, Wake() was called since the last wait, or
  // timeoutMs passed (negative: no limit).
  void WaitForWake(int timeoutMs);

 private:
  int eventFd_ = -1;
  std::atomic<bool> quitQueued_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool wakePending_ = false;
};

// The queue of the calling thread; threads started through CToolThread or
// WorkerThread have one, any other thread gets a private one on first use.
ThreadQueue& CurrentThreadQueue();
void SetCurrentThreadQueue(ThreadQueue* queue);

}  // namespace vireo
