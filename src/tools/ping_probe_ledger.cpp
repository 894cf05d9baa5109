#include "tools/ping_probe_ledger.h"

#include <algorithm>
#include <limits>

#include "net/tick_clock.h"

namespace vireo {

ProbeLedger::ProbeLedger(int32_t probeTotal, int32_t intervalMs, int32_t timeoutMs,
                         PingReplyQueue& queue, bool everyAnswer)
    : total_(std::max(probeTotal, 0)),
      intervalMs_(intervalMs),
      timeoutMs_(timeoutMs),
      queue_(queue),
      everyAnswer_(everyAnswer),
      slots_(static_cast<std::size_t>(total_)),
      answerCounts_(static_cast<std::size_t>(total_), 0) {}

bool ProbeLedger::SendDue(uint32_t now) const {
  if (AllSent()) return false;
  return sent_ == 0 || TicksBetween(nextSendTick_, now) >= 0;
}

void ProbeLedger::RecordSend(const IpAddress& destination, uint32_t tickAfterSend) {
  slots_[static_cast<std::size_t>(sent_)] = ProbeSlot{destination, tickAfterSend};
  nextSendTick_ = tickAfterSend + static_cast<uint32_t>(intervalMs_);
  ++sent_;
}

ProbeLedger::Outcome ProbeLedger::Accept(uint32_t receiveTick, const ProbeReply& reply) {
  if (reply.type == kNothingPending) return Outcome::kNothing;
  const int32_t s = reply.sequence;
  if (s < oldest_ || s >= sent_) return Outcome::kDropped;
  const ProbeSlot& slot = slots_[static_cast<std::size_t>(s)];
  if (TimedOut(slot.sendTick, receiveTick, timeoutMs_)) return Outcome::kDropped;
  if (!queue_.Append(TimedReply{receiveTick, reply})) return Outcome::kOutOfMemory;
  uint16_t& count = answerCounts_[static_cast<std::size_t>(s)];
  if (count < std::numeric_limits<uint16_t>::max()) ++count;
  return Outcome::kQueued;
}

ProbeLedger::Outcome ProbeLedger::RetireOldest(uint32_t now) {
  if (oldest_ >= sent_) return Outcome::kNothing;
  const std::size_t i = static_cast<std::size_t>(oldest_);
  if (answerCounts_[i] == 0 || everyAnswer_) {
    if (!TimedOut(slots_[i].sendTick, now, timeoutMs_)) return Outcome::kNothing;
  }
  if (answerCounts_[i] == 0) {
    ProbeReply timeout;
    timeout.type = kTimeoutEntry;
    timeout.sequence = static_cast<uint16_t>(oldest_);
    if (!queue_.Append(TimedReply{now, timeout})) return Outcome::kOutOfMemory;
  }
  ++oldest_;
  return Outcome::kRetired;
}

int32_t ProbeLedger::MillisecondsToNextEvent(uint32_t now) const {
  int64_t wait = -1;
  auto consider = [&wait](int64_t candidate) {
    candidate = std::max<int64_t>(candidate, 0);
    wait = wait < 0 ? candidate : std::min(wait, candidate);
  };
  if (!AllSent()) consider(sent_ == 0 ? 0 : TicksBetween(now, nextSendTick_));
  if (oldest_ < sent_) {
    const std::size_t i = static_cast<std::size_t>(oldest_);
    if (answerCounts_[i] > 0 && !everyAnswer_) {
      consider(0);
    } else {
      consider(static_cast<int64_t>(timeoutMs_) - TicksBetween(slots_[i].sendTick, now));
    }
  }
  return static_cast<int32_t>(std::min<int64_t>(wait, std::numeric_limits<int32_t>::max()));
}

}  // namespace vireo
