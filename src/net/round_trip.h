#pragma once

#include <cstdint>

// Round-trip times in microseconds: the send time is taken just before the
// send, the arrival time is the kernel's receive timestamp of the answer.
namespace vireo {

struct SendStamp {
  int64_t realNs = 0;       // CLOCK_REALTIME, the clock of SO_TIMESTAMPNS
  int64_t monotonicNs = 0;  // CLOCK_MONOTONIC, the bound when the wall clock is stepped
};

SendStamp StampBeforeSend();
int64_t MonotonicNowNs();

// Elapsed microseconds, rounded down. The kernel's receive time is used when
// it lies between the send and the receive call; without one, or when the
// wall clock was stepped in between, the receive call's own time stands in.
int64_t RoundTripUs(const SendStamp& sent, int64_t arrivalRealNs, int64_t receiveMonotonicNs);

// The milliseconds a row shows: the round trip rounded down, or the tick
// difference when no round trip is known (-1).
inline uint32_t RowMilliseconds(int64_t rttUs, uint32_t sendTick, uint32_t receiveTick) {
  return rttUs >= 0 ? static_cast<uint32_t>(rttUs / 1000) : receiveTick - sendTick;
}

// The round trip the exports carry: the measured one, else the row's
// milliseconds.
inline int64_t RowMicroseconds(int64_t rttUs, uint32_t sendTick, uint32_t receiveTick) {
  return rttUs >= 0 ? rttUs : int64_t{receiveTick - sendTick} * 1000;
}

}  // namespace vireo
