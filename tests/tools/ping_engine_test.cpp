// Runs of the engine that end before any socket is opened: the target and
// subnet checks, and the limits on what the settings file may ask for.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "tools/ping_test_support.h"
#include "workers/probe_total.h"
#include "workers/scripted_resolver.h"

namespace vireo {
namespace {

using testing::LampWasLit;
using testing::PingStart;
using testing::RecordingWindow;
using testing::RunPing;
using testing::ScriptedResolver;
using testing::TempSettings;

uint32_t Ip(const char* dotted) { return inet_addr(dotted); }

TEST(PingEngine, RejectedTargetsEndTheRunBeforeAnyProbe) {
  struct Case {
    const char* target;
    int hostSearch;
    const char* mask;
    int hostForm;
    int32_t result;
    int lookups;  // forward lookups asked of the window
  };
  const Case cases[] = {
      {"224.0.0.1", 0, "0.0.0.0", 1, 4101, 0},
      {"240.1.2.3", 0, "0.0.0.0", 1, 4101, 0},
      {"0.0.0.0", 0, "0.0.0.0", 1, 4098, 1},  // not taken as an address: looked up
      {"no-such-host.invalid", 0, "0.0.0.0", 1, 4098, 1},
      {"224.0.0.1", 1, "0.0.0.0", 1, 4101, 0},  // before the mask query
      {"no-such-host.invalid", 1, "0.0.0.0", 1, 4098, 1},
      {"no-such-host.invalid", 1, "255.255.255.0", 0, 4098, 0},  // HostForm 0: never a lookup
      {"192.168.10.77", 1, "255.255.254.0", 1, 4102, 0},
      {"172.16.5.9", 1, "255.255.248.0", 1, 4100, 0},
      {"172.16.5.9", 1, "255.255.255.255", 1, 4100, 0},  // an unparsable mask arrives so
      // IPv6: the mask list never applies, nor the mask query.
      {"2001:db8::1", 1, "0.0.0.0", 1, 4105, 0},
      {"2001:db8::1", 1, "255.255.255.0", 0, 4105, 0},
      {"2001:db8::1/64", 1, "0.0.0.0", 0, 4104, 0},
      {"six.lab", 1, "0.0.0.0", 1, 4105, 1},  // a name with IPv6 alone
      {"six.lab/120", 1, "0.0.0.0", 0, 4098, 0},  // HostForm 0: never a lookup
      {"ff02::1", 1, "0.0.0.0", 1, 4106, 0},
  };
  for (const Case& c : cases) {
    auto resolver = std::make_shared<ScriptedResolver>();
    resolver->byName["0.0.0.0"] = HostAnswer{0, HostEntry{"0.0.0.0", {}, 4, {0}}};
    resolver->byName["six.lab"] =
        HostAnswer{0, HostEntry{"six.lab", {}, 16, {}, {*IpAddress::Parse("2001:db8::6")}}};
    RecordingWindow window(resolver);
    TempSettings settings;
    settings.Set("MltPingSettings", "HostForm", c.hostForm);
    const int32_t result = RunPing(window, settings, {c.target, 0, c.hostSearch, Ip(c.mask)});
    const std::string what = std::string(c.target) + (c.hostSearch ? " (host search)" : "");
    EXPECT_EQ(result, c.result) << what;
    EXPECT_EQ(window.HostRequests(), c.lookups) << what;
    EXPECT_TRUE(window.Rows().empty()) << what;
    EXPECT_FALSE(LampWasLit(window, 3)) << what << ": the send thread never started";
  }
}

TEST(PingEngine, ProbeTotalIsTheSubnetSizeEvenWhenItIsRefused) {
  RecordingWindow window;
  TempSettings settings;
  EXPECT_EQ(RunPing(window, settings, {"192.168.10.77", 0, 1, Ip("255.255.254.0")}), 4102);
  EXPECT_EQ(ProbeTotal.load(), 510);
}

TEST(PingEngine, MoreProbesThanSequenceNumbersIsRefusedAsOutOfMemory) {
  RecordingWindow window;
  TempSettings settings;
  settings.Set("PingSettings", "TestCount", 70000);
  EXPECT_EQ(RunPing(window, settings, {"127.0.0.1"}), 9999);
  EXPECT_FALSE(LampWasLit(window, 3));
}

}  // namespace
}  // namespace vireo
