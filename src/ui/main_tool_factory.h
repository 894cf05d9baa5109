#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "net/ip_address.h"
#include "settings/settings_store.h"
#include "workers/tool_mode.h"
#include "workers/tool_thread.h"

// The tool thread object of each mode (its record makes it), built with what
// the window hands it.
namespace vireo {

struct ToolParameters {
  ToolMode mode = kConnectionTest;
  std::string target;         // normalised target text, UTF-8
  IpAddress interfaceAddress;  // unspecified lets the system choose
  uint32_t subnetMask = 0;     // host search only; 0 asks the network
};

// A new tool thread object, or nullptr when memory ran out.
using ToolFactory =
    std::function<CToolThread*(const SettingsStore& settings, const ToolParameters& parameters)>;

CToolThread* CreateModeTool(const SettingsStore& settings, const ToolParameters& parameters);

}  // namespace vireo
