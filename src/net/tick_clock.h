#pragma once

#include <cstdint>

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

inline bool TimedOut(uint32_t startTick, uint32_t now, int32_t limitMs) {
  return TicksBetween(startTick, now) >= limitMs;
}

}  // namespace vireo
