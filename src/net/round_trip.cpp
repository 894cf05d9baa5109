#include "net/round_trip.h"

#include <ctime>

namespace vireo {
namespace {

int64_t Now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

SendStamp StampBeforeSend() { return {Now(CLOCK_REALTIME), Now(CLOCK_MONOTONIC)}; }

int64_t MonotonicNowNs() { return Now(CLOCK_MONOTONIC); }

int64_t RoundTripUs(const SendStamp& sent, int64_t arrivalRealNs, int64_t receiveMonotonicNs) {
  int64_t elapsedNs = receiveMonotonicNs - sent.monotonicNs;
  if (elapsedNs < 0) elapsedNs = 0;
  if (arrivalRealNs != 0) {
    const int64_t kernelNs = arrivalRealNs - sent.realNs;
    if (kernelNs >= 0 && kernelNs <= elapsedNs) elapsedNs = kernelNs;
  }
  return elapsedNs / 1000;
}

}  // namespace vireo
