#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "workers/thread_queue.h"

// A secondary thread of a tool (probe loop, dispatcher): it has its own queue
// for the quit message and is joined by the thread that started it.
namespace vireo {

class WorkerThread {
 public:
  explicit WorkerThread(std::function<int32_t()> body);
  ~WorkerThread();  // joins
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // False when the platform refuses a thread; each caller ends its run with
  // the code its own rules give that case.
  bool Start();
  void PostQuit() { queue_->PostQuit(); }
  // Waits for the body to return and gives its value.
  int32_t Join();
  // The body has returned: Join() will not wait.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }

 private:
  std::function<int32_t()> body_;
  std::shared_ptr<ThreadQueue> queue_;
  std::thread thread_;
  int32_t exitCode_ = 0;
  std::atomic<bool> ended_{false};
};

}  // namespace vireo
