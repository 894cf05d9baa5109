#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/recording_window.h"
#include "support/tool_start.h"
#include "workers/tool_thread.h"

namespace vireo::testing {

// A tool whose run is the test's lambda, with the base's vocabulary opened up.
class ScriptedTool : public CToolThread {
 public:
  using Script = std::function<int32_t(ScriptedTool&)>;
  explicit ScriptedTool(Script run) : run_(std::move(run)) {}

  using CToolThread::LookupHostName;
  using CToolThread::LookupServiceName;
  using CToolThread::Owner;
  using CToolThread::PostResultRow;
  using CToolThread::QuitRequested;
  using CToolThread::ResolveHost;
  using CToolThread::SetLamp;

  // A name or dotted text resolved as the engines do, kept when IPv4
  // (255.255.255.255: it did not resolve).
  bool ResolveIPv4(const std::string& text, uint32_t* address) {
    IpAddress resolved;
    if (!ResolveProbeTarget(text, &resolved)) return false;
    *address = resolved.IsIPv4() ? resolved.ipv4() : 0;
    return true;
  }

 protected:
  int32_t RunTool() override { return run_(*this); }

 private:
  Script run_;
};

// Starts a tool the way the window does and waits for its end notice.
inline int32_t RunToEnd(RecordingWindow& window, std::function<int32_t(ScriptedTool&)> run,
                 std::shared_ptr<ThreadQueue>* queue = nullptr) {
  std::shared_ptr<ThreadQueue> started = StartTool(window, new ScriptedTool(std::move(run)));
  if (queue) *queue = started;
  return window.AwaitEnd(10000).value_or(-1);
}

}  // namespace vireo::testing
