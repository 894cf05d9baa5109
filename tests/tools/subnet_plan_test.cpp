#include "tools/subnet_plan.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vireo {
namespace {

uint32_t Ip(const char* dotted) { return inet_addr(dotted); }

// Stands for the mask query: answers with `answer`, or fails with `code`.
struct FakeQuery {
  int32_t code = 0;
  uint32_t answer = 0;
  int calls = 0;
  MaskQuery Function() {
    return [this](uint32_t, uint32_t* mask) {
      ++calls;
      if (code == 0) *mask = answer;
      return code;
    };
  }
};

TEST(SubnetPlan, ChecksRunInTheirOrderAndTheFirstFailureDecides) {
  struct Case {
    const char* target;
    const char* mask;        // "auto" = 0, ask the query
    int32_t queryCode;       // what the query returns when asked
    const char* queryAnswer;
    int32_t result;
    uint32_t probeTotal;
    bool queried;
  };
  const Case cases[] = {
      // The target is judged before the mask, whatever the mask.
      {"0.0.0.0", "255.255.255.255", 0, "0.0.0.0", 4098, 0, false},
      {"255.255.255.255", "auto", 0, "0.0.0.0", 4098, 0, false},
      {"224.0.0.1", "255.255.248.0", 0, "0.0.0.0", 4101, 0, false},
      {"240.0.0.1", "auto", 0, "0.0.0.0", 4101, 0, false},
      // The query's failure comes next, before any size check.
      {"198.18.4.10", "auto", 4099, "0.0.0.0", 4099, 0, true},
      {"198.18.4.10", "auto", 1, "0.0.0.0", 1, 0, true},
      {"198.18.4.10", "auto", 10065, "0.0.0.0", 10065, 0, true},
      // Then the size, then the class C fit.
      {"192.168.10.77", "255.255.248.0", 0, "0.0.0.0", 4100, 2046, false},
      {"192.168.10.77", "255.255.254.0", 0, "0.0.0.0", 4102, 510, false},
      {"172.16.5.9", "255.255.248.0", 0, "0.0.0.0", 4100, 2046, false},
      {"10.1.2.3", "255.255.255.255", 0, "0.0.0.0", 4100, 0xFFFFFFFF, false},
      {"198.18.4.10", "auto", 0, "0.0.0.0", 4100, 0xFFFFFFFE, true},
      {"198.18.4.10", "auto", 0, "255.255.254.0", 4102, 510, true},  // 198.18 is class C
      // Accepted.
      {"192.168.10.77", "255.255.255.0", 0, "0.0.0.0", 0, 254, false},
      {"172.16.5.9", "255.255.252.0", 0, "0.0.0.0", 0, 1022, false},
      {"10.1.2.3", "255.255.252.0", 0, "0.0.0.0", 0, 1022, false},
      {"198.18.4.10", "255.255.255.252", 0, "0.0.0.0", 0, 2, false},
      {"198.18.4.10", "255.255.255.254", 0, "0.0.0.0", 0, 0, false},
      {"198.18.4.10", "auto", 0, "255.255.255.240", 0, 14, true},
      // Masks are not checked for contiguous bits.
      {"10.1.2.3", "255.255.255.3", 0, "0.0.0.0", 0, 251, false},
  };
  for (const Case& c : cases) {
    FakeQuery query{c.queryCode, Ip(c.queryAnswer)};
    const bool automatic = std::string(c.mask) == "auto";
    const SubnetPlan plan =
        PlanSubnet(Ip(c.target), {automatic ? 0 : Ip(c.mask)}, query.Function());
    const std::string what = std::string(c.target) + " / " + c.mask;
    EXPECT_EQ(plan.result, c.result) << what;
    if (c.result == 0 || c.result == 4100 || c.result == 4102) {
      EXPECT_EQ(plan.probeTotal, c.probeTotal) << what;
    }
    EXPECT_EQ(query.calls, c.queried ? 1 : 0) << what;
    if (c.result == 0) {
      EXPECT_EQ(plan.mask, automatic ? Ip(c.queryAnswer) : Ip(c.mask)) << what;
    }
  }
}

TEST(SubnetPlan, ATypedPrefixOrTheInterfacesNetworkHoldsWhateverTheClass) {
  struct Case {
    const char* target;
    int prefix;              // typed with the target; 0: "自動取得"
    int32_t queryCode;       // what the query returns when asked
    const char* queryAnswer;
    const char* local;       // the interface's mask; "" none
    int32_t result;
    const char* mask;        // used, when result 0
    MaskSource source;
    bool queried;
  };
  using enum MaskSource;
  const Case cases[] = {
      // A typed prefix from 22 to 30 is the mask, asked of nobody; the
      // class C rule does not apply to it. Beyond the limit, or no number:
      // refused like an unparsable mask.
      {"198.18.67.9", 24, 0, "0.0.0.0", "", 0, "255.255.255.0", kPrefix, false},
      {"172.16.67.9", 24, 0, "0.0.0.0", "", 0, "255.255.255.0", kPrefix, false},
      {"198.18.67.9", 22, 0, "0.0.0.0", "", 0, "255.255.252.0", kPrefix, false},
      {"198.18.67.9", 30, 0, "0.0.0.0", "", 0, "255.255.255.252", kPrefix, false},
      {"198.18.67.9", 21, 0, "0.0.0.0", "", 4100, "", kPrefix, false},
      {"198.18.67.9", 31, 0, "0.0.0.0", "", 4100, "", kPrefix, false},
      {"198.18.67.9", -1, 0, "0.0.0.0", "", 4100, "", kPrefix, false},
      {"0.0.0.0", 24, 0, "0.0.0.0", "", 4098, "", kChosen, false},
      {"224.0.0.1", 24, 0, "0.0.0.0", "", 4101, "", kChosen, false},
      // No answer, or no right to ask: the interface's network, within the
      // limit and whatever the class.
      {"198.18.4.77", 0, 4099, "0.0.0.0", "255.255.255.0", 0, "255.255.255.0", kInterface, true},
      {"198.18.4.77", 0, 10013, "0.0.0.0", "255.255.255.0", 0, "255.255.255.0", kInterface, true},
      {"198.18.4.77", 0, 4099, "0.0.0.0", "255.255.252.0", 0, "255.255.252.0", kInterface, true},
      {"198.18.4.77", 0, 4099, "0.0.0.0", "", 4099, "", kQuery, true},
      {"198.18.4.77", 0, 10013, "0.0.0.0", "", 10013, "", kQuery, true},
      {"10.4.4.77", 0, 4099, "0.0.0.0", "255.255.0.0", 4099, "", kQuery, true},
      {"198.18.4.77", 0, 4099, "0.0.0.0", "255.255.255.254", 4099, "", kQuery, true},
      // A stop or another failure stands; an answer wins over the interface.
      {"198.18.4.77", 0, 1, "0.0.0.0", "255.255.255.0", 1, "", kQuery, true},
      {"198.18.4.77", 0, 10065, "0.0.0.0", "255.255.255.0", 10065, "", kQuery, true},
      {"198.18.4.77", 0, 0, "255.255.255.240", "255.255.255.0", 0, "255.255.255.240", kQuery, true},
      {"198.18.4.77", 0, 0, "255.255.254.0", "255.255.255.0", 4102, "", kQuery, true},
  };
  for (const Case& c : cases) {
    FakeQuery query{c.queryCode, Ip(c.queryAnswer)};
    int lookups = 0;
    const LocalNetworkLookup local = [&](uint32_t target) -> std::optional<LocalNetwork> {
      ++lookups;
      EXPECT_EQ(target, Ip(c.target));
      if (std::string(c.local).empty()) return std::nullopt;
      return LocalNetwork{Ip(c.local), "lab0"};
    };
    const SubnetRequest request =
        c.prefix == 0 ? SubnetRequest{} : SubnetRequest{TypedPrefixMask(c.prefix), true};
    const SubnetPlan plan = PlanSubnet(Ip(c.target), request, query.Function(), local);
    const std::string what = std::string(c.target) + " /" + std::to_string(c.prefix) + " query " +
                             std::to_string(c.queryCode) + " local " + c.local;
    EXPECT_EQ(plan.result, c.result) << what;
    EXPECT_EQ(query.calls, c.queried ? 1 : 0) << what;
    EXPECT_LE(lookups, 1) << what;
    if (c.result != 0) continue;
    EXPECT_EQ(plan.mask, Ip(c.mask)) << what;
    EXPECT_EQ(plan.probeTotal, HostAddressCount(Ip(c.mask))) << what;
    EXPECT_EQ(plan.source, c.source) << what;
    EXPECT_EQ(plan.interfaceName, c.source == kInterface ? "lab0" : "") << what;
  }
}

TEST(SubnetPlan, TheInterfacesNetworkIsTheLongestPrefixOnTheChosenLink) {
  // A /16 listed before the /24 inside it, and a /22 on another link.
  const std::vector<InterfaceNetwork> networks = {
      {Ip("198.18.9.1"), Ip("255.255.0.0"), "eth0"},
      {Ip("198.18.4.1"), Ip("255.255.255.0"), "eth1"},
      {Ip("198.18.4.2"), Ip("255.255.252.0"), "eth2"},
      {Ip("10.0.0.1"), Ip("255.0.0.0"), "eth3"},
  };
  struct Case {
    const char* target;
    const char* chosen;  // the local address chosen; "0.0.0.0" for none
    const char* mask;    // nullptr: no network
    const char* name;
  };
  const Case cases[] = {
      {"198.18.4.77", "0.0.0.0", "255.255.255.0", "eth1"},
      {"198.18.5.77", "0.0.0.0", "255.255.252.0", "eth2"},
      {"198.18.77.7", "0.0.0.0", "255.255.0.0", "eth0"},
      {"192.0.2.7", "0.0.0.0", nullptr, ""},
      {"198.18.4.77", "198.18.9.1", "255.255.0.0", "eth0"},
      {"198.18.4.77", "198.18.4.2", "255.255.252.0", "eth2"},
      // A chosen address on another link gives no network to fall back on.
      {"198.18.4.77", "10.0.0.1", nullptr, ""},
  };
  for (const Case& c : cases) {
    const std::optional<LocalNetwork> network = NetworkHolding(Ip(c.target), Ip(c.chosen), networks);
    ASSERT_EQ(network.has_value(), c.mask != nullptr) << c.target << " from " << c.chosen;
    if (!network) continue;
    EXPECT_EQ(network->mask, Ip(c.mask)) << c.target << " from " << c.chosen;
    EXPECT_EQ(network->interfaceName, c.name) << c.target << " from " << c.chosen;
  }
}

TEST(SubnetPlan, DestinationsAscendFromTheNetworkWhateverHostNamedIt) {
  const uint32_t mask = Ip("255.255.252.0");
  const uint32_t target = Ip("172.16.5.9");
  EXPECT_EQ(SubnetDestination(target, mask, 0), Ip("172.16.4.1"));
  EXPECT_EQ(SubnetDestination(target, mask, 255), Ip("172.16.5.0"));
  EXPECT_EQ(SubnetDestination(target, mask, 1021), Ip("172.16.7.254"));
  EXPECT_EQ(SubnetDestination(Ip("172.16.4.0"), mask, 0), Ip("172.16.4.1"));

  const uint32_t slash30 = Ip("255.255.255.252");
  const std::vector<uint32_t> expected = {Ip("198.18.4.9"), Ip("198.18.4.10")};
  ASSERT_EQ(HostAddressCount(slash30), expected.size());
  std::vector<uint32_t> sweep;
  for (uint32_t k = 0; k < expected.size(); ++k) {
    sweep.push_back(SubnetDestination(Ip("198.18.4.10"), slash30, k));
  }
  EXPECT_EQ(sweep, expected);
}

TEST(SubnetPlan, ConnectionTestTargetRules) {
  EXPECT_EQ(CheckProbeTarget(Ip("127.0.0.1")), 0);
  EXPECT_EQ(CheckProbeTarget(Ip("191.255.0.1")), 0);
  EXPECT_EQ(CheckProbeTarget(Ip("223.255.255.1")), 0);
  EXPECT_EQ(CheckProbeTarget(0), 4098);
  EXPECT_EQ(CheckProbeTarget(0xFFFFFFFF), 4098);
  EXPECT_EQ(CheckProbeTarget(Ip("224.0.0.1")), 4101);
  EXPECT_EQ(CheckProbeTarget(Ip("248.1.1.1")), 4101);
}

}  // namespace
}  // namespace vireo
