#include "net/datagram_classifier.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "net/internet_checksum.h"
#include "tests/net/hex_bytes.h"

namespace vireo {
namespace {

using testing::Address;
using testing::FromHex;

constexpr uint16_t kOwnIdentifier = 0x0123;

// Datagrams as a raw ICMP socket delivers them, IPv4 header included. The
// probing host is 198.18.0.1, the target 198.18.0.2, a router 198.18.1.1.
const char* const kEchoReply =  // id 0x0123 seq 7, 4 payload bytes, TTL 63
    "45000020123400003f01dd81c6120002c6120001"
    "0000fed5012300070000 0000";
const char* const kEchoReplyForeign =  // same from identifier 0x0124
    "45000020123400003f01dd81c6120002c6120001"
    "0000fed4012400070000 0000";
const char* const kEchoReplyWithOptions =  // IHL 6, seq 8, TTL 62
    "46000020123400003e01db80c6120002c612000101010100"
    "0000fed401230008";
const char* const kOwnEchoRequest =  // our own request seen on loopback
    "450000201234000040012395c61200017f000001"
    "0800f6d5012300070000 0000";
const char* const kTimeExceededEcho =  // quotes echo id 0x0123 seq 9, TTL 1
    "4500003812340000ff011c6ac6120101c6120001"
    "0b00f4ff00000000"
    "4500001c1234000001011b86c6120001c6120002"
    "0800f6d301230009";
const char* const kPortUnreachableUdp =  // quotes UDP 40000 -> 33434, TTL 3
    "45000038123400004001dc69c6120002c6120001"
    "0303de1100000000"
    "45000024123400000311196ec6120001c6120002"
    "9c40829a00100000";
const char* const kTimeExceededUdp =  // quotes UDP 40000 -> 33434, TTL 1
    "4500003812340000fe011d6ac6120101c6120001"
    "0b00d61400000000"
    "450000241234000001111b6ec6120001c6120002"
    "9c40829a00100000";
const char* const kParameterProblemEcho =  // 12/1 quoting seq 513, TTL 5
    "4500003812340000fe011d6ac6120101c6120001"
    "0c01dffe14000000"
    "4500001c1234000005011786c6120001c6120002"
    "0800f4db01230201";
const char* const kMaskReply =  // id 0x0123 seq 2, mask 255.255.255.0
    "4500002012340000ff011c82c6120101c6120001"
    "1200edd901230002ffffff00";
const char* const kMaskReplyForeign =  // the same from identifier 0x0124
    "4500002012340000ff011c82c6120101c6120001"
    "1200edd801240002ffffff00";
const char* const kMaskReplyShort =  // the same without its mask field
    "4500001c12340000ff011c86c6120101c6120001"
    "1200ecda01230002";
const char* const kRedirectEcho =  // type 5 quoting our echo request
    "4500003812340000ff011c6ac6120101c6120001"
    "050134e3c6120009"
    "4500001c1234000001011b86c6120001c6120002"
    "0800f6d301230009";
const char* const kSourceQuenchEcho =  // type 4 quoting our echo request
    "4500003812340000ff011c6ac6120101c6120001"
    "0400fbff00000000"
    "4500001c1234000001011b86c6120001c6120002"
    "0800f6d301230009";
const char* const kUdpDatagram =  // protocol 17, not ICMP
    "4500001c123400004011dc75c6120002c6120001"
    "00359c4000080000";

const uint32_t kTarget = Address(198, 18, 0, 2);
const uint32_t kRouter = Address(198, 18, 1, 1);

std::optional<ProbeReply> Classify(const std::vector<uint8_t>& datagram,
                                   ClassifyMode mode,
                                   uint32_t source = kTarget) {
  return ClassifyDatagram(datagram.data(), datagram.size(), source,
                          kOwnIdentifier, mode);
}

ProbeReply Reply(uint32_t responder, int32_t type, uint8_t code, uint8_t ttl,
                 uint16_t sequence, uint32_t extra) {
  return ProbeReply{responder, type, code, ttl, sequence, extra};
}

// Makes the length field and both checksums fit the bytes again, so that a
// test reaches the rule it means to test.
void Refresh(std::vector<uint8_t>& datagram) {
  datagram[2] = static_cast<uint8_t>(datagram.size() >> 8);
  datagram[3] = static_cast<uint8_t>(datagram.size());
  const std::size_t headerLength = (datagram[0] & 0x0F) * 4u;
  if (headerLength < 20 || headerLength > datagram.size()) return;
  datagram[10] = datagram[11] = 0;
  const uint16_t ipSum = InternetChecksum(datagram.data(), headerLength);
  datagram[10] = static_cast<uint8_t>(ipSum >> 8);
  datagram[11] = static_cast<uint8_t>(ipSum);
  if (datagram.size() < headerLength + 4) return;
  uint8_t* icmp = datagram.data() + headerLength;
  icmp[2] = icmp[3] = 0;
  const uint16_t icmpSum =
      InternetChecksum(icmp, datagram.size() - headerLength);
  icmp[2] = static_cast<uint8_t>(icmpSum >> 8);
  icmp[3] = static_cast<uint8_t>(icmpSum);
}

struct ModeCase {
  const char* name;
  const char* hex;
  ClassifyMode mode;
  std::optional<ProbeReply> expected;
};

TEST(ClassifyDatagram, AcceptsOnlyWhatTheModeAsksFor) {
  const uint32_t mask = Address(255, 255, 255, 0);
  const ModeCase cases[] = {
      {"echo reply", kEchoReply, ClassifyMode::kEcho,
       Reply(kTarget, 0, 0, 63, 7, 0)},
      {"echo reply in mask mode", kEchoReply, ClassifyMode::kMask, {}},
      {"echo reply in UDP mode", kEchoReply, ClassifyMode::kUdpError, {}},
      {"foreign identifier", kEchoReplyForeign, ClassifyMode::kEcho, {}},
      {"IP options", kEchoReplyWithOptions, ClassifyMode::kEcho,
       Reply(kTarget, 0, 0, 62, 8, 0)},
      {"own echo request", kOwnEchoRequest, ClassifyMode::kEcho, {}},
      {"time exceeded about echo", kTimeExceededEcho, ClassifyMode::kEcho,
       Reply(kTarget, 11, 0, 255, 9, 1)},
      {"time exceeded about echo in UDP mode", kTimeExceededEcho,
       ClassifyMode::kUdpError, {}},
      {"time exceeded about UDP in echo mode", kTimeExceededUdp,
       ClassifyMode::kEcho, {}},
      {"time exceeded about UDP", kTimeExceededUdp, ClassifyMode::kUdpError,
       Reply(kTarget, 11, 0, 254, 40000, 33434)},
      {"time exceeded about UDP in mask mode", kTimeExceededUdp,
       ClassifyMode::kMask, {}},
      {"port unreachable about UDP", kPortUnreachableUdp,
       ClassifyMode::kUdpError, Reply(kTarget, 3, 3, 64, 40000, 33434)},
      {"port unreachable about UDP in echo mode", kPortUnreachableUdp,
       ClassifyMode::kEcho, {}},
      {"parameter problem about echo", kParameterProblemEcho,
       ClassifyMode::kEcho, Reply(kTarget, 12, 1, 254, 513, 5)},
      {"mask reply", kMaskReply, ClassifyMode::kMask,
       Reply(kTarget, 18, 0, 255, 2, mask)},
      {"mask reply in echo mode", kMaskReply, ClassifyMode::kEcho, {}},
      {"mask reply in UDP mode", kMaskReply, ClassifyMode::kUdpError, {}},
      {"mask reply, foreign identifier", kMaskReplyForeign, ClassifyMode::kMask,
       {}},
      {"mask reply without mask", kMaskReplyShort, ClassifyMode::kMask, {}},
      {"redirect, echo mode", kRedirectEcho, ClassifyMode::kEcho, {}},
      {"redirect, mask mode", kRedirectEcho, ClassifyMode::kMask, {}},
      {"redirect, UDP mode", kRedirectEcho, ClassifyMode::kUdpError, {}},
      {"source quench, echo mode", kSourceQuenchEcho, ClassifyMode::kEcho, {}},
      {"source quench, mask mode", kSourceQuenchEcho, ClassifyMode::kMask, {}},
      {"source quench, UDP mode", kSourceQuenchEcho, ClassifyMode::kUdpError,
       {}},
      {"UDP datagram, echo mode", kUdpDatagram, ClassifyMode::kEcho, {}},
      {"UDP datagram, UDP mode", kUdpDatagram, ClassifyMode::kUdpError, {}},
  };
  for (const ModeCase& c : cases) {
    EXPECT_EQ(Classify(FromHex(c.hex), c.mode), c.expected) << c.name;
  }
}

TEST(ClassifyDatagram, ResponderIsTheSourceTheSocketReported) {
  const auto reply =
      Classify(FromHex(kEchoReply), ClassifyMode::kEcho, kRouter);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->responder, kRouter);
}

TEST(ClassifyDatagram, DiscardsDeliveriesThatDoNotMatchTheTotalLength) {
  auto padded = FromHex(kEchoReply);
  padded.push_back(0);
  EXPECT_FALSE(Classify(padded, ClassifyMode::kEcho));
  auto cut = FromHex(kEchoReply);
  cut.pop_back();
  EXPECT_FALSE(Classify(cut, ClassifyMode::kEcho));
}

TEST(ClassifyDatagram, DiscardsWrongChecksums) {
  struct Damage {
    const char* name;
    std::size_t offset;
  };
  const Damage damages[] = {
      {"IP checksum field", 10},
      {"TTL under the IP checksum", 8},
      {"ICMP checksum field", 22},
      {"echo payload under the ICMP checksum", 29},
  };
  for (const Damage& d : damages) {
    auto datagram = FromHex(kEchoReply);
    datagram[d.offset] ^= 0x01;
    EXPECT_FALSE(Classify(datagram, ClassifyMode::kEcho)) << d.name;
  }
}

TEST(ClassifyDatagram, ErrorsMustQuoteOurOwnEchoRequest) {
  struct Change {
    const char* name;
    std::size_t offset;
    uint8_t value;
  };
  // Offsets into kTimeExceededEcho: quoted IP header at 28, quoted ICMP at 48.
  const Change changes[] = {
      {"quoted protocol UDP", 28 + 9, 17},
      {"quoted echo reply", 48, 0},
      {"quoted foreign identifier", 48 + 5, 0x24},
      {"quoted IP header shorter than 20 bytes", 28, 0x44},
      {"quoted IP header longer than the quote", 28, 0x4F},
  };
  for (const Change& c : changes) {
    auto datagram = FromHex(kTimeExceededEcho);
    datagram[c.offset] = c.value;
    Refresh(datagram);
    EXPECT_FALSE(Classify(datagram, ClassifyMode::kEcho)) << c.name;
  }
  // The same refresh without a change still classifies.
  auto unchanged = FromHex(kTimeExceededEcho);
  Refresh(unchanged);
  EXPECT_TRUE(Classify(unchanged, ClassifyMode::kEcho));
}

TEST(ClassifyDatagram, DiscardsOuterHeadersShorterThanTwentyBytes) {
  for (uint8_t ihl = 0; ihl < 5; ++ihl) {
    auto datagram = FromHex(kEchoReply);
    datagram[0] = static_cast<uint8_t>(0x40 | ihl);
    Refresh(datagram);
    EXPECT_FALSE(Classify(datagram, ClassifyMode::kEcho)) << int{ihl};
  }
}

TEST(ClassifyDatagram, OnlyUnreachableTimeExceededAndParameterProblemCarryAQuote) {
  // Time exceeded turned into each other type: only 3, 11 and 12 are errors.
  for (int type = 0; type <= 255; ++type) {
    auto datagram = FromHex(kTimeExceededEcho);
    datagram[20] = static_cast<uint8_t>(type);
    Refresh(datagram);
    const bool accepted = Classify(datagram, ClassifyMode::kEcho).has_value();
    EXPECT_EQ(accepted, type == 3 || type == 11 || type == 12) << type;
  }
}

// Every shorter delivery of an accepted datagram is discarded, and so is
// every shorter datagram whose length field and checksums were made to fit,
// unless it still holds every byte the rule reads. The buffers are exactly
// as long as the cut, so a sanitized build catches any read beyond it.
TEST(ClassifyDatagram, NeverReadsBeyondTheReceivedLength) {
  struct CutCase {
    const char* name;
    const char* hex;
    ClassifyMode mode;
    std::size_t shortestAccepted;
  };
  const CutCase cases[] = {
      {"echo reply", kEchoReply, ClassifyMode::kEcho, 20 + 8},
      {"options", kEchoReplyWithOptions, ClassifyMode::kEcho, 24 + 8},
      {"time exceeded", kTimeExceededEcho, ClassifyMode::kEcho, 20 + 8 + 28},
      {"parameter problem", kParameterProblemEcho, ClassifyMode::kEcho,
       20 + 8 + 28},
      {"port unreachable", kPortUnreachableUdp, ClassifyMode::kUdpError,
       20 + 8 + 24},
      {"mask reply", kMaskReply, ClassifyMode::kMask, 20 + 12},
  };
  for (const CutCase& c : cases) {
    const auto whole = FromHex(c.hex);
    const auto expected = Classify(whole, c.mode);
    ASSERT_TRUE(expected) << c.name;
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      const std::vector<uint8_t> delivered(whole.begin(), whole.begin() + cut);
      EXPECT_FALSE(Classify(delivered, c.mode)) << c.name << " cut " << cut;
      if (cut < 20) continue;
      auto reframed = delivered;
      Refresh(reframed);
      const auto reply = Classify(reframed, c.mode);
      if (cut >= c.shortestAccepted) {
        EXPECT_EQ(reply, expected) << c.name << " reframed " << cut;
      } else {
        EXPECT_FALSE(reply) << c.name << " reframed " << cut;
      }
    }
  }
}

// A bounded fuzz run: random damage to every sample datagram, half of them
// reframed so that the damage gets past the checksums to the mode's rule.
// The buffers are exact copies, so the sanitizers catch any read beyond.
TEST(ClassifyDatagram, RandomDamageIsDiscardedOrYieldsATypeTheModeAccepts) {
  const char* const samples[] = {
      kEchoReply,       kEchoReplyWithOptions, kOwnEchoRequest,
      kTimeExceededEcho, kTimeExceededUdp,     kPortUnreachableUdp,
      kParameterProblemEcho, kMaskReply,       kRedirectEcho,
      kSourceQuenchEcho, kUdpDatagram,
  };
  std::mt19937 random(20240229);
  int accepted = 0;
  for (const char* sample : samples) {
    const auto original = FromHex(sample);
    for (int round = 0; round < 20000; ++round) {
      auto datagram = original;
      const int damages = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < damages; ++i) {
        switch (random() % 3) {
          case 0:  // overwrite a byte
            if (!datagram.empty()) {
              datagram[random() % datagram.size()] = static_cast<uint8_t>(random());
            }
            break;
          case 1:  // cut
            datagram.resize(random() % (datagram.size() + 1));
            break;
          default:  // grow
            datagram.resize(datagram.size() + 1 + random() % 16,
                            static_cast<uint8_t>(random()));
        }
      }
      if (random() % 2 == 0 && datagram.size() >= 20) Refresh(datagram);
      for (const ClassifyMode mode :
           {ClassifyMode::kEcho, ClassifyMode::kMask, ClassifyMode::kUdpError}) {
        const std::vector<uint8_t> exact(datagram);
        const auto reply = Classify(exact, mode, kRouter);
        if (!reply) continue;
        ++accepted;
        EXPECT_EQ(reply->responder, kRouter);
        const int type = reply->type;
        switch (mode) {
          case ClassifyMode::kEcho:
            EXPECT_TRUE(type == 0 || type == 3 || type == 11 || type == 12) << type;
            break;
          case ClassifyMode::kMask:
            EXPECT_EQ(type, 18);
            break;
          case ClassifyMode::kUdpError:
            EXPECT_TRUE(type == 3 || type == 11 || type == 12) << type;
            break;
        }
      }
    }
  }
  EXPECT_GT(accepted, 0) << "the damage never left a datagram acceptable";
}

TEST(ClassifyDatagram, ToleratesNullAndEmptyInput) {
  EXPECT_FALSE(ClassifyDatagram(nullptr, 0, kTarget, kOwnIdentifier,
                                ClassifyMode::kEcho));
  const uint8_t one = 0x45;
  EXPECT_FALSE(
      ClassifyDatagram(&one, 1, kTarget, kOwnIdentifier, ClassifyMode::kEcho));
}

}  // namespace
}  // namespace vireo
