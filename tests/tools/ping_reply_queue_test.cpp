#include "tools/ping_reply_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vireo {
namespace {

TEST(PingReplyQueue, EntriesHeldByTheReaderStayPutWhileTheWriterAppends) {
  PingReplyQueue queue;
  constexpr int32_t kEntries = 200000;
  std::thread writer([&] {
    for (int32_t i = 0; i < kEntries; ++i) {
      TimedReply entry;
      entry.receiveTick = static_cast<uint32_t>(i);
      entry.reply.extra = static_cast<uint32_t>(i) * 7u;
      ASSERT_TRUE(queue.Append(entry));
    }
  });
  std::vector<const TimedReply*> held;
  int32_t read = 0;
  while (read < kEntries) {
    if (read < queue.Count()) {
      const TimedReply& entry = queue.At(read);
      ASSERT_EQ(entry.receiveTick, static_cast<uint32_t>(read));
      ASSERT_EQ(entry.reply.extra, static_cast<uint32_t>(read) * 7u);
      if (read % 1000 == 0) held.push_back(&entry);
      ++read;
    } else {
      std::this_thread::yield();
    }
  }
  writer.join();
  for (std::size_t k = 0; k < held.size(); ++k) {
    EXPECT_EQ(held[k], &queue.At(static_cast<int32_t>(k * 1000)));
    EXPECT_EQ(held[k]->receiveTick, k * 1000);
  }
}

}  // namespace
}  // namespace vireo
