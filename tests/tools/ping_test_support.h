// Starting a PingThread the way the main window does, with settings in a
// throw-away INI file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/ip_address.h"
#include "settings/settings_store.h"
#include "support/recording_window.h"
#include "support/tool_start.h"
#include "support/temp_settings.h"
#include "tools/ping_thread.h"

namespace vireo::testing {

struct PingStart {
  std::string target;
  IpAddress interfaceAddress{};  // the window's chosen local address; 0.0.0.0: the system's
  int hostSearch = 0;
  uint32_t subnetMask = 0;
};

// Creates, starts and resumes the engine; its queue lets a test press stop.
inline std::shared_ptr<ThreadQueue> StartPing(RecordingWindow& window, const TempSettings& settings,
                                              const PingStart& start) {
  auto* tool = new PingThread(settings.Store(), start.target, start.interfaceAddress,
                              start.hostSearch, start.subnetMask);
  std::shared_ptr<ThreadQueue> queue = StartTool(window, tool);
  return queue;
}

// Runs to the end notice (bounded) and gives the result code.
inline int32_t RunPing(RecordingWindow& window, const TempSettings& settings,
                       const PingStart& start, int timeoutMs = 30000) {
  StartPing(window, settings, start);
  return window.AwaitEnd(timeoutMs).value_or(-1);
}

}  // namespace vireo::testing
