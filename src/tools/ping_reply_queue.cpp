#include "tools/ping_reply_queue.h"

#include <new>

namespace vireo {

bool PingReplyQueue::Append(const TimedReply& entry) {
  {
    std::lock_guard lock(mutex_);
    try {
      entries_.push_back(entry);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  count_.fetch_add(1, std::memory_order_release);
  return true;
}

const TimedReply& PingReplyQueue::At(int32_t index) const {
  std::lock_guard lock(mutex_);
  return entries_[static_cast<std::size_t>(index)];
}

}  // namespace vireo
