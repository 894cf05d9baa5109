#pragma once

#include <cstdint>
#include <vector>

#include "net/probe_reply.h"
#include "tools/ping_reply_queue.h"

// The send/receive thread's book of probes: when the next request is due,
// which answers are accepted, and when the oldest open probe is retired.
// It only does arithmetic on ticks it is given, so the rules can be checked
// against any timeline; the thread around it does the socket work.
namespace vireo {

struct ProbeSlot {
  IpAddress destination;
  uint32_t sendTick = 0;     // tick taken just after the send
};

class ProbeLedger {
 public:
  enum class Outcome { kNothing, kQueued, kDropped, kRetired, kOutOfMemory };

  // Sizes every per-probe array up front; throws std::bad_alloc when it
  // cannot. A total of 0 or less means no probe at all. With everyAnswer a
  // probe stays open until its timeout, whatever answered it: a request to a
  // group is answered by each of its members.
  ProbeLedger(int32_t probeTotal, int32_t intervalMs, int32_t timeoutMs, PingReplyQueue& queue,
              bool everyAnswer = false);

  int32_t Total() const { return total_; }
  int32_t Sent() const { return sent_; }
  // Index of the oldest probe not yet retired.
  int32_t Oldest() const { return oldest_; }
  bool AllSent() const { return sent_ >= total_; }
  bool AllRetired() const { return oldest_ >= total_; }
  // When the next request is due, once one was sent.
  uint32_t NextSendTick() const { return nextSendTick_; }

  // The first request goes out at once, every later one an interval after
  // the previous send.
  bool SendDue(uint32_t now) const;
  void RecordSend(const IpAddress& destination, uint32_t tickAfterSend);

  // An answer to probe s is queued when oldest <= s < sent and it came in
  // before s timed out; anything else is dropped.
  Outcome Accept(uint32_t receiveTick, const ProbeReply& reply);

  // Retires at most the oldest open probe: answered (with everyAnswer, only
  // once its time is up), or timed out unanswered (which queues a timeout
  // entry). Later probes wait their turn even when late.
  Outcome RetireOldest(uint32_t now);

  // Milliseconds until a send or the oldest probe's timeout is due (0 when
  // one is due now), -1 when nothing is scheduled.
  int32_t MillisecondsToNextEvent(uint32_t now) const;

  // The controller reads a slot only for an entry already queued.
  const ProbeSlot& Slot(int32_t index) const { return slots_[static_cast<std::size_t>(index)]; }

 private:
  int32_t total_;
  int32_t intervalMs_;
  int32_t timeoutMs_;
  PingReplyQueue& queue_;
  bool everyAnswer_;
  std::vector<ProbeSlot> slots_;
  std::vector<uint16_t> answerCounts_;
  int32_t sent_ = 0;
  int32_t oldest_ = 0;
  uint32_t nextSendTick_ = 0;
};

}  // namespace vireo
