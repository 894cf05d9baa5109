#include "workers/lookup_signal.h"

#include <algorithm>

namespace vireo {

void LookupSignal::Notify() {
  std::lock_guard lock(mutex_);
  for (ThreadQueue* queue : waiters_) queue->Wake();
}

LookupSignal::Waiter::Waiter(LookupSignal& signal, ThreadQueue& queue)
    : signal_(signal), queue_(queue) {
  std::lock_guard lock(signal_.mutex_);
  signal_.waiters_.push_back(&queue_);
}

LookupSignal::Waiter::~Waiter() {
  std::lock_guard lock(signal_.mutex_);
  auto& waiters = signal_.waiters_;
  waiters.erase(std::find(waiters.begin(), waiters.end(), &queue_));
}

}  // namespace vireo
