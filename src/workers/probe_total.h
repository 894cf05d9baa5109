#pragma once

#include <atomic>
#include <cstdint>

namespace vireo {

// Probe count of the current connection test, host search or service search;
// the window reads it for the "Total" figure of the summary line.
extern std::atomic<int32_t> ProbeTotal;

}  // namespace vireo
