#include "workers/thread_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <memory>

namespace vireo {

ThreadQueue::ThreadQueue() : eventFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ThreadQueue::~ThreadQueue() {
  if (eventFd_ >= 0) ::close(eventFd_);
}

void ThreadQueue::PostQuit() {
  {
    std::lock_guard lock(mutex_);
    if (!quitQueued_.exchange(true)) {
      const uint64_t one = 1;
      [[maybe_unused]] auto ignored = ::write(eventFd_, &one, sizeof one);
    }
  }
  changed_.notify_all();
}

bool ThreadQueue::TakeQuit() {
  if (!quitQueued_.load()) return false;
  std::lock_guard lock(mutex_);
  if (!quitQueued_.exchange(false)) return false;
  uint64_t count = 0;
  [[maybe_unused]] auto ignored = ::read(eventFd_, &count, sizeof count);
  return true;
}

void ThreadQueue::Wake() {
  {
    std::lock_guard lock(mutex_);
    wakePending_ = true;
  }
  changed_.notify_all();
}

void ThreadQueue::WaitForWake(int timeoutMs) {
  std::unique_lock lock(mutex_);
  auto ready = [this] { return wakePending_ || quitQueued_.load(); };
  if (timeoutMs < 0) {
    changed_.wait(lock, ready);
  } else {
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  }
  wakePending_ = false;
}

namespace {
thread_local ThreadQueue* currentQueue = nullptr;
thread_local std::unique_ptr<ThreadQueue> ownQueue;
}  // namespace

ThreadQueue& CurrentThreadQueue() {
  if (currentQueue == nullptr) {
    ownQueue = std::make_unique<ThreadQueue>();
    currentQueue = ownQueue.get();
  }
  return *currentQueue;
}

void SetCurrentThreadQueue(ThreadQueue* queue) { currentQueue = queue; }

}  // namespace vireo
