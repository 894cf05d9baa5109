#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/recording_window.h"
#include "support/scripted_probe_layer.h"
#include "support/tool_start.h"
#include "text/cp932.h"
#include "tools/row_timing_window.h"
#include "tools/trace_thread.h"
#include "workers/scripted_resolver.h"

// The route trace engine on scripted sockets: every rule of a hop (first
// protocol, retry, outcomes), the rows and the result codes.
namespace vireo {
namespace {

using testing::RecordingWindow;
using testing::ScriptedAnswer;
using testing::ScriptedClock;
using testing::ScriptedResolver;
using testing::ScriptedProbeLayer;
using testing::SentProbe;
using testing::ProbeScript;

const uint32_t kRouter1 = inet_addr("198.18.0.1");
const uint32_t kRouter2 = inet_addr("198.18.1.2");
const uint32_t kTarget = inet_addr("198.18.2.2");
constexpr uint16_t kLocalPort = 40001;

// How one hop of a scripted path behaves. The last hop is the target.
struct PathHop {
  uint32_t address;
  uint32_t delayMs = 10;
  bool answersIcmp = true;
  bool answersUdp = true;
  int unreachableCode = -1;  // >= 0: answers destination unreachable instead
};

ScriptedAnswer IcmpAnswer(uint32_t delay, int type, int code, uint32_t from, uint16_t sequence) {
  ScriptedAnswer answer;
  answer.delayMs = delay;
  answer.mode = ClassifyMode::kEcho;
  answer.reply.type = type;
  answer.reply.code = static_cast<uint8_t>(code);
  answer.reply.responder = from;
  answer.reply.sequence = sequence;
  return answer;
}

ScriptedAnswer UdpAnswer(uint32_t delay, int type, int code, uint32_t from, uint16_t sourcePort,
                         uint16_t destinationPort) {
  ScriptedAnswer answer;
  answer.delayMs = delay;
  answer.mode = ClassifyMode::kUdpError;
  answer.reply.type = type;
  answer.reply.code = static_cast<uint8_t>(code);
  answer.reply.responder = from;
  answer.reply.sequence = sourcePort;
  answer.reply.extra = destinationPort;
  return answer;
}

// Answers as a chain of routers would: TTL n dies at hop n, a TTL that
// reaches the last hop gets the target's answer.
std::function<std::vector<ScriptedAnswer>(const SentProbe&)> Path(std::vector<PathHop> hops) {
  return [hops](const SentProbe& probe) -> std::vector<ScriptedAnswer> {
    if (probe.ttl < 1) return {};
    const std::size_t index = std::min<std::size_t>(probe.ttl, hops.size()) - 1;
    const PathHop& hop = hops[index];
    const bool isTarget = index + 1 == hops.size();
    if (probe.icmp ? !hop.answersIcmp : !hop.answersUdp) return {};
    int type = isTarget ? (probe.icmp ? 0 : 3) : 11;
    int code = isTarget && !probe.icmp ? 3 : 0;
    if (hop.unreachableCode >= 0) {
      type = 3;
      code = hop.unreachableCode;
    }
    if (probe.icmp) {
      return {IcmpAnswer(hop.delayMs, type, code, hop.address, probe.sequence & 0xFFFF)};
    }
    return {UdpAnswer(hop.delayMs, type, code, hop.address, kLocalPort, probe.port)};
  };
}

struct TraceOutcome {
  int32_t result = -1;
  std::vector<std::vector<std::string>> rows;  // columns in UTF-8
  std::vector<ResultRow> rawRows;              // as posted, code page 932
  std::vector<SentProbe> sent;
  std::vector<testing::LampChange> lamps;
  bool socketsClosed = false;
};

class TraceThreadTest : public ::testing::Test {
 protected:
  TraceThreadTest()
      : iniPath_(std::filesystem::temp_directory_path() /
                 ("vireo_trace_test_" + std::to_string(getpid()) + "_" +
                  std::to_string(nextIni_++) + ".ini")),
        store_(iniPath_) {
    Set("NS Lookup", 0);
    script_->localPort = kLocalPort;
  }
  ~TraceThreadTest() override { std::filesystem::remove(iniPath_); }

  // A new window and script for the next case of a table.
  void StartAfresh() {
    window_ = std::make_unique<RecordingWindow>(resolver_);
    script_ = std::make_shared<ProbeScript>();
    script_->localPort = kLocalPort;
  }

  void Set(const char* key, int value) { store_.WriteInt("TrouteSettings", key, value); }

  // Starts the engine as the window does and waits for its end notice.
  TraceOutcome Run(const std::string& target = "198.18.2.2",
                   std::function<void(std::shared_ptr<ThreadQueue>)> whileRunning = {}) {
    auto* thread = new TraceThread(store_, target, 0,
                                   std::make_unique<ScriptedProbeLayer>(script_));
    std::shared_ptr<ThreadQueue> queue = StartTool(*window_, thread);
    if (whileRunning) whileRunning(queue);
    TraceOutcome outcome;
    outcome.result = window_->AwaitEnd(20000).value_or(-1);
    outcome.rows = window_->RowTexts();
    outcome.rawRows = window_->Rows();
    outcome.sent = script_->Sent();
    outcome.lamps = window_->Lamps();
    std::lock_guard lock(script_->mutex);
    outcome.socketsClosed = script_->closed;
    return outcome;
  }

  static inline int nextIni_ = 0;
  std::filesystem::path iniPath_;
  SettingsStore store_;
  ScriptedClock clock_{0xFFFFFF00u};  // the run crosses the tick counter's wrap
  std::shared_ptr<ScriptedResolver> resolver_ = std::make_shared<ScriptedResolver>();
  std::unique_ptr<RecordingWindow> window_ = std::make_unique<RecordingWindow>(resolver_);
  std::shared_ptr<ProbeScript> script_ = std::make_shared<ProbeScript>();
};

std::vector<std::string> Row(const char* no, const char* address, const char* time,
                             const char* status, const char* name = "") {
  return {no, address, name, time, status, ""};
}

std::vector<uint32_t> Sequences(const std::vector<SentProbe>& sent) {
  std::vector<uint32_t> values;
  for (const SentProbe& probe : sent) values.push_back(probe.icmp ? probe.sequence : probe.port);
  return values;
}

TEST_F(TraceThreadTest, AllAnsweringTraceIsIcmpOnlyWithOneSequencePerHop) {
  script_->respond = Path({{kRouter1, 3}, {kRouter2, 7}, {kTarget, 12}});
  const TraceOutcome run = Run();
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.rows.size(), 3u);
  EXPECT_EQ(run.rows[0], Row("    1", "198. 18.  0.  1", "    3ms", " ( ICMP )"));
  EXPECT_EQ(run.rows[1], Row("    2", "198. 18.  1.  2", "    7ms", " ( ICMP )"));
  EXPECT_EQ(run.rows[2], Row("    3", "198. 18.  2.  2", "   12ms", "到着 ( ICMP )"));
  EXPECT_EQ(run.rawRows[0].state, 3);
  EXPECT_EQ(run.rawRows[1].state, 3);
  EXPECT_EQ(run.rawRows[2].state, 5);
  ASSERT_EQ(run.sent.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(run.sent[i].icmp);
    EXPECT_EQ(run.sent[i].ttl, i + 1);
    EXPECT_EQ(run.sent[i].sequence, static_cast<uint32_t>(i));
    EXPECT_EQ(run.sent[i].length, 0u);
  }
  // The 100 ms pause between hops.
  EXPECT_EQ(run.sent[1].tick - run.sent[0].tick, 3u + 100u);
  EXPECT_TRUE(run.socketsClosed);
  EXPECT_TRUE(testing::AllLampsOff(run.lamps));
  EXPECT_TRUE(window_->EndedAfterAllRows());
}

TEST_F(TraceThreadTest, HopThatDropsIcmpIsRetriedWithUdpAndTheNextHopStartsWithIcmp) {
  Set("Timeout", 2);
  script_->respond = Path({{kRouter1}, {kRouter2, 20, false, true}, {kTarget}});
  const TraceOutcome run = Run();
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.rows.size(), 3u);
  // The time counts from the UDP probe that decided the hop.
  EXPECT_EQ(run.rows[1], Row("    2", "198. 18.  1.  2", "   20ms", " ( UDP )"));
  EXPECT_EQ(run.rows[2][4], "到着 ( ICMP )");
  ASSERT_EQ(run.sent.size(), 4u);
  EXPECT_TRUE(run.sent[1].icmp);
  EXPECT_FALSE(run.sent[2].icmp);
  EXPECT_EQ(run.sent[2].ttl, 2);
  EXPECT_EQ(run.sent[2].port, 51269);  // j = 2
  EXPECT_EQ(run.sent[2].length, 8u);
  EXPECT_EQ(run.sent[2].tick - run.sent[1].tick, 2000u);  // after the ICMP timeout
  EXPECT_TRUE(run.sent[3].icmp);
  EXPECT_EQ(run.sent[3].sequence, 3u);
}

TEST_F(TraceThreadTest, SilentHopGivesOneTimeoutRowAfterTwoTimeouts) {
  Set("Timeout", 1);
  script_->respond = Path({{kRouter1}, {kRouter2, 10, false, false}, {kTarget}});
  const TraceOutcome run = Run();
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.rows.size(), 3u);
  EXPECT_EQ(run.rows[1], Row("    2", "＜不明＞", "", "タイムアウト"));
  EXPECT_EQ(run.rawRows[1].state, 4);
  EXPECT_EQ(Sequences(run.sent), (std::vector<uint32_t>{0, 1, 51269, 3}));
  EXPECT_EQ(run.sent[3].tick - run.sent[1].tick, 1000u + 1000u + 100u);
}

TEST_F(TraceThreadTest, UdpFirstArrivesWithPortUnreachableOfTheTarget) {
  Set("Protocol", 1);
  script_->respond = Path({{kRouter1}, {kRouter2}, {kTarget}});
  const TraceOutcome run = Run();
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.rows.size(), 3u);
  EXPECT_EQ(run.rows[0][4], " ( UDP )");
  EXPECT_EQ(run.rows[2][4], "到着 ( UDP )");
  EXPECT_EQ(run.rawRows[2].state, 5);
  EXPECT_EQ(Sequences(run.sent), (std::vector<uint32_t>{51267, 51268, 51269}));
}

TEST_F(TraceThreadTest, UdpFirstFallsBackToIcmp) {
  Set("Protocol", 1);
  Set("Timeout", 1);
  script_->respond = Path({{kRouter1}, {kTarget, 10, true, false}});
  const TraceOutcome run = Run();
  ASSERT_EQ(run.rows.size(), 2u);
  EXPECT_EQ(run.rows[1][4], "到着 ( ICMP )");
  EXPECT_EQ(Sequences(run.sent), (std::vector<uint32_t>{51267, 51268, 2}));
}

TEST_F(TraceThreadTest, WithoutAnyIcmpSocketEveryAttemptGoesByUdp) {
  struct Case {
    int protocol;
    bool secondHopAnswersUdp;
    std::vector<uint32_t> sent;
    const char* secondHopStatus;
  };
  const Case cases[] = {
      {0, true, {51267, 51268, 51269}, " ( UDP )"},
      {1, true, {51267, 51268, 51269}, " ( UDP )"},
      // The retry of a silent hop is UDP again, to the next port.
      {0, false, {51267, 51268, 51269, 51270}, "タイムアウト"},
  };
  for (const Case& c : cases) {
    StartAfresh();
    script_->way = ProbeWay::kUdpOnly;
    Set("Protocol", c.protocol);
    Set("Timeout", 1);
    script_->respond = Path({{kRouter1}, {kRouter2, 10, true, c.secondHopAnswersUdp}, {kTarget}});
    const TraceOutcome run = Run();
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(run.rows.size(), 3u);
    EXPECT_EQ(run.rows[0], Row("    1", "198. 18.  0.  1", "   10ms", " ( UDP )"));
    EXPECT_EQ(run.rows[1][4], c.secondHopStatus);
    EXPECT_EQ(run.rows[2][4], "到着 ( UDP )");
    EXPECT_EQ(Sequences(run.sent), c.sent);
    for (const SentProbe& probe : run.sent) EXPECT_FALSE(probe.icmp);
    EXPECT_EQ(script_->Opened(), std::vector<ProbeUse>{ProbeUse::kEchoAndUdp});
  }
}

TEST_F(TraceThreadTest, RowTimeIsTheMicrosecondRoundTripRoundedDown) {
  for (const uint32_t extraUs : {0u, 1u, 999u}) {
    StartAfresh();
    script_->respond = [extraUs](const SentProbe& probe) -> std::vector<ScriptedAnswer> {
      ScriptedAnswer answer = IcmpAnswer(12, 0, 0, kTarget, probe.sequence & 0xFFFF);
      answer.extraUs = extraUs;
      return {answer};
    };
    const TraceOutcome run = Run();
    ASSERT_EQ(run.rows.size(), 1u);
    EXPECT_EQ(run.rows[0][3], "   12ms") << extraUs;
  }
}

TEST_F(TraceThreadTest, DestinationUnreachableEndsTheTrace) {
  struct Case {
    int protocol;
    int code;
    const char* status;
  };
  const Case cases[] = {
      {0, 1, "ホスト到着不可 ( ICMP )"},
      {1, 1, "ホスト到着不可 ( UDP )"},
      {0, 13, "フィルタリングによる禁止 ( ICMP )"},
  };
  for (const Case& c : cases) {
    StartAfresh();
    Set("Protocol", c.protocol);
    PathHop rejecting{kRouter2};
    rejecting.unreachableCode = c.code;
    script_->respond = Path({{kRouter1}, rejecting, {kTarget}});
    const TraceOutcome run = Run();
    EXPECT_EQ(run.result, 0) << c.status;
    ASSERT_EQ(run.rows.size(), 2u) << c.status;
    EXPECT_EQ(run.rows[1], Row("    2", "198. 18.  1.  2", "   10ms", c.status));
    EXPECT_EQ(run.rawRows[1].state, 6);
    EXPECT_EQ(run.sent.size(), 2u);
  }
}

TEST_F(TraceThreadTest, TosStatusIsCutToTheColumnWithoutSplittingACharacter) {
  for (int protocol : {0, 1}) {
    StartAfresh();
    Set("Protocol", protocol);
    PathHop rejecting{kRouter1};
    rejecting.unreachableCode = 11;
    script_->respond = Path({rejecting, {kTarget}});
    const TraceOutcome run = Run();
    ASSERT_EQ(run.rows.size(), 1u);
    EXPECT_EQ(run.rawRows[0].Text(4).size(), 35u);
    EXPECT_EQ(run.rows[0][4], protocol == 0 ? "ＴＯＳにネットワーク到着不可 ( ICMP"
                                            : "ＴＯＳにネットワーク到着不可 ( UDP ");
  }
}

TEST_F(TraceThreadTest, StartAndMaxHopBoundAnUnansweredTrace) {
  Set("StartHop", 5);
  Set("MaxHop", 7);
  Set("Timeout", 1);
  const TraceOutcome run = Run();
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.rows.size(), 3u);
  EXPECT_EQ(run.rows[0][0], "    5");
  EXPECT_EQ(run.rows[2][0], "    7");
  for (const auto& row : run.rows) EXPECT_EQ(row[4], "タイムアウト");
  ASSERT_EQ(run.sent.size(), 6u);
  EXPECT_EQ(run.sent.front().ttl, 5);
  EXPECT_EQ(run.sent.back().ttl, 7);
}

TEST_F(TraceThreadTest, StartHopAboveMaxHopProbesTheStartHopOnly) {
  struct Case {
    int start, max;
  };
  for (const Case c : {Case{9, 3}, Case{1, 0}, Case{2, -5}}) {
    StartAfresh();
    script_->respond = Path({{kRouter1}, {kRouter2}, {kTarget}});
    Set("StartHop", c.start);
    Set("MaxHop", c.max);
    const TraceOutcome run = Run();
    EXPECT_EQ(run.result, 0) << c.start << ".." << c.max;
    ASSERT_EQ(run.rows.size(), 1u) << c.start << ".." << c.max;
    EXPECT_EQ(run.sent.at(0).ttl, c.start);
  }
}

TEST_F(TraceThreadTest, ForeignAndStaleAnswersAreIgnoredWhileTheHopWaits) {
  Set("Protocol", 1);
  Set("Timeout", 1);
  script_->respond = [](const SentProbe& probe) -> std::vector<ScriptedAnswer> {
    if (!probe.icmp) {
      // Target ignores UDP after answers quoting another local port, an
      // earlier port, and a port unreachable from a router.
      return {UdpAnswer(5, 3, 3, kTarget, kLocalPort + 1, probe.port),
              UdpAnswer(6, 3, 3, kTarget, kLocalPort, probe.port - 1),
              UdpAnswer(7, 3, 3, kRouter1, kLocalPort, probe.port)};
    }
    const uint16_t sequence = probe.sequence & 0xFFFF;
    return {IcmpAnswer(10, 0, 0, kRouter1, sequence),            // another host's reply
            IcmpAnswer(20, 0, 0, kTarget, sequence - 1),         // an earlier attempt
            IcmpAnswer(30, 0, 0, kTarget, sequence)};            // the answer
  };
  const TraceOutcome run = Run();
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.rows.size(), 1u);
  EXPECT_EQ(run.rows[0], Row("    1", "198. 18.  2.  2", "   30ms", "到着 ( ICMP )"));
  EXPECT_EQ(Sequences(run.sent), (std::vector<uint32_t>{51267, 1}));
}

TEST_F(TraceThreadTest, AnswerAfterTheTimeoutDoesNotCount) {
  // Default 5 s: an answer 5001 ms late belongs to nobody, the retry decides.
  script_->respond = [](const SentProbe& probe) -> std::vector<ScriptedAnswer> {
    if (probe.icmp) return {IcmpAnswer(5001, 0, 0, kTarget, probe.sequence & 0xFFFF)};
    return {UdpAnswer(4999, 3, 3, kTarget, kLocalPort, probe.port)};
  };
  const TraceOutcome run = Run();
  ASSERT_EQ(run.rows.size(), 1u);
  EXPECT_EQ(run.rows[0][3], " 4999ms");
  EXPECT_EQ(run.rows[0][4], "到着 ( UDP )");
}

TEST_F(TraceThreadTest, SocketFailuresEndTheRunWithTheirCode) {
  // Open: nothing sent, no row.
  script_->openError = 10013;
  TraceOutcome run = Run();
  EXPECT_EQ(run.result, 10013);
  EXPECT_TRUE(run.rows.empty());
  EXPECT_TRUE(run.sent.empty());

  // Send at hop 2: hop 1 is still shown.
  StartAfresh();
  script_->respond = Path({{kRouter1}, {kRouter2}, {kTarget}});
  script_->sendToFail = 1;
  script_->sendError = 10051;
  run = Run();
  EXPECT_EQ(run.result, 10051);
  ASSERT_EQ(run.rows.size(), 1u);
  EXPECT_EQ(run.rows[0][4], " ( ICMP )");
  EXPECT_TRUE(run.socketsClosed);
  EXPECT_TRUE(testing::AllLampsOff(run.lamps));
}

TEST_F(TraceThreadTest, RejectedTargetsSendNothing) {
  struct Case {
    const char* target;
    int32_t result;
  };
  for (const Case c : {Case{"0.0.0.0", 4098}, Case{"no.such.host", 4098},
                       Case{"224.0.0.1", 4101}, Case{"240.0.0.1", 4101}}) {
    StartAfresh();
    const TraceOutcome run = Run(c.target);
    EXPECT_EQ(run.result, c.result) << c.target;
    EXPECT_TRUE(run.rows.empty());
    EXPECT_TRUE(run.sent.empty());
  }
}

TEST_F(TraceThreadTest, StopDuringAWaitEndsWithOneAndKeepsTheRows) {
  script_->respond = Path({{kRouter1}, {kRouter2, 10, false, false}, {kTarget}});
  script_->blockWhenSilent = true;
  const TraceOutcome run = Run("198.18.2.2", [&](std::shared_ptr<ThreadQueue> queue) {
    ASSERT_TRUE(window_->WaitForRows(1, 10000));
    queue->PostQuit();
  });
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.rows.size(), 1u);
  EXPECT_EQ(run.sent.size(), 2u);
  EXPECT_TRUE(run.socketsClosed);
  EXPECT_TRUE(testing::AllLampsOff(run.lamps));
}

TEST_F(TraceThreadTest, NamesAreLookedUpOncePerAddressWhenShown) {
  Set("NS Lookup", 1);
  Set("Timeout", 1);
  resolver_->byAddress[kRouter1] = {0, HostEntry{"router1.lab  ", {}, 4, {kRouter1}}};
  // Hop 2 times out; hops 3 and 4 are answered by router1 again.
  script_->respond = [](const SentProbe& probe) -> std::vector<ScriptedAnswer> {
    const uint16_t sequence = probe.sequence & 0xFFFF;
    if (!probe.icmp || probe.ttl == 2) return {};
    if (probe.ttl == 4) return {IcmpAnswer(1, 0, 0, kTarget, sequence)};
    return {IcmpAnswer(1, 11, 0, kRouter1, sequence)};
  };
  Set("MaxHop", 4);
  const TraceOutcome run = Run();
  ASSERT_EQ(run.rows.size(), 4u);
  EXPECT_EQ(run.rows[0][2], "router1.lab");
  EXPECT_EQ(run.rows[1][2], "");
  EXPECT_EQ(run.rows[2][2], "router1.lab");
  EXPECT_EQ(run.rows[3][2], "＜不明＞");
  EXPECT_EQ(window_->HostRequests(), 2);  // router1 once, the target once
}

TEST_F(TraceThreadTest, RowsFollowOnePer50MsPassWhateverElseWakesTheThread) {
  Set("NS Lookup", 1);
  for (uint32_t hop : {kRouter1, kRouter2, kTarget}) {
    resolver_->byAddress[hop] = {0, HostEntry{"hop.lab", {}, 4, {hop}}};
  }
  auto timing = std::make_unique<testing::RowTimingWindow>(resolver_);
  const testing::RowTimingWindow& window = *timing;
  window_ = std::move(timing);
  // Every hop is recorded at once on the scripted clock: only the passes space the rows.
  script_->respond = Path({{kRouter1}, {kRouter2}, {kTarget}});
  // Lookup completions wake the thread too; only a stop may cut a pass short.
  std::atomic<bool> ended{false};
  std::thread waker;
  const TraceOutcome run = Run("198.18.2.2", [&](std::shared_ptr<ThreadQueue> queue) {
    waker = std::thread([queue, &ended] {
      while (!ended) {
        queue->Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  });
  ended = true;
  waker.join();
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.rows.size(), 3u);
  // Less a millisecond of tick rounding.
  EXPECT_GE(window.ShortestRowGap(), std::chrono::milliseconds(49));
}

// A window that refuses every reverse lookup, as a resolver out of buffers would.
class RefusingReverseWindow : public RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;
  int32_t RequestHostByAddr(uint32_t, const IpAddress&) override { return 10055; }
};

TEST_F(TraceThreadTest, ARefusedNameLookupEndsTheRunWithItsCode) {
  Set("NS Lookup", 1);
  window_ = std::make_unique<RefusingReverseWindow>(resolver_);
  script_->respond = Path({{kRouter1}, {kRouter2}, {kTarget}});
  const TraceOutcome run = Run();
  EXPECT_EQ(run.result, 10055);  // WSAENOBUFS
  EXPECT_TRUE(run.rows.empty()) << "the first row waits for its name";
  EXPECT_TRUE(run.socketsClosed);
  EXPECT_TRUE(testing::AllLampsOff(run.lamps));
}

TEST_F(TraceThreadTest, SettingsAreTakenWhenTheTraceIsCreated) {
  Set("MaxHop", 2);
  Set("Timeout", 1);
  auto* thread = new TraceThread(store_, "198.18.2.2", 0,
                                 std::make_unique<ScriptedProbeLayer>(script_));
  Set("MaxHop", 10);  // a dialog's OK during the run is for the next one
  StartTool(*window_, thread);
  EXPECT_EQ(window_->WaitForEnd(20000), 0);
  EXPECT_EQ(window_->RowTexts().size(), 2u);
}

}  // namespace
}  // namespace vireo
