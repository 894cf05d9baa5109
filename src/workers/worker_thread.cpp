#include "workers/worker_thread.h"

#include <system_error>

namespace vireo {

WorkerThread::WorkerThread(std::function<int32_t()> body)
    : body_(std::move(body)), queue_(std::make_shared<ThreadQueue>()) {}

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start() {
  try {
    thread_ = std::thread([this] {
      SetCurrentThreadQueue(queue_.get());
      exitCode_ = body_();
      SetCurrentThreadQueue(nullptr);
      ended_.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

int32_t WorkerThread::Join() {
  if (thread_.joinable()) thread_.join();
  return exitCode_;
}

}  // namespace vireo
