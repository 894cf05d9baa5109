#pragma once

#include <cstdint>

namespace vireo {

// The current mode, held as the id of its mode button.
enum ToolMode : int32_t {
  kConnectionTest = 1004,
  kHostSearch = 1005,
  kRouteTrace = 1006,
  kNameLookup = 1007,
  kServiceSearch = 1008,
};

inline bool IsToolMode(int32_t value) { return value >= kConnectionTest && value <= kServiceSearch; }

}  // namespace vireo
