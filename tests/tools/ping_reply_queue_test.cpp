#include "tools/ping_reply_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vireo {
namespace {

TEST(PingReplyQueue, EntriesHeldByTheReaderStayPutWhileTheWriterAppends) {
  PingReplyQueue queue;
  constexpr int32_t kEntries = 200000;
  std::atomic<bool> writerDone{false};
  std::thread writer([&] {
    for (int32_t i = 0; i < kEntries; ++i) {
      TimedReply entry;
      entry.receiveTick = static_cast<uint32_t>(i);
      entry.reply.extra = static_cast<uint32_t>(i) * 7u;
      if (!queue.Append(entry)) {
        ADD_FAILURE() << "append " << i << " refused";
        break;
      }
    }
    writerDone = true;
  });
  // The reader races the writer on purpose; it gives up once the writer has
  // stopped and everything appended is read, so a failure cannot hang here.
  std::vector<const TimedReply*> held;
  int32_t read = 0;
  bool intact = true;
  while (intact && read < kEntries) {
    const bool done = writerDone;
    if (read < queue.Count()) {
      const TimedReply& entry = queue.At(read);
      EXPECT_EQ(entry.receiveTick, static_cast<uint32_t>(read));
      EXPECT_EQ(entry.reply.extra, static_cast<uint32_t>(read) * 7u);
      intact = entry.receiveTick == static_cast<uint32_t>(read) &&
               entry.reply.extra == static_cast<uint32_t>(read) * 7u;
      if (read % 1000 == 0) held.push_back(&entry);
      ++read;
    } else if (done) {
      break;
    } else {
      std::this_thread::yield();
    }
  }
  writer.join();
  ASSERT_EQ(read, kEntries);
  for (std::size_t k = 0; k < held.size(); ++k) {
    EXPECT_EQ(held[k], &queue.At(static_cast<int32_t>(k * 1000)));
    EXPECT_EQ(held[k]->receiveTick, k * 1000);
  }
}

}  // namespace
}  // namespace vireo
