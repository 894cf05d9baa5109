#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "workers/lookup_records.h"
#include "workers/lookup_service.h"
#include "workers/lookup_slot.h"
#include "workers/system_resolver.h"

namespace vireo {
namespace {

TEST(LookupSlot, PollFollowsRequestAndCompletionCounts) {
  LookupSlot<HostEntry> slot;
  const HostEntry* entry = nullptr;

  int32_t request = slot.NextRequest();
  slot.CountRequest();
  const HostEntry sentinel;
  entry = &sentinel;
  EXPECT_EQ(slot.Poll(&entry), 0);
  EXPECT_EQ(entry, nullptr) << "pending";

  slot.Complete(request, 11001, {});
  entry = &sentinel;
  EXPECT_EQ(slot.Poll(&entry), 11001);
  EXPECT_EQ(entry, &sentinel) << "left unchanged on error";

  request = slot.NextRequest();
  slot.CountRequest();
  slot.Complete(request, 0, HostEntry{"host", {}, 4, {1}});
  ASSERT_EQ(slot.Poll(&entry), 0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->officialName, "host");
}

TEST(LookupSlot, AnswerOfAnAbandonedRequestIsDropped) {
  // Answers arriving before and after the current request's own answer.
  for (const bool abandonedFirst : {true, false}) {
    LookupSlot<HostEntry> slot;
    const int32_t abandoned = slot.NextRequest();
    slot.CountRequest();
    const int32_t current = slot.NextRequest();
    slot.CountRequest();
    const HostEntry* entry = nullptr;

    if (abandonedFirst) {
      slot.Complete(abandoned, 0, HostEntry{"stale", {}, 4, {1}});
      EXPECT_EQ(slot.Poll(&entry), 0);
      EXPECT_EQ(entry, nullptr) << "still pending";
    }
    slot.Complete(current, 0, HostEntry{"current", {}, 4, {2}});
    if (!abandonedFirst) slot.Complete(abandoned, 11002, {});

    ASSERT_EQ(slot.Poll(&entry), 0) << abandonedFirst;
    ASSERT_NE(entry, nullptr) << abandonedFirst;
    EXPECT_EQ(entry->officialName, "current") << abandonedFirst;
  }
}

// Answers every name at once, except those held back until released.
class GatedResolver : public Resolver {
 public:
  explicit GatedResolver(std::set<std::string> held) : held_(std::move(held)) {}
  void Release() {
    {
      std::lock_guard lock(mutex_);
      held_.clear();
    }
    released_.notify_all();
  }
  HostAnswer HostByName(const std::string& name) override {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return held_.count(name) == 0; });
    return HostAnswer{0, HostEntry{name, {}, 4, {1}}};
  }
  HostAnswer HostByAddress(uint32_t) override { return HostAnswer{11004, {}}; }
  ServiceAnswer ServiceByPort(uint16_t, const std::string&) override { return ServiceAnswer{11004, {}}; }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::set<std::string> held_;
};

TEST(LookupService, LookupLeftBehindByAStoppedRunDoesNotAnswerTheNextOne) {
  auto resolver = std::make_shared<GatedResolver>(std::set<std::string>{"slow.lab"});
  std::mutex window;  // stands in for the window thread
  std::condition_variable delivered;
  int deliveries = 0;
  LookupService service(resolver, [&](std::function<void()> task) {
    {
      std::lock_guard lock(window);
      task();
      ++deliveries;
    }
    delivered.notify_all();
  });
  struct ReleaseAtEnd {
    GatedResolver& resolver;
    ~ReleaseAtEnd() { resolver.Release(); }
  } releaseAtEnd{*resolver};

  auto waitForDeliveries = [&](int count) {
    std::unique_lock lock(window);
    return delivered.wait_for(lock, std::chrono::seconds(10), [&] { return deliveries >= count; });
  };
  auto pollName = [&]() -> std::string {
    std::lock_guard lock(window);
    const HostEntry* entry = nullptr;
    if (service.PollHost(&entry) != 0) return "error";
    return entry ? entry->officialName : "pending";
  };

  {
    std::lock_guard lock(window);
    ASSERT_EQ(service.RequestHostByName("slow.lab"), 0);  // the stopped run's lookup
    ASSERT_EQ(service.RequestHostByName("next.lab"), 0);
  }
  ASSERT_TRUE(waitForDeliveries(1));
  EXPECT_EQ(pollName(), "next.lab");

  resolver->Release();
  ASSERT_TRUE(waitForDeliveries(2));
  EXPECT_EQ(pollName(), "next.lab");
}

}  // namespace
}  // namespace vireo
