#include "net/probe_protocol.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>
#include <vector>

namespace vireo::probe_protocol {
namespace {

IpAddress At(const char* text) { return *IpAddress::Parse(text); }

Request Echo(const char* target, uint8_t ttl = 64, uint32_t payload = 56) {
  Request request;
  request.kind = RequestKind::kEcho;
  request.requestId = 7;
  request.ttl = ttl;
  request.sequence = 300;
  request.payloadLength = payload;
  request.address = At(target);
  return request;
}

Request Mask(const char* target) {
  Request request;
  request.kind = RequestKind::kMask;
  request.sequence = 2;
  request.address = At(target);
  return request;
}

Request Open(const char* local) {
  Request request;
  request.kind = RequestKind::kOpen;
  request.address = At(local);
  return request;
}

// A request as encoded, then one byte changed.
std::vector<uint8_t> Patched(const Request& request, std::size_t at, uint8_t value) {
  const RequestBytes bytes = EncodeRequest(request);
  std::vector<uint8_t> patched(bytes.begin(), bytes.end());
  patched[at] = value;
  return patched;
}

std::vector<uint8_t> Bytes(const Request& request) {
  const RequestBytes bytes = EncodeRequest(request);
  return {bytes.begin(), bytes.end()};
}

TEST(ProbeProtocol, RefusesAllButProbingAUnicastTargetOrTheAllNodesGroup) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Refusal refusal;
  };
  std::vector<uint8_t> longer = Bytes(Echo("192.0.2.1"));
  longer.push_back(0);
  std::vector<uint8_t> shorter = Bytes(Echo("192.0.2.1"));
  shorter.pop_back();
  Request openScoped = Open("fe80::1%1");
  const Case cases[] = {
      {"echo to a unicast address", Bytes(Echo("192.0.2.1")), Refusal::kAccepted},
      {"echo to loopback", Bytes(Echo("127.0.0.1", 1, 0)), Refusal::kAccepted},
      {"echo of the largest payload", Bytes(Echo("192.0.2.1", 255, kMaxPayload)), Refusal::kAccepted},
      {"echo to an IPv6 unicast address", Bytes(Echo("2001:db8::1")), Refusal::kAccepted},
      {"echo to a link-local address", Bytes(Echo("fe80::1%1")), Refusal::kAccepted},
      {"echo to the link's all-nodes group", Bytes(Echo("ff02::1%1")), Refusal::kAccepted},
      {"mask request to a unicast address", Bytes(Mask("192.0.2.1")), Refusal::kAccepted},
      {"open on any address", Bytes(Open("0.0.0.0")), Refusal::kAccepted},
      {"open on any IPv6 address", Bytes(Open("::")), Refusal::kAccepted},
      {"open on a link-local address", Bytes(openScoped), Refusal::kAccepted},

      {"empty", {}, Refusal::kSize},
      {"one byte short", shorter, Refusal::kSize},
      {"one byte over", longer, Refusal::kSize},
      {"another version", Patched(Echo("192.0.2.1"), 0, 2), Refusal::kVersion},
      {"kind 0", Patched(Echo("192.0.2.1"), 1, 0), Refusal::kKind},
      {"kind 4", Patched(Echo("192.0.2.1"), 1, 4), Refusal::kKind},
      {"a packet socket", Patched(Open("0.0.0.0"), 2, AF_PACKET), Refusal::kFamily},
      {"a TCP raw socket", Patched(Open("0.0.0.0"), 3, IPPROTO_TCP), Refusal::kProtocol},
      {"a UDP raw socket", Patched(Open("0.0.0.0"), 3, IPPROTO_UDP), Refusal::kProtocol},
      {"a raw IP socket", Patched(Open("0.0.0.0"), 3, IPPROTO_RAW), Refusal::kProtocol},
      {"ICMPv6 on IPv4", Patched(Echo("192.0.2.1"), 3, IPPROTO_ICMPV6), Refusal::kProtocol},
      {"reserved byte 9", Patched(Echo("192.0.2.1"), 9, 1), Refusal::kReserved},
      {"reserved byte 39", Patched(Echo("192.0.2.1"), 39, 1), Refusal::kReserved},
      {"bytes past an IPv4 address", Patched(Echo("192.0.2.1"), 25, 1), Refusal::kReserved},
      {"a scope on IPv4", Patched(Echo("192.0.2.1"), 32, 1), Refusal::kScope},
      {"echo with TTL 0", Bytes(Echo("192.0.2.1", 0)), Refusal::kTtl},
      {"oversized payload", Bytes(Echo("192.0.2.1", 64, kMaxPayload + 1)), Refusal::kPayload},
      {"huge payload", Bytes(Echo("192.0.2.1", 64, 0xFFFFFFFF)), Refusal::kPayload},
      {"limited broadcast", Bytes(Echo("255.255.255.255")), Refusal::kTarget},
      {"mask request to the limited broadcast", Bytes(Mask("255.255.255.255")), Refusal::kTarget},
      {"IPv4 multicast", Bytes(Echo("224.0.0.1")), Refusal::kTarget},
      {"IPv4 class E", Bytes(Echo("240.0.0.1")), Refusal::kTarget},
      {"this network", Bytes(Echo("0.0.0.0")), Refusal::kTarget},
      {"the link's all-routers group", Bytes(Echo("ff02::2%1")), Refusal::kTarget},
      {"a site's all-nodes group", Bytes(Echo("ff05::1")), Refusal::kTarget},
      {"a solicited-node group", Bytes(Echo("ff02::1:ff00:1%1")), Refusal::kTarget},
      {"the unspecified IPv6 address", Bytes(Echo("::")), Refusal::kTarget},
      {"a mapped IPv4 address", Bytes(Echo("::ffff:192.0.2.1")), Refusal::kTarget},
      {"mask request in IPv6", Bytes(Mask("2001:db8::1")), Refusal::kMaskFamily},
      {"mask request with a TTL", Patched(Mask("192.0.2.1"), 8, 64), Refusal::kTtl},
      {"open with a TTL", Patched(Open("0.0.0.0"), 8, 64), Refusal::kTtl},
      {"open with a payload", Patched(Open("0.0.0.0"), 12, 1), Refusal::kPayload},
      {"open on a multicast group", Bytes(Open("ff02::1%1")), Refusal::kLocal},
      {"open on the limited broadcast", Bytes(Open("255.255.255.255")), Refusal::kLocal},
  };
  for (const Case& c : cases) {
    Request decoded;
    EXPECT_EQ(DecodeRequest(c.bytes.data(), c.bytes.size(), decoded), c.refusal)
        << c.what << ": " << RefusalName(DecodeRequest(c.bytes.data(), c.bytes.size(), decoded));
  }
}

TEST(ProbeProtocol, RequestsAndMessagesReadBackAsWritten) {
  for (const Request& sent : {Echo("198.18.0.2", 3, 100), Echo("fe80::1%2"), Mask("10.0.0.1"),
                              Open("2001:db8::1")}) {
    const RequestBytes bytes = EncodeRequest(sent);
    Request read;
    ASSERT_EQ(DecodeRequest(bytes.data(), bytes.size(), read), Refusal::kAccepted);
    EXPECT_EQ(read.kind, sent.kind);
    EXPECT_EQ(read.requestId, sent.requestId);
    EXPECT_EQ(read.ttl, sent.ttl);
    EXPECT_EQ(read.sequence, sent.sequence);
    EXPECT_EQ(read.payloadLength, sent.payloadLength);
    EXPECT_EQ(read.address, sent.address);
  }

  Answer answer;
  answer.mode = ClassifyMode::kMask;
  answer.reply = ProbeReply{At("fe80::9%3"), 11, 1, 63, 0xBEEF, 0xFFFFFF00, 1234567890123, 20100};
  const auto answerBytes = EncodeAnswer(answer);
  const auto readAnswer = DecodeHelperMessage(answerBytes.data(), answerBytes.size());
  ASSERT_TRUE(readAnswer);
  EXPECT_EQ(readAnswer->kind, ReplyKind::kAnswer);
  EXPECT_EQ(readAnswer->answer.mode, ClassifyMode::kMask);
  EXPECT_EQ(readAnswer->answer.reply, answer.reply);
  EXPECT_EQ(readAnswer->answer.reply.arrivalNs, 1234567890123);
  EXPECT_EQ(readAnswer->answer.reply.rttUs, 20100);

  const auto doneBytes = EncodeDone({42, 10013, Refusal::kTarget});
  const auto readDone = DecodeHelperMessage(doneBytes.data(), doneBytes.size());
  ASSERT_TRUE(readDone);
  EXPECT_EQ(readDone->kind, ReplyKind::kDone);
  EXPECT_EQ(readDone->done.requestId, 42u);
  EXPECT_EQ(readDone->done.code, 10013);
  EXPECT_EQ(readDone->done.refusal, Refusal::kTarget);

  // What does not fit the layout is no message.
  std::vector<uint8_t> bad(answerBytes.begin(), answerBytes.end());
  bad[3] = AF_PACKET;
  EXPECT_FALSE(DecodeHelperMessage(bad.data(), bad.size()));
  EXPECT_FALSE(DecodeHelperMessage(answerBytes.data(), answerBytes.size() - 1));
  EXPECT_FALSE(DecodeHelperMessage(doneBytes.data(), doneBytes.size() + 1));
}

}  // namespace
}  // namespace vireo::probe_protocol
