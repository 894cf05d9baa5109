#pragma once

#include "support/temp_settings.h"

// The service search's settings section, for the tests' settings files.
namespace vireo::testing {

inline constexpr const char* kPortScanSection = "PortScanSettings";

}  // namespace vireo::testing
