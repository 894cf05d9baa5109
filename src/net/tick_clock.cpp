#include "net/tick_clock.h"

#include <atomic>
#include <ctime>

namespace vireo {
namespace {

uint32_t MonotonicTicks() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                      static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

std::atomic<TickSource> tickSource{&MonotonicTicks};

}  // namespace

uint32_t TickCount() { return tickSource.load(std::memory_order_relaxed)(); }

void SetTickSourceForTesting(TickSource source) {
  tickSource.store(source ? source : &MonotonicTicks, std::memory_order_relaxed);
}

}  // namespace vireo
