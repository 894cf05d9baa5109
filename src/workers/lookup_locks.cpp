#include "workers/lookup_locks.h"

#include <algorithm>

namespace vireo {

bool LookupTurn::Take(ThreadQueue& queue) {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      const auto self = std::find(waiting_.begin(), waiting_.end(), &queue);
      if (!taken_) {
        taken_ = true;
        if (self != waiting_.end()) waiting_.erase(self);
        return true;
      }
      if (self == waiting_.end()) waiting_.push_back(&queue);
    }
    if (queue.TakeQuit()) {
      std::lock_guard lock(mutex_);
      waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &queue));
      return false;
    }
    // Give() wakes every waiter; one of them takes the turn.
    queue.WaitForWake(-1);
  }
}

void LookupTurn::Give() {
  std::lock_guard lock(mutex_);
  taken_ = false;
  for (ThreadQueue* waiter : waiting_) waiter->Wake();
}

LookupTurn& HostLookupTurn() {
  static LookupTurn turn;
  return turn;
}

LookupTurn& ServiceLookupTurn() {
  static LookupTurn turn;
  return turn;
}

}  // namespace vireo
