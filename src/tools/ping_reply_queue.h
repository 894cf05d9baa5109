#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "net/probe_reply.h"

// The queue between the send/receive thread (the one writer) and the
// controller (the one reader) of a connection test or host search.
namespace vireo {

// ProbeReply::type of an entry that stands for a probe that timed out.
inline constexpr int32_t kTimeoutEntry = -1;
// ProbeReply::type of an entry for a host that answered the kernel's address
// resolution (ARP or neighbour solicitation) but not the echo.
inline constexpr int32_t kLinkAnswerEntry = -2;

struct TimedReply {
  uint32_t receiveTick = 0;  // tick read just before the receive call, or when the timeout was seen
  ProbeReply reply;          // a timeout entry has type -1 and the probe's index as sequence
};

// Entries never move once appended (a deque keeps references to its
// elements valid when it grows at the end), so the reader may hold one while
// the writer appends; the lock covers only the deque's own bookkeeping.
class PingReplyQueue {
 public:
  // Writer. False when the queue cannot grow (out of memory).
  bool Append(const TimedReply& entry);
  // Reader: entries below Count() are complete.
  int32_t Count() const { return count_.load(std::memory_order_acquire); }
  const TimedReply& At(int32_t index) const;

 private:
  mutable std::mutex mutex_;
  std::deque<TimedReply> entries_;
  std::atomic<int32_t> count_{0};
};

}  // namespace vireo
