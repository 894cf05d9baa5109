#include "tools/ping_row_format.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace vireo {
namespace {

uint32_t Ip(const char* dotted) { return inet_addr(dotted); }

TimedReply Answer(int32_t type, uint8_t code, const char* from, uint16_t sequence,
                  uint8_t ttl, uint32_t receiveTick) {
  TimedReply entry;
  entry.receiveTick = receiveTick;
  entry.reply.responder = Ip(from);
  entry.reply.type = type;
  entry.reply.code = code;
  entry.reply.ttl = ttl;
  entry.reply.sequence = sequence;
  return entry;
}

TimedReply Timeout(uint16_t sequence) {
  TimedReply entry;
  entry.receiveTick = 99999;
  entry.reply.type = kTimeoutEntry;
  entry.reply.sequence = sequence;
  return entry;
}

TimedReply OnLinkOnly(const char* host, uint16_t sequence) {
  TimedReply entry = Answer(kLinkAnswerEntry, 0, host, sequence, 0, 99999);
  return entry;
}

TEST(PingRowFormat, EachKindOfEntryGivesItsRow) {
  const ProbeSlot slot{Ip("198.18.2.2"), 1000};
  const PingDisplay all{};
  struct Case {
    const char* what;
    TimedReply entry;
    PingRow row;
  };
  const Case cases[] = {
      {"echo reply from the probed host", Answer(0, 0, "198.18.2.2", 0, 62, 1021),
       {2, "    1", "198. 18.  2.  2", true, "   21ms", " 62", "ＯＫ"}},
      {"echo reply from elsewhere", Answer(0, 0, "198.18.9.9", 41, 64, 1000),
       {1, "   42", "198. 18.  9.  9", true, "    0ms", " 64", "別アドレスから応答"}},
      {"time exceeded", Answer(11, 0, "198.18.0.1", 9, 255, 1003),
       {1, "   10", "198. 18.  0.  1", true, "    3ms", "255", "転送時間超過"}},
      {"host unreachable", Answer(3, 1, "10.0.0.1", 65534, 7, 1100),
       {1, "65535", " 10.  0.  0.  1", true, "  100ms", "  7", "ホスト到着不可"}},
      {"parameter problem", Answer(12, 0, "10.0.0.1", 0, 7, 1000),
       {1, "    1", " 10.  0.  0.  1", true, "    0ms", "  7", "ＩＰヘッダに問題"}},
      {"timeout", Timeout(4), {0, "    5", "", false, "", "", "タイムアウト"}},
      {"present on the link, no echo reply", OnLinkOnly("198.18.2.2", 4),
       {11, "    5", "198. 18.  2.  2", true, "", "", "リンク上に存在 ( エコー応答なし )"}},
  };
  for (const Case& c : cases) {
    const std::optional<PingRow> row = FormatPingRow(c.entry, slot, all);
    ASSERT_TRUE(row.has_value()) << c.what;
    EXPECT_EQ(row->state, c.row.state) << c.what;
    EXPECT_EQ(row->number, c.row.number) << c.what;
    EXPECT_EQ(row->address, c.row.address) << c.what;
    EXPECT_EQ(row->wantsName, c.row.wantsName) << c.what;
    // The exports' microseconds are the time the row shows.
    EXPECT_EQ(row->rttMicroseconds, c.row.time.empty() ? kNoRoundTrip
                                                       : 1000 * std::stoll(c.row.time))
        << c.what;
    EXPECT_EQ(row->time, c.row.time) << c.what;
    EXPECT_EQ(row->ttl, c.row.ttl) << c.what;
    EXPECT_EQ(row->status, c.row.status) << c.what;
  }
}

TEST(PingRowFormat, DisplayFlagsHideRowsButNeverAnOkRow) {
  const ProbeSlot slot{Ip("198.18.4.10"), 0};
  const TimedReply ok = Answer(0, 0, "198.18.4.10", 0, 64, 5);
  const TimedReply other = Answer(0, 0, "198.18.4.11", 0, 64, 5);
  const TimedReply error = Answer(3, 1, "198.18.4.1", 0, 64, 5);
  const TimedReply silent = Timeout(0);

  PingDisplay quiet;
  quiet.showErrors = false;
  quiet.showTimeouts = false;
  quiet.showNames = false;
  EXPECT_TRUE(FormatPingRow(ok, slot, quiet).has_value());
  EXPECT_FALSE(FormatPingRow(ok, slot, quiet)->wantsName);
  EXPECT_FALSE(FormatPingRow(other, slot, quiet).has_value());
  EXPECT_FALSE(FormatPingRow(error, slot, quiet).has_value());
  EXPECT_FALSE(FormatPingRow(silent, slot, quiet).has_value());
  // A host present on the link is shown like an answered one.
  ASSERT_TRUE(FormatPingRow(OnLinkOnly("198.18.4.10", 0), slot, quiet).has_value());
  EXPECT_EQ(FormatPingRow(OnLinkOnly("198.18.4.10", 0), slot, quiet)->state, kRowLinkOnly);
}

TEST(PingRowFormat, ErrorTypeWithoutTextStillShowsAnEmptyStatus) {
  const ProbeSlot slot{Ip("198.18.2.2"), 0};
  const auto row = FormatPingRow(Answer(3, 16, "198.18.0.1", 0, 64, 1), slot, PingDisplay{});
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->state, 1);
  EXPECT_EQ(row->status, "");
}

TEST(PingRowFormat, TimeIsTheTickDifferenceAcrossTheCounterWrap) {
  const ProbeSlot slot{Ip("198.18.2.2"), 0xFFFFFFF0u};
  const auto row = FormatPingRow(Answer(0, 0, "198.18.2.2", 0, 64, 0x10), slot, PingDisplay{});
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->time, "   32ms");
}

TEST(PingRowFormat, AMeasuredRoundTripGivesTheTimeAndTheExportsMicroseconds) {
  const ProbeSlot slot{Ip("198.18.2.2"), 1000};
  TimedReply entry = Answer(0, 0, "198.18.2.2", 0, 64, 1025);
  entry.reply.rttUs = 20345;
  const auto row = FormatPingRow(entry, slot, PingDisplay{});
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->time, "   20ms");
  EXPECT_EQ(row->rttMicroseconds, 20345);
}

}  // namespace
}  // namespace vireo
