#include "net/icmp6_classifier.h"

#include <gtest/gtest.h>

#include "tests/net/hex_bytes.h"

namespace vireo {
namespace {

using testing::FromHex;

TEST(Icmp6AsIcmp, GivesTheIcmpTypeAndCodeEachMessageStandsFor) {
  struct Case {
    uint8_t type, code;
    std::optional<std::pair<int, int>> expected;
  };
  const Case cases[] = {
      {129, 0, std::pair{0, 0}},   {3, 0, std::pair{11, 0}},   {3, 1, std::pair{11, 1}},
      {1, 0, std::pair{3, 0}},     {1, 1, std::pair{3, 13}},   {1, 2, std::pair{3, 0}},
      {1, 3, std::pair{3, 1}},     {1, 4, std::pair{3, 3}},    {1, 5, std::pair{3, 13}},
      {1, 6, std::pair{3, 13}},    {1, 7, std::pair{3, 1}},    {2, 0, std::pair{3, 4}},
      {4, 1, std::pair{12, 0}},    {128, 0, std::nullopt},     {135, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto meaning = Icmp6AsIcmp(c.type, c.code);
    ASSERT_EQ(meaning.has_value(), c.expected.has_value()) << int(c.type) << "/" << int(c.code);
    if (meaning) {
      EXPECT_EQ(std::pair(int(meaning->type), int(meaning->code)), *c.expected)
          << int(c.type) << "/" << int(c.code);
    }
  }
}

// An error quoting: the 40-byte IPv6 header of our probe (next header, hop
// limit at bytes 6 and 7), then its first 8 bytes.
std::string Quote(const char* nextHeaderAndHops, const char* transport) {
  return std::string("60000000 0010 ") + nextHeaderAndHops +
         " 20010db8001800000000000000000002 20010db8001800020000000000000002 " + transport;
}

TEST(ClassifyIcmp6Message, TakesOnlyAnswersToOurProbes) {
  const IpAddress router = *IpAddress::Parse("2001:db8:18::1");
  struct Case {
    const char* what;
    std::string hex;
    ClassifyMode mode;
    std::optional<ProbeReply> expected;
  };
  const Case cases[] = {
      {"our echo reply", "8100 0000 1234 0007 00000000", ClassifyMode::kEcho,
       ProbeReply{router, 0, 0, 61, 7, 0}},
      {"another program's echo reply", "8100 0000 4321 0007", ClassifyMode::kEcho, std::nullopt},
      {"an echo reply in the UDP mode", "8100 0000 1234 0007", ClassifyMode::kUdpError, std::nullopt},
      {"time exceeded quoting our echo", "0300 0000 00000000 " + Quote("3a 01", "8000 0000 1234 0009"),
       ClassifyMode::kEcho, ProbeReply{router, 11, 0, 61, 9, 1}},
      {"no route quoting our echo", "0100 0000 00000000 " + Quote("3a 40", "8000 0000 1234 000a"),
       ClassifyMode::kEcho, ProbeReply{router, 3, 0, 61, 10, 64}},
      {"an error quoting another program's echo", "0300 0000 00000000 " + Quote("3a 01", "8000 0000 9999 0009"),
       ClassifyMode::kEcho, std::nullopt},
      {"an error quoting UDP in the echo mode", "0300 0000 00000000 " + Quote("11 01", "9c41 c843 0010 0000"),
       ClassifyMode::kEcho, std::nullopt},
      {"port unreachable quoting UDP", "0104 0000 00000000 " + Quote("11 3e", "9c41 c843 0010 0000"),
       ClassifyMode::kUdpError, ProbeReply{router, 3, 3, 61, 0x9c41, 0xc843}},
      {"a quote cut short", "0300 0000 00000000 60000000 0010 3a01", ClassifyMode::kEcho, std::nullopt},
      {"a message shorter than its header", "8100 0000 1234", ClassifyMode::kEcho, std::nullopt},
      {"neighbour solicitation", "8700 0000 00000000 20010db8001800000000000000000001",
       ClassifyMode::kEcho, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = FromHex(c.hex);
    const auto reply = ClassifyIcmp6Message(bytes.data(), bytes.size(), router, 61, 0x1234, c.mode);
    ASSERT_EQ(reply.has_value(), c.expected.has_value()) << c.what;
    if (reply) {
      EXPECT_EQ(*reply, *c.expected) << c.what;
      EXPECT_EQ(reply->responder, router) << c.what;
    }
  }
  EXPECT_FALSE(ClassifyIcmp6Message(nullptr, 0, router, 61, 0x1234, ClassifyMode::kEcho));
}

TEST(BuildEcho6Request, CarriesTypeIdentifierSequenceAndZeroPayload) {
  EXPECT_EQ(BuildEcho6Request(0x1234, 0x0102, 4), FromHex("8000 0000 1234 0102 00000000"));
}

}  // namespace
}  // namespace vireo
