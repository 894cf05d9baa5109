// The connection test against real kernels and the lab responder:
// client 198.18.0.2 - router1 - router2 - target 198.18.2.2.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <regex>
#include <sstream>

#include "lab_network.h"
#include "net/ipv4_address.h"
#include "tools/ping_test_support.h"
#include "tools/row_timing_window.h"
#include "workers/probe_total.h"
#include "workers/scripted_resolver.h"

namespace vireo {
namespace {

using namespace std::chrono_literals;
using testing::AllLampsOff;
using testing::LampOnCount;
using testing::PingStart;
using testing::RecordingWindow;
using testing::RunPing;
using testing::ScriptedResolver;
using testing::StartPing;
using testing::TempSettings;
using testing::WaitForLampOn;

constexpr const char* kSection = "PingSettings";

std::shared_ptr<ScriptedResolver> NamesOf(const lab::ChainLab& chain) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->byAddress[lab::Address(chain.targetAddress)] =
      HostAnswer{0, HostEntry{"target.lab", {}, 4, {lab::Address(chain.targetAddress)}}};
  return resolver;
}

std::string Padded(const std::string& dotted) { return FormatPaddedAddress(lab::Address(dotted)); }

std::string Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%5d", n);
  return text;
}

int Milliseconds(const std::string& timeText) { return std::stoi(timeText); }

const std::regex kTimeText("^ *[0-9]+ms$");

TEST(PingLab, RowsShowWhatTheNetworkAnswered) {
  LAB_REQUIRE();
  struct Case {
    const char* what;
    std::vector<std::string> responder;  // empty: the target's kernel answers
    std::vector<std::pair<const char*, int>> settings;
    int probes;
    int32_t state;
    std::string status;
    std::string address;  // "" for a timeout
    std::string name;
    std::string ttl;
    int lookups;
    std::string target = "";  // "" : the chain's target
  };
  lab::ChainLab chain;
  const std::string target = Padded(chain.targetAddress);
  const Case cases[] = {
      {"reachable target with the defaults", {}, {}, 10, 2, "ＯＫ", target, "target.lab", " 62", 1},
      {"NS Lookup 0", {}, {{"NS Lookup", 0}, {"TestCount", 3}, {"TestDelay", 50}}, 3, 2, "ＯＫ",
       target, "", " 62", 0},
      {"TTL 1 dies at the first router", {}, {{"TTL", 1}, {"TestCount", 3}, {"TestDelay", 50}}, 3,
       1, "転送時間超過", Padded(chain.router1Address), "＜不明＞", " 64", 1},
      {"reply from another address", {"--from", "198.18.2.9"},
       {{"TestCount", 3}, {"TestDelay", 50}}, 3, 1, "別アドレスから応答", Padded("198.18.2.9"),
       "＜不明＞", " 62", 1},
      {"a second reply to each probe is dropped", {"--twice"},
       {{"TestCount", 3}, {"TestDelay", 100}}, 3, 2, "ＯＫ", target, "target.lab", " 62", 1},
      {"a reply later than the timeout is a timeout", {"--delay", "1001"},
       {{"Timeout", 1}, {"TestCount", 2}, {"TestDelay", 100}}, 2, 0, "タイムアウト", "", "", "", 0},
      {"a network no router knows", {}, {{"TestCount", 2}, {"TestDelay", 50}}, 2, 1,
       "ネットワーク到着不可", Padded(chain.router1Address), "＜不明＞", " 64", 1, "198.18.9.9"},
  };
  const auto inside = chain.lab.Enter(chain.client);
  for (const Case& c : cases) {
    std::optional<lab::Process> responder;
    if (!c.responder.empty()) responder.emplace(chain.lab.SpawnResponder(chain.target, c.responder));
    RecordingWindow window(NamesOf(chain));
    TempSettings settings;
    for (const auto& [key, value] : c.settings) settings.Set(kSection, key, value);

    const std::string target = c.target.empty() ? chain.targetAddress : c.target;
    EXPECT_EQ(RunPing(window, settings, {target}), 0) << c.what;
    EXPECT_EQ(ProbeTotal.load(), c.probes) << c.what;
    const auto rows = window.Rows();
    const auto texts = window.RowTexts();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.probes)) << c.what;
    for (int i = 0; i < c.probes; ++i) {
      const std::vector<std::string>& row = texts[i];
      EXPECT_EQ(rows[i].state, c.state) << c.what << " row " << i;
      EXPECT_EQ(row[0], Number(i + 1)) << c.what;
      EXPECT_EQ(row[1], c.address) << c.what;
      EXPECT_EQ(row[2], c.name) << c.what;
      if (c.address.empty()) {
        EXPECT_EQ(row[3], "") << c.what;
      } else {
        EXPECT_TRUE(std::regex_match(row[3], kTimeText)) << c.what << ": " << row[3];
      }
      EXPECT_EQ(row[4], c.ttl) << c.what;
      EXPECT_EQ(row[5], c.status) << c.what;
    }
    EXPECT_EQ(window.HostRequests(), c.lookups) << c.what << ": names are cached for the run";
    EXPECT_TRUE(AllLampsOff(window)) << c.what;
    EXPECT_TRUE(window.EndedAfterAllRows()) << c.what;
  }
}

TEST(PingLab, TimesAgreeWithPingOnTheSamePath) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  lab::Process responder = chain.lab.SpawnResponder(chain.target, {"--delay", "20"});
  const auto inside = chain.lab.Enter(chain.client);
  RecordingWindow window(NamesOf(chain));
  TempSettings settings;
  settings.Set(kSection, "TestCount", 10).Set(kSection, "TestDelay", 100);
  // Side by side in the same second, so that both see the same load.
  lab::Process ping =
      chain.lab.Spawn(chain.client, {"ping", "-n", "-c", "10", "-i", "0.1", chain.targetAddress});
  ASSERT_EQ(RunPing(window, settings, {chain.targetAddress}), 0);
  ASSERT_EQ(ping.Wait(std::chrono::seconds(10)), 0) << ping.Output();

  std::vector<double> ours;
  for (const auto& row : window.RowTexts()) {
    ASSERT_EQ(row[5], "ＯＫ");
    ours.push_back(Milliseconds(row[3]));
  }
  const std::string output = ping.Output();
  std::vector<double> theirs;
  const std::regex time("time=([0-9.]+) ms");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), time); it != std::sregex_iterator(); ++it) {
    theirs.push_back(std::stod((*it)[1]));
  }
  ASSERT_EQ(theirs.size(), 10u) << output;
  for (double t : ours) EXPECT_GE(t, 20) << "an answer delayed 20 ms cannot come sooner";
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  EXPECT_NEAR(median(ours), median(theirs), 1.0) << output;
}

TEST(PingLab, AnswersQueuedAtOnceAreShownOneRowPerPass) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const auto inside = chain.lab.Enter(chain.client);
  // Names are looked up: their answers wake the thread, which must not cut the pass short.
  testing::RowTimingWindow window(NamesOf(chain));
  TempSettings settings;
  settings.Set(kSection, "TestCount", 6).Set(kSection, "TestDelay", 10);
  ASSERT_EQ(RunPing(window, settings, {chain.targetAddress}), 0);
  ASSERT_EQ(window.Rows().size(), 6u);
  // 50 ms passes, less a millisecond of tick rounding.
  EXPECT_GE(window.ShortestRowGap(), std::chrono::milliseconds(49));
}

TEST(PingLab, SilentTargetTimesOutFirstAfterTheTimeoutThenOncePerInterval) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  lab::Process responder = chain.lab.SpawnResponder(chain.target, {"--silent"});
  const auto inside = chain.lab.Enter(chain.client);
  RecordingWindow window;
  TempSettings settings;
  settings.Set(kSection, "Timeout", 1).Set(kSection, "TestCount", 5).Set(kSection, "TestDelay", 200);

  const auto start = std::chrono::steady_clock::now();
  StartPing(window, settings, {chain.targetAddress});
  for (int k = 0; k < 5; ++k) {
    ASSERT_TRUE(window.WaitForRows(k + 1, 5000));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // No row before its probe's send time plus the timeout (tick granularity aside).
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000 + 200 * k - 2)) << "row " << k;
  }
  ASSERT_EQ(window.WaitForEnd(5000), std::optional<int32_t>(0));
  EXPECT_EQ(ProbeTotal.load(), 5);
  const auto texts = window.RowTexts();
  for (std::size_t k = 0; k < texts.size(); ++k) {
    EXPECT_EQ(texts[k], (std::vector<std::string>{Number(static_cast<int>(k) + 1), "", "", "", "",
                                                  "タイムアウト"}));
  }
  for (const auto& row : window.Rows()) EXPECT_EQ(row.state, 0);
  EXPECT_TRUE(responder.WaitForOutput("request 5:")) << "every probe went out";
}

TEST(PingLab, RejectedTargetsSendNoPacket) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  chain.lab.Nft(chain.client,
                "table ip vireo_ping_test {\n"
                "  chain out { type filter hook output priority 0; ip protocol icmp counter; }\n"
                "}\n");
  const auto inside = chain.lab.Enter(chain.client);
  const std::pair<const char*, int32_t> cases[] = {
      {"224.0.0.1", 4101}, {"0.0.0.0", 4098}, {"no-such-host.invalid", 4098}};
  for (const auto& [target, result] : cases) {
    RecordingWindow window(std::make_shared<ScriptedResolver>());  // resolves nothing
    TempSettings settings;
    EXPECT_EQ(RunPing(window, settings, {target}), result) << target;
  }
  EXPECT_EQ(chain.lab.NftCounters(chain.client, "vireo_ping_test"), std::vector<int>{0});
}

TEST(PingLab, RequestsCarryTheTtlAndSizeOfTheSettings) {
  LAB_REQUIRE();
  struct Case {
    int ttlSetting;
    int packetSize;
    int ttlOnWire;  // the setting taken modulo 256
  };
  const Case cases[] = {{64, 0, 64}, {1, 56, 1}, {300, 1024, 44}};
  for (const Case& c : cases) {
    SCOPED_TRACE("TTL " + std::to_string(c.ttlSetting) + ", PacketSize " +
                 std::to_string(c.packetSize));
    lab::ChainLab chain;
    const std::string length = std::to_string(20 + 8 + c.packetSize);
    chain.lab.Nft(chain.client,
                  "table ip vireo_ping_wire {\n"
                  "  chain out { type filter hook output priority 0;\n"
                  "    icmp type echo-request ip ttl " + std::to_string(c.ttlOnWire) +
                      " ip length " + length + " icmp sequence 0 counter\n"
                  "    icmp type echo-request ip ttl " + std::to_string(c.ttlOnWire) +
                      " ip length " + length + " icmp sequence 1 counter\n"
                  "    icmp type echo-request counter\n"
                  "  }\n"
                  "}\n");
    const auto inside = chain.lab.Enter(chain.client);
    RecordingWindow window(NamesOf(chain));
    TempSettings settings;
    settings.Set(kSection, "TTL", c.ttlSetting)
        .Set(kSection, "PacketSize", c.packetSize)
        .Set(kSection, "TestCount", 2)
        .Set(kSection, "TestDelay", 50)
        .Set(kSection, "Timeout", 1)
        .Set(kSection, "NS Lookup", 0);
    EXPECT_EQ(RunPing(window, settings, {chain.targetAddress}), 0);
    EXPECT_EQ(window.Rows().size(), 2u);
    EXPECT_EQ(chain.lab.NftCounters(chain.client, "vireo_ping_wire"), (std::vector<int>{1, 1, 2}));
  }
}

// A window that refuses every reverse lookup, as a resolver out of buffers would.
class RefusingReverseWindow : public RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;
  int32_t RequestHostByAddr(uint32_t, const IpAddress&) override { return 10055; }
};

TEST(PingLab, ARefusedNameLookupEndsTheRunWithItsCode) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const auto inside = chain.lab.Enter(chain.client);
  RefusingReverseWindow window(NamesOf(chain));
  TempSettings settings;
  settings.Set(kSection, "TestCount", 3).Set(kSection, "TestDelay", 50);
  EXPECT_EQ(RunPing(window, settings, {chain.targetAddress}), 10055);  // WSAENOBUFS
  EXPECT_TRUE(window.Rows().empty()) << "the first row waits for its name";
  EXPECT_TRUE(AllLampsOff(window));
}

TEST(PingLab, SendFailureEndsTheRunWithItsSocketError) {
  LAB_REQUIRE();
  lab::Lab lab;
  const std::string alone = lab.AddHost("alone");  // no interface but lo, no route
  const auto inside = lab.Enter(alone);
  RecordingWindow window;
  TempSettings settings;
  EXPECT_EQ(RunPing(window, settings, {"198.18.9.9"}), 10051);  // WSAENETUNREACH
  EXPECT_TRUE(window.Rows().empty());
  EXPECT_TRUE(AllLampsOff(window));
}

TEST(PingLab, AnswersQueuedBeforeAFailedSendAreStillShown) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  // The third request (sequence 2) is refused on its way out.
  chain.lab.Nft(chain.client,
                "table ip vireo_ping_refuse {\n"
                "  chain out { type filter hook output priority 0;\n"
                "    icmp type echo-request icmp sequence 2 counter drop\n"
                "  }\n"
                "}\n");
  const auto inside = chain.lab.Enter(chain.client);
  // Held names keep the first two answers queued until the sender has failed.
  auto resolver = NamesOf(chain);
  resolver->HoldAnswers();
  RecordingWindow window(resolver);
  TempSettings settings;
  settings.Set(kSection, "TestCount", 5).Set(kSection, "TestDelay", 100);
  auto queue = StartPing(window, settings, {chain.targetAddress});
  ASSERT_TRUE(window.WaitForLampOff(3, 5000)) << "the send lamp goes off with the failure";
  resolver->ReleaseAnswers();
  EXPECT_EQ(window.WaitForEnd(5000), std::optional<int32_t>(10013));  // WSAEACCES
  const auto rows = window.RowTexts();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], Number(1));
  EXPECT_EQ(rows[1][0], Number(2));
  EXPECT_EQ(chain.lab.NftCounters(chain.client, "vireo_ping_refuse"), std::vector<int>{1});
  EXPECT_TRUE(AllLampsOff(window));
}

TEST(PingLab, StopEndsTheRunWithOneWhileProbingOrLookingUp) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const auto inside = chain.lab.Enter(chain.client);
  {
    lab::Process responder = chain.lab.SpawnResponder(chain.target, {"--silent"});
    RecordingWindow window;
    TempSettings settings;
    settings.Set(kSection, "Timeout", 1).Set(kSection, "TestCount", 100).Set(kSection, "TestDelay", 100);
    auto queue = StartPing(window, settings, {chain.targetAddress});
    ASSERT_TRUE(window.WaitForRows(1, 5000));
    queue->PostQuit();
    EXPECT_EQ(window.WaitForEnd(2000), std::optional<int32_t>(1));
    EXPECT_GE(window.Rows().size(), 1u) << "rows already shown stay";
    EXPECT_TRUE(AllLampsOff(window));
  }
  {
    auto resolver = NamesOf(chain);
    resolver->HoldAnswers();  // a name server that does not answer
    RecordingWindow window(resolver);
    TempSettings settings;
    auto queue = StartPing(window, settings, {chain.targetAddress});
    ASSERT_TRUE(WaitForLampOn(window, 1, 1, 5000)) << "the first row's lookup starts";
    queue->PostQuit();
    EXPECT_EQ(window.WaitForEnd(2000), std::optional<int32_t>(1));
    // The echo answered while its name was pending stays, with its address.
    const auto rows = window.RowTexts();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][1], Padded(chain.targetAddress));
    EXPECT_EQ(rows[0][2], "");
    EXPECT_EQ(rows[0][5], "ＯＫ");
    EXPECT_TRUE(AllLampsOff(window));
    EXPECT_EQ(LampOnCount(window, 1), 1);
    resolver->ReleaseAnswers();
  }
}

}  // namespace
}  // namespace vireo
