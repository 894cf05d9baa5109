#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

#include "text/cp932.h"
#include "tools/trace_row_format.h"
#include "tools/trace_rules.h"

namespace vireo {
namespace {

const uint32_t kTarget = inet_addr("198.18.2.2");
const uint32_t kRouter = inet_addr("198.18.0.1");
constexpr uint16_t kLocalPort = 40001;

ProbeReply Reply(int type, int code, uint32_t from, uint16_t sequence, uint32_t extra = 0) {
  ProbeReply reply;
  reply.type = type;
  reply.code = static_cast<uint8_t>(code);
  reply.responder = from;
  reply.sequence = sequence;
  reply.extra = extra;
  return reply;
}

TEST(TraceRules, EachAttemptHasItsOwnSequenceOrPort) {
  EXPECT_EQ(UdpProbePort(0), 51267);
  EXPECT_EQ(UdpProbePort(5), 51272);
  EXPECT_TRUE(IsIcmpAttempt(0, 0));
  EXPECT_FALSE(IsIcmpAttempt(0, 1));
  EXPECT_FALSE(IsIcmpAttempt(1, 0));
  EXPECT_TRUE(IsIcmpAttempt(1, 1));
}

TEST(TraceRules, EchoAnswers) {
  struct Case {
    const char* what;
    ProbeReply reply;
    AnswerVerdict verdict;
  };
  const Case cases[] = {
      {"echo reply of the target", Reply(0, 0, kTarget, 7), AnswerVerdict::kArrived},
      {"echo reply from another host", Reply(0, 0, kRouter, 7), AnswerVerdict::kIgnore},
      {"echo reply to an earlier attempt", Reply(0, 0, kTarget, 6), AnswerVerdict::kIgnore},
      {"time exceeded", Reply(11, 0, kRouter, 7), AnswerVerdict::kRouter},
      {"time exceeded for an earlier attempt", Reply(11, 0, kRouter, 5), AnswerVerdict::kIgnore},
      {"host unreachable", Reply(3, 1, kRouter, 7), AnswerVerdict::kEndByError},
      {"port unreachable from the target", Reply(3, 3, kTarget, 7), AnswerVerdict::kEndByError},
      {"parameter problem", Reply(12, 0, kRouter, 7), AnswerVerdict::kEndByError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeEchoAnswer(c.reply, 7, kTarget), c.verdict) << c.what;
  }
  // The sequence is the low 16 bits of the probe index.
  EXPECT_EQ(JudgeEchoAnswer(Reply(0, 0, kTarget, 1), 65537, kTarget), AnswerVerdict::kArrived);
}

TEST(TraceRules, UdpAnswers) {
  const uint16_t port = UdpProbePort(4);
  struct Case {
    const char* what;
    ProbeReply reply;
    AnswerVerdict verdict;
  };
  const Case cases[] = {
      {"port unreachable from the target", Reply(3, 3, kTarget, kLocalPort, port),
       AnswerVerdict::kArrived},
      {"port unreachable from a router", Reply(3, 3, kRouter, kLocalPort, port),
       AnswerVerdict::kIgnore},
      {"quoting another local port", Reply(3, 3, kTarget, kLocalPort + 1, port),
       AnswerVerdict::kIgnore},
      {"quoting an earlier attempt's port", Reply(11, 0, kRouter, kLocalPort, port - 1),
       AnswerVerdict::kIgnore},
      {"time exceeded", Reply(11, 0, kRouter, kLocalPort, port), AnswerVerdict::kRouter},
      {"host unreachable", Reply(3, 1, kRouter, kLocalPort, port), AnswerVerdict::kEndByError},
      {"admin prohibited from the target", Reply(3, 13, kTarget, kLocalPort, port),
       AnswerVerdict::kEndByError},
      {"parameter problem", Reply(12, 0, kRouter, kLocalPort, port), AnswerVerdict::kEndByError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeUdpAnswer(c.reply, kLocalPort, 4, kTarget), c.verdict) << c.what;
  }
}

HopRecord Record(int32_t type, int code, int32_t protocol, int32_t hop = 3) {
  return HopRecord{type, static_cast<uint8_t>(code), inet_addr("192.168.1.5"), hop,
                   0xFFFFFFF0u, 0x00000010u, protocol};  // 32 ms across the wrap
}

TEST(TraceRowFormat, RowsOfEachKindOfHop) {
  struct Case {
    HopRecord record;
    int32_t state;
    const char* status;
  };
  const Case cases[] = {
      {Record(0, 0, kProtocolIcmp), kRowArrived, "到着 ( ICMP )"},
      {Record(0, 3, kProtocolUdp), kRowArrived, "到着 ( UDP )"},
      {Record(11, 0, kProtocolIcmp), kRowRouter, " ( ICMP )"},
      {Record(11, 0, kProtocolUdp), kRowRouter, " ( UDP )"},
      {Record(3, 1, kProtocolIcmp), kRowTraceError, "ホスト到着不可 ( ICMP )"},
      {Record(3, 13, kProtocolUdp), kRowTraceError, "フィルタリングによる禁止 ( UDP )"},
      {Record(12, 0, kProtocolIcmp), kRowTraceError, "ＩＰヘッダに問題 ( ICMP )"},
  };
  for (const Case& c : cases) {
    const TraceRow row = FormatTraceRow(c.record, "gw.example");
    EXPECT_EQ(row.state, c.state) << c.status;
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.number, "    3");
    EXPECT_EQ(row.address, "192.168.  1.  5");
    EXPECT_EQ(row.name, "gw.example");
    EXPECT_EQ(row.time, "   32ms");
    EXPECT_EQ(row.rttMicroseconds, 32000);
  }
}

TEST(TraceRowFormat, TimeoutRowHasUnknownAddressAndNoTime) {
  const HopRecord record{kHopTimedOut, 0, 0, 12, 100, 2100, 0};
  const TraceRow row = FormatTraceRow(record, "");
  EXPECT_EQ(row.state, kRowHopTimeout);
  EXPECT_EQ(row.number, "   12");
  EXPECT_EQ(row.address, "＜不明＞");
  EXPECT_EQ(row.name, "");
  EXPECT_EQ(row.time, "");
  EXPECT_EQ(row.rttMicroseconds, kNoRoundTrip);
  EXPECT_EQ(row.status, "タイムアウト");
}

TEST(TraceRowFormat, OnlyTheTosStatusesOutgrowTheStatusColumn) {
  // The status column keeps 35 bytes of code page 932.
  const std::string icmp = Utf8ToCp932(FormatTraceRow(Record(3, 11, kProtocolIcmp), "").status);
  const std::string udp = Utf8ToCp932(FormatTraceRow(Record(3, 11, kProtocolUdp), "").status);
  EXPECT_EQ(icmp.size(), 37u);
  EXPECT_EQ(udp.size(), 36u);
  for (int code = 0; code <= 15; ++code) {
    if (code == 11) continue;
    for (int32_t protocol : {kProtocolIcmp, kProtocolUdp}) {
      EXPECT_LE(Utf8ToCp932(FormatTraceRow(Record(3, code, protocol), "").status).size(), 35u)
          << code;
    }
  }
}

}  // namespace
}  // namespace vireo
