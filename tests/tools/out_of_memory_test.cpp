// Exhausted memory at the engines' allocations that can fail mid-run: the run
// ends with 9999 ("メモリ不足です。") instead of an exception that would end
// the whole program. Allocations of one chosen size fail while armed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "support/recording_window.h"
#include "support/temp_settings.h"
#include "support/tool_start.h"
#include "tools/ping_thread.h"
#include "tools/service_probe_dispatcher.h"
#include "tools/service_search_thread.h"
#include "workers/result_row.h"
#include "workers/scripted_resolver.h"

namespace {
std::atomic<std::size_t> failingSize{0};
}

void* operator new(std::size_t size) {
  if (size == failingSize.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace vireo {
namespace {

using testing::RecordingWindow;
using testing::ScriptedResolver;
using testing::StartTool;
using testing::TempSettings;

class OutOfMemory : public ::testing::Test {
 protected:
  ~OutOfMemory() override { failingSize = 0; }
  RecordingWindow window_{std::make_shared<ScriptedResolver>()};
};

TEST_F(OutOfMemory, ARowThatCannotBeMadeEndsAConnectionTestWith9999) {
  TempSettings settings("PingSettings", {{"TestCount", 2}, {"TestDelay", 10}, {"NS Lookup", 0}});
  failingSize = sizeof(ResultRow);
  StartTool(window_, new PingThread(settings.Store(), "127.0.0.1", 0, 0, 0));
  EXPECT_EQ(window_.WaitForEnd(10000), std::optional<int32_t>(9999));
  EXPECT_TRUE(window_.Rows().empty());
}

TEST_F(OutOfMemory, NoRoomForTheDispatcherEndsAServiceSearchWith9999) {
  TempSettings settings("PortScanSettings", {{"StartPort", 1}, {"EndPort", 1}});
  failingSize = sizeof(ProbeDispatcher);
  StartTool(window_, new ServiceSearchThread(settings.Store(), "127.0.0.1", 0));
  EXPECT_EQ(window_.WaitForEnd(10000), std::optional<int32_t>(9999));
}

}  // namespace
}  // namespace vireo
