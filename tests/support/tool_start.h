// Starting a tool the way the main window does.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/recording_window.h"
#include "workers/tool_thread.h"

namespace vireo::testing {

// Reports to the window, created suspended, then let go: from here on the
// tool belongs to its thread. The queue lets a test press stop. When no
// thread can be made the test fails, and no end notice will come.
inline std::shared_ptr<ThreadQueue> StartTool(RecordingWindow& window, CToolThread* tool) {
  tool->SetOwner(&window);
  std::shared_ptr<ThreadQueue> queue = tool->Queue();
  if (!tool->CreateSuspended()) {
    ADD_FAILURE() << "no thread for the tool";
    delete tool;
    return queue;
  }
  window.Serve(queue);
  tool->Resume();
  return queue;
}

}  // namespace vireo::testing
