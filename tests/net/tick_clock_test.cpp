#include "net/tick_clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace vireo {
namespace {

uint32_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

uint32_t FixedTick() { return 0xFFFFFFF0u; }

TEST(TickCount, CountsMillisecondsOfTheMonotonicClock) {
  const uint32_t before = MonotonicMilliseconds();
  const uint32_t tick = TickCount();
  const uint32_t after = MonotonicMilliseconds();
  EXPECT_GE(TicksBetween(before, tick), 0);
  EXPECT_GE(TicksBetween(tick, after), 0);
}

TEST(TickCount, TestsReplaceTheClockAndNullRestoresIt) {
  SetTickSourceForTesting(&FixedTick);
  EXPECT_EQ(TickCount(), 0xFFFFFFF0u);
  SetTickSourceForTesting(nullptr);
  const uint32_t before = MonotonicMilliseconds();
  EXPECT_GE(TicksBetween(before, TickCount()), 0);
}

TEST(TimedOut, CountsAcrossTheWrapAround) {
  struct Case {
    uint32_t start, now;
    int32_t limit;
    int32_t elapsed;
    bool timedOut;
  };
  const Case cases[] = {
      {1000, 1999, 1000, 999, false},
      {1000, 2000, 1000, 1000, true},  // reaching the limit is enough
      {0xFFFFFF00u, 0x000000E7u, 1000, 487, false},
      {0xFFFFFF00u, 0x000002E8u, 1000, 1000, true},
      {5000, 4990, 1000, -10, false},  // a start in the future has not begun
      {0, 0x7FFFFFFFu, 600000, 0x7FFFFFFF, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TicksBetween(c.start, c.now), c.elapsed) << c.start << " " << c.now;
    EXPECT_EQ(TimedOut(c.start, c.now, c.limit), c.timedOut) << c.start << " " << c.now;
  }
}

}  // namespace
}  // namespace vireo
