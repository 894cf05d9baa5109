// The connection test and host search on a scripted probe layer: the order
// of rows, retirement, late and foreign answers, round-trip rounding and the
// ways the system may allow, without a lab.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "support/scripted_probe_layer.h"
#include "tools/ping_test_support.h"
#include "workers/scripted_resolver.h"

namespace vireo {
namespace {

using testing::PingStart;
using testing::ProbeScript;
using testing::RecordingWindow;
using testing::RunPing;
using testing::ScopedScriptedLayers;
using testing::ScriptedAnswer;
using testing::ScriptedClock;
using testing::SentProbe;
using testing::TempSettings;

const uint32_t kTarget = inet_addr("198.18.2.2");
const uint32_t kRouter = inet_addr("198.18.0.1");

ScriptedAnswer Echo(uint32_t delayMs, const IpAddress& from, uint16_t sequence, int type = 0,
                    uint32_t extraUs = 0) {
  ScriptedAnswer answer;
  answer.delayMs = delayMs;
  answer.extraUs = extraUs;
  answer.reply.type = type;
  answer.reply.responder = from;
  answer.reply.sequence = sequence;
  answer.reply.ttl = 62;
  return answer;
}

struct PingOutcome {
  int32_t result = -1;
  std::vector<std::vector<std::string>> rows;
  std::vector<SentProbe> sent;
};

class PingScriptedTest : public ::testing::Test {
 protected:
  PingScriptedTest() {
    settings_.Set("PingSettings", "NS Lookup", 0);
    settings_.Set("PingSettings", "TestCount", 4);
    settings_.Set("PingSettings", "TestDelay", 100);
    settings_.Set("PingSettings", "Timeout", 1);
  }

  PingOutcome Run(const PingStart& start = {"198.18.2.2"}) {
    RecordingWindow window;
    PingOutcome outcome;
    outcome.result = RunPing(window, settings_, start);
    outcome.rows = window.RowTexts();
    outcome.sent = script_->Sent();
    return outcome;
  }

  ScriptedClock clock_{0xFFFFFE00u};  // the run crosses the tick counter's wrap
  std::shared_ptr<ProbeScript> script_ = std::make_shared<ProbeScript>();
  ScopedScriptedLayers layers_{script_};
  TempSettings settings_;
};

std::vector<std::string> Row(const char* number, const char* address, const char* time,
                             const char* ttl, const char* status) {
  return {number, address, "", time, ttl, status};
}

TEST_F(PingScriptedTest, AnswersBecomeRowsAsTheyComeAndATimeoutWhenItsProbeRetires) {
  // Probe 1 answers after probe 2; probe 3 never; probe 4 twice.
  script_->respond = [](const SentProbe& probe) -> std::vector<ScriptedAnswer> {
    const uint16_t s = static_cast<uint16_t>(probe.sequence);
    switch (s) {
      case 0: return {Echo(250, kTarget, s)};
      case 1: return {Echo(20, kTarget, s, 0, 999)};
      case 2: return {};
      default: return {Echo(5, kTarget, s), Echo(7, kTarget, s)};
    }
  };
  const PingOutcome run = Run();
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.rows.size(), 5u);
  EXPECT_EQ(run.rows[0], Row("    2", "198. 18.  2.  2", "   20ms", " 62", "ＯＫ"));
  EXPECT_EQ(run.rows[1], Row("    1", "198. 18.  2.  2", "  250ms", " 62", "ＯＫ"));
  EXPECT_EQ(run.rows[2], Row("    4", "198. 18.  2.  2", "    5ms", " 62", "ＯＫ"));
  EXPECT_EQ(run.rows[3], Row("    4", "198. 18.  2.  2", "    7ms", " 62", "ＯＫ"));
  EXPECT_EQ(run.rows[4], Row("    3", "", "", "", "タイムアウト"));
  ASSERT_EQ(run.sent.size(), 4u);
  for (std::size_t i = 0; i < run.sent.size(); ++i) {
    EXPECT_EQ(run.sent[i].sequence, i);
    EXPECT_EQ(run.sent[i].destination, kTarget);
    EXPECT_EQ(run.sent[i].ttl, 64);
  }
  EXPECT_EQ(run.sent[1].tick - run.sent[0].tick, 100u);
  EXPECT_EQ(script_->Opened(), std::vector<ProbeUse>{ProbeUse::kEcho});
}

TEST_F(PingScriptedTest, LateForeignAndErrorAnswers) {
  settings_.Set("PingSettings", "TestCount", 2);
  script_->respond = [](const SentProbe& probe) -> std::vector<ScriptedAnswer> {
    const uint16_t s = static_cast<uint16_t>(probe.sequence);
    if (s == 0) {
      return {Echo(1000, kTarget, s),      // at the timeout: too late
              Echo(6, kTarget, 0x7777)};   // a sequence never sent
    }
    // While probe 1 waits for its timeout, probe 2's answers are taken.
    return {Echo(3, kRouter, s, 0, 999),   // from another address
            Echo(4, kRouter, s, 11)};      // time exceeded
  };
  const PingOutcome run = Run();
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.rows.size(), 3u);
  EXPECT_EQ(run.rows[0], Row("    2", "198. 18.  0.  1", "    3ms", " 62", "別アドレスから応答"));
  EXPECT_EQ(run.rows[1], Row("    2", "198. 18.  0.  1", "    4ms", " 62", "転送時間超過"));
  EXPECT_EQ(run.rows[2], Row("    1", "", "", "", "タイムアウト"));
}

TEST_F(PingScriptedTest, WaysTheSystemAllows) {
  struct Case {
    ProbeWay way;
    int hostSearch;
    uint32_t mask;  // host search: 0 asks the target
    int32_t result;
  };
  const Case cases[] = {
      {ProbeWay::kDatagram, 0, 0, 0},
      {ProbeWay::kUdpOnly, 0, 0, 10013},
      {ProbeWay::kDatagram, 1, inet_addr("255.255.255.252"), 0},
      {ProbeWay::kUdpOnly, 1, inet_addr("255.255.255.252"), 10013},
      // The mask request needs raw sockets whatever else is allowed.
      {ProbeWay::kDatagram, 1, 0, 10013},
  };
  for (const Case& c : cases) {
    script_ = std::make_shared<ProbeScript>();
    ScopedScriptedLayers layers(script_);
    script_->way = c.way;
    script_->respond = [](const SentProbe& probe) -> std::vector<ScriptedAnswer> {
      return {Echo(2, probe.destination, static_cast<uint16_t>(probe.sequence))};
    };
    const PingOutcome run = Run({"198.18.2.2", 0, c.hostSearch, c.mask});
    EXPECT_EQ(run.result, c.result) << static_cast<int>(c.way) << " " << c.hostSearch;
    EXPECT_EQ(run.rows.empty(), c.result != 0);
    for (const SentProbe& probe : run.sent) EXPECT_FALSE(probe.mask);
  }
}

// On a first start the host search shows error answers and answers from
// other addresses, hides timeouts, and probes with its fixed TTL.
TEST_F(PingScriptedTest, HostSearchDefaultsShowErrorsButNoTimeouts) {
  settings_.Set("MltPingSettings", "NS Lookup", 0);
  const uint32_t first = inet_addr("198.18.2.1");
  script_->respond = [first](const SentProbe& probe) -> std::vector<ScriptedAnswer> {
    const uint16_t s = static_cast<uint16_t>(probe.sequence);
    if (probe.destination == first) return {Echo(2, first, s)};
    if (s == 1) return {Echo(2, kRouter, s, 3)};
    if (s == 2) return {Echo(2, kRouter, s)};
    return {};
  };
  const PingOutcome run = Run({"198.18.2.2", 0, 1, inet_addr("255.255.255.248")});
  EXPECT_EQ(run.result, 0);
  std::vector<std::string> statuses;
  for (const auto& row : run.rows) statuses.push_back(row.at(5));
  EXPECT_EQ(statuses, (std::vector<std::string>{"ＯＫ", "ネットワーク到着不可", "別アドレスから応答"}));
  ASSERT_EQ(run.sent.size(), 6u);
  for (const SentProbe& probe : run.sent) EXPECT_EQ(probe.ttl, 225);
}

// HOST is the probed address's offset in its range in both families, and
// every row carries that address for the exports, also where the answer
// came from elsewhere.
TEST_F(PingScriptedTest, HostNumbersAreTheOffsetInTheRangeAndRowsCarryTheProbedAddress) {
  settings_.Set("MltPingSettings", "NS Lookup", 0).Set("MltPingSettings", "Timeout", 1);
  script_->respond = [](const SentProbe& probe) -> std::vector<ScriptedAnswer> {
    const uint16_t s = static_cast<uint16_t>(probe.sequence);
    if (s == 1) return {Echo(2, kRouter, s, 3)};  // an error from the router
    return {Echo(2, probe.destination, s)};
  };
  struct Case {
    PingStart start;
    std::size_t probes;
  } cases[] = {
      {{"198.18.2.0", 0, 1, inet_addr("255.255.255.248")}, 6},  // .1 to .6
      {{"2001:db8:18:2::10/126"}, 4},                          // ::10 to ::13
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.target);
    PingStart start = c.start;
    start.hostSearch = 1;
    RecordingWindow window;
    ASSERT_EQ(RunPing(window, settings_, start), 0);
    const std::vector<ResultRow> rows = window.Rows();
    ASSERT_EQ(rows.size(), c.probes);
    for (const ResultRow& row : rows) {
      ASSERT_TRUE(row.probed.has_value());
      const IpAddress probed = *row.probed;
      const int offset = probed.IsIPv4() ? static_cast<int>(ntohl(probed.ipv4()) & 7u) : probed.ipv6()[15] - 0x10;
      EXPECT_EQ(std::stoi(row.Text(0).data()), offset) << probed.ToString();
    }
    EXPECT_EQ(rows[1].state, 1);
    EXPECT_NE(rows[1].probed, std::optional<IpAddress>(IpAddress::FromIPv4(kRouter)));
  }
  // The connection test goes to one address: its rows need none.
  RecordingWindow ping;
  settings_.Set("PingSettings", "TestCount", 1);
  ASSERT_EQ(RunPing(ping, settings_, {"198.18.2.2"}), 0);
  ASSERT_EQ(ping.Rows().size(), 1u);
  EXPECT_FALSE(ping.Rows()[0].probed.has_value());
}

// A stop while the first answer's name is still being looked up keeps the
// rows already answered, with their address and without the name.
TEST_F(PingScriptedTest, AStopDuringAPendingNameKeepsTheAnsweredRows) {
  settings_.Set("PingSettings", "NS Lookup", 1).Set("PingSettings", "TestCount", 3);
  script_->respond = [](const SentProbe& probe) -> std::vector<ScriptedAnswer> {
    return {Echo(2, kTarget, static_cast<uint16_t>(probe.sequence))};
  };
  auto resolver = std::make_shared<testing::ScriptedResolver>();
  resolver->HoldAnswers();
  RecordingWindow window(resolver);
  const std::shared_ptr<ThreadQueue> queue = testing::StartPing(window, settings_, {"198.18.2.2"});
  ASSERT_TRUE(window.WaitForLampOn(kLampNameLookup, 1, 5000));
  ASSERT_TRUE(window.WaitForLampOff(kLampReceive, 5000)) << "every echo answered";
  queue->PostQuit();
  EXPECT_EQ(window.AwaitEnd(5000), std::optional<int32_t>(1));
  resolver->ReleaseAnswers();
  const auto rows = window.RowTexts();
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i], Row(("    " + std::to_string(i + 1)).c_str(), "198. 18.  2.  2", "    2ms", " 62", "ＯＫ"));
  }
  EXPECT_TRUE(window.EndedAfterAllRows());
}

}  // namespace
}  // namespace vireo
