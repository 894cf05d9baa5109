#include <gtest/gtest.h>

#include "workers/lookup_records.h"
#include "workers/lookup_slot.h"

namespace vireo {
namespace {

TEST(LookupSlot, PollFollowsRequestAndCompletionCounts) {
  LookupSlot<HostEntry> slot;
  const HostEntry* entry = nullptr;

  slot.CountRequest();
  const HostEntry sentinel;
  entry = &sentinel;
  EXPECT_EQ(slot.Poll(&entry), 0);
  EXPECT_EQ(entry, nullptr) << "pending";

  slot.Complete(11001, {});
  entry = &sentinel;
  EXPECT_EQ(slot.Poll(&entry), 11001);
  EXPECT_EQ(entry, &sentinel) << "left unchanged on error";

  slot.CountRequest();
  slot.Complete(0, HostEntry{"host", {}, 4, {1}});
  ASSERT_EQ(slot.Poll(&entry), 0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->officialName, "host");
}

}  // namespace
}  // namespace vireo
