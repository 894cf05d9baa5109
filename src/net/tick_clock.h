#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// The 32-bit millisecond tick counter every tool times with. Elapsed time is
// now - then in wrap-around arithmetic, compared as a signed number.
namespace vireo {

using TickSource = uint32_t (*)();

uint32_t TickCount();

// Tests replace the clock (nullptr restores CLOCK_MONOTONIC).
void SetTickSourceForTesting(TickSource source);

inline int32_t TicksBetween(uint32_t then, uint32_t now) {
  return static_cast<int32_t>(now - then);
}

// A timeout setting in seconds as milliseconds, without overflowing on a
// hand-edited value.
inline int32_t SecondsToMilliseconds(int seconds) {
  const int64_t ms = static_cast<int64_t>(seconds) * 1000;
  return static_cast<int32_t>(std::clamp<int64_t>(ms, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// What is left of a limit after `elapsed` ms, as a poll() timeout: never
// negative, and computed wide so that no stored limit can overflow it.
inline int MillisecondsLeft(int32_t limitMs, int32_t elapsedMs) {
  return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(limitMs) - elapsedMs, 0,
                                              std::numeric_limits<int32_t>::max()));
}

inline bool TimedOut(uint32_t startTick, uint32_t now, int32_t limitMs) {
  return TicksBetween(startTick, now) >= limitMs;
}

}  // namespace vireo
