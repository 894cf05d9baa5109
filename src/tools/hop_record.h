#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

#include "net/icmp_packet.h"
#include "net/ip_address.h"

namespace vireo {

// HopRecord::type of a hop where neither probe was answered.
inline constexpr int32_t kHopTimedOut = -1;

// What one probed hop of a route trace found; only the deciding probe of the
// hop is kept.
struct HopRecord {
  // 0 the target was reached; 11 a router reported the TTL expiry; 3 or 12
  // an ICMP error that ended the trace; kHopTimedOut.
  int32_t type = 0;
  // ICMP code of the answer; not set for a timeout.
  uint8_t code = 0;
  // Address that answered; not set for a timeout.
  IpAddress responder;
  // TTL of the probe.
  int32_t hop = 0;
  // Tick taken after the last send for this hop.
  uint32_t sendTick = 0;
  // Tick when the answer was taken, or when the timeout was seen.
  uint32_t receiveTick = 0;
  // kProtocolIcmp or kProtocolUdp by the probe that decided; not set for a
  // timeout.
  int32_t protocol = 0;
  // Round trip of the deciding probe in microseconds (send just before the
  // send call, arrival from the kernel); -1 when not known, as for a timeout.
  int64_t rttUs = -1;
};

// The run's hop records: the probe thread appends, the controller reads the
// records below Count(). The array is allocated once and never moves, so a
// record stays valid while the controller formats it.
class HopRecordLog {
 public:
  // nullptr when the memory is not there.
  static std::unique_ptr<HopRecordLog> Create(int32_t capacity) {
    if (capacity < 1) capacity = 1;
    std::unique_ptr<HopRecord[]> records(new (std::nothrow) HopRecord[capacity]);
    if (!records) return nullptr;
    return std::unique_ptr<HopRecordLog>(new (std::nothrow) HopRecordLog(std::move(records), capacity));
  }

  // Probe thread: false when the array is full.
  bool Append(const HopRecord& record) {
    const int32_t count = count_.load(std::memory_order_relaxed);
    if (count >= capacity_) return false;
    records_[count] = record;
    count_.store(count + 1, std::memory_order_release);  // the record is complete first
    return true;
  }

  int32_t Count() const { return count_.load(std::memory_order_acquire); }
  const HopRecord& At(int32_t index) const { return records_[index]; }

 private:
  HopRecordLog(std::unique_ptr<HopRecord[]> records, int32_t capacity)
      : records_(std::move(records)), capacity_(capacity) {}

  std::unique_ptr<HopRecord[]> records_;
  const int32_t capacity_;
  std::atomic<int32_t> count_{0};
};

}  // namespace vireo
