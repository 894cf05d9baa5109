#pragma once

#include <cstdint>

namespace vireo {

// The current mode, held as the id of its mode button; its record
// (ui/mode_record.h) says everything else about it.
enum ToolMode : int32_t {
  kConnectionTest = 1004,
  kHostSearch = 1005,
  kRouteTrace = 1006,
  kNameLookup = 1007,
  kServiceSearch = 1008,
};

}  // namespace vireo
