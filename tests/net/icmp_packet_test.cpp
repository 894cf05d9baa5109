#include "net/icmp_packet.h"

#include <gtest/gtest.h>

#include "net/internet_checksum.h"
#include "tests/net/hex_bytes.h"

namespace vireo {
namespace {

using testing::FromHex;

TEST(InternetChecksum, MatchesKnownValues) {
  struct Case {
    const char* hex;
    uint16_t checksum;
  };
  const Case cases[] = {
      {"", 0xFFFF},
      {"0800000001230007", 0xF6D5},
      {"01", 0xFEFF},                 // odd byte is the high half of a word
      {"ffff", 0x0000},
      {"0001f203f4f5f6f7", 0x220D},   // the worked example of RFC 1071
      {"ffffffffffff01", 0xFEFF},     // carries fold back in
  };
  for (const Case& c : cases) {
    const auto bytes = FromHex(c.hex);
    EXPECT_EQ(InternetChecksum(bytes.data(), bytes.size()), c.checksum)
        << c.hex;
  }
}

TEST(BuildEchoRequest, LaysOutTypeChecksumIdentifierSequenceAndZeroPayload) {
  EXPECT_EQ(BuildEchoRequest(0x0123, 7, 0), FromHex("0800f6d5 01230007"));
  // The odd trailing zero byte is summed too; being zero it changes nothing.
  EXPECT_EQ(BuildEchoRequest(0x0123, 7, 1), FromHex("0800f6d5 01230007 00"));
  EXPECT_EQ(BuildEchoRequest(1310, 0xFFFF, 0), FromHex("0800f2e1 051effff"));

  const auto large = BuildEchoRequest(20, 3, kMaxEchoPayload);
  ASSERT_EQ(large.size(), 8 + kMaxEchoPayload);
  for (std::size_t i = 8; i < large.size(); ++i) ASSERT_EQ(large[i], 0) << i;
}

TEST(BuildMaskRequest, IsTwelveBytesWithZeroMask) {
  EXPECT_EQ(BuildMaskRequest(0x0123, 2), FromHex("1100edda 01230002 00000000"));
}

TEST(BuildEchoRequest, EveryBuiltMessageVerifies) {
  for (uint16_t identifier : {0, 1, 655, 1310}) {
    for (uint16_t sequence : {0, 1, 0x8000, 0xFFFF}) {
      for (std::size_t length = 0; length <= 33; ++length) {
        const auto message = BuildEchoRequest(identifier, sequence, length);
        ASSERT_TRUE(ChecksumVerifies(message.data(), message.size()))
            << identifier << " " << sequence << " " << length;
      }
      const auto mask = BuildMaskRequest(identifier, sequence);
      ASSERT_TRUE(ChecksumVerifies(mask.data(), mask.size()));
    }
  }
}

TEST(IcmpHeaderLength, GivesTheFixedHeaderOfEachType) {
  const std::pair<int, std::size_t> cases[] = {
      {0, 8},  {3, 8},   {5, 8},   {8, 8},   {11, 8},  {12, 8}, {16, 8},
      {13, 20}, {14, 20}, {17, 12}, {18, 12}, {1, 0},   {2, 0},  {6, 0},
      {7, 0},  {19, 0},  {255, 0},
  };
  for (const auto& [type, length] : cases) {
    EXPECT_EQ(IcmpHeaderLength(type), length) << type;
  }
}

}  // namespace
}  // namespace vireo
