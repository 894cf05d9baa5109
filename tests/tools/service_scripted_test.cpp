// The service search's reachability check and UDP probes on a scripted probe
// layer, in each way the system may allow.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "support/recording_window.h"
#include "support/scripted_probe_layer.h"
#include "support/tool_start.h"
#include "tools/service_search_thread.h"
#include "tools/service_test_support.h"

namespace vireo {
namespace {

using testing::kPortScanSection;
using testing::ProbeScript;
using testing::RecordingWindow;
using testing::ScopedScriptedLayers;
using testing::ScriptedAnswer;
using testing::ScriptedClock;
using testing::SentProbe;
using testing::TempSettings;

constexpr uint16_t kLocalPort = 40100;
constexpr uint16_t kPort = 4321;

// Echo is answered by the target; a UDP probe gets port unreachable.
std::vector<ScriptedAnswer> Respond(const SentProbe& probe) {
  ScriptedAnswer answer;
  answer.delayMs = 3;
  answer.reply.responder = probe.destination;
  if (probe.icmp) {
    answer.reply.sequence = static_cast<uint16_t>(probe.sequence);
    return {answer};
  }
  answer.mode = ClassifyMode::kUdpError;
  answer.reply.type = 3;
  answer.reply.code = 3;
  answer.reply.sequence = kLocalPort;
  answer.reply.extra = probe.port;
  return {answer};
}

TEST(ServiceSearchScripted, ReachabilityAndPortsInEveryWay) {
  struct Case {
    ProbeWay way;
    int tcp;
    bool answerYes;
    std::vector<int32_t> questions;
    int32_t result;
    std::size_t rows;
  };
  const Case cases[] = {
      {ProbeWay::kRaw, 0, true, {}, 0, 1},
      {ProbeWay::kDatagram, 0, true, {}, 0, 1},
      // No ICMP socket at all: the host is not confirmed, so the user is
      // asked; the UDP probes themselves still read port unreachable.
      {ProbeWay::kUdpOnly, 0, true, {1030}, 0, 1},
      {ProbeWay::kUdpOnly, 1, false, {1030}, 1, 0},
  };
  for (const Case& c : cases) {
    ScriptedClock clock(5000);
    auto script = std::make_shared<ProbeScript>();
    script->way = c.way;
    script->localPort = kLocalPort;
    script->respond = Respond;
    ScopedScriptedLayers layers(script);
    TempSettings settings(kPortScanSection, {{"TCP Mode", c.tcp},
                                             {"StartPort", kPort},
                                             {"EndPort", kPort},
                                             {"ErrorDisplay", 1},
                                             {"InquiryType", 2}});
    RecordingWindow window;
    window.AnswerQuestions(c.answerYes);
    StartTool(window, new ServiceSearchThread(settings.Store(), "127.0.0.1", 0));
    const std::string what = std::to_string(static_cast<int>(c.way)) + (c.tcp ? " tcp" : " udp");
    EXPECT_EQ(window.WaitForEnd(20000).value_or(-1), c.result) << what;
    EXPECT_EQ(window.Questions(), c.questions) << what;
    // The question says why: no echo could be sent at all.
    EXPECT_EQ(window.QuestionReasons(),
              c.questions.empty() ? std::vector<int32_t>{} : std::vector<int32_t>{kNoEchoRightReason})
        << what;
    ASSERT_EQ(window.RowTexts().size(), c.rows) << what;
    const std::vector<SentProbe> sent = script->Sent();
    const std::size_t echoes = c.way == ProbeWay::kUdpOnly ? 0 : 3;
    ASSERT_EQ(sent.size(), echoes + (c.tcp ? 0 : c.rows)) << what;
    if (!c.tcp && c.rows == 1) {
      EXPECT_FALSE(sent.back().icmp);
      EXPECT_EQ(sent.back().port, kPort);
      EXPECT_EQ(script->Opened().back(), ProbeUse::kUdp);
    }
  }
}

// An ICMP error quoting the reachability echo is an answer, but not a
// confirmation: the user is asked, and No ends the run before any port.
TEST(ServiceSearchScripted, AnErrorAnsweringTheEchoLeavesTheHostUnconfirmed) {
  const std::pair<int, int> errors[] = {{3, 1}, {3, 13}, {11, 0}, {12, 0}};
  for (const auto& [type, code] : errors) {
    ScriptedClock clock(5000);
    auto script = std::make_shared<ProbeScript>();
    script->localPort = kLocalPort;
    script->respond = [type, code](const SentProbe& probe) {
      std::vector<ScriptedAnswer> answers = Respond(probe);
      if (probe.icmp) {
        answers[0].reply.type = type;
        answers[0].reply.code = code;
      }
      return answers;
    };
    ScopedScriptedLayers layers(script);
    TempSettings settings(kPortScanSection, {{"StartPort", kPort}, {"EndPort", kPort}});
    RecordingWindow window;
    window.AnswerQuestions(false);
    StartTool(window, new ServiceSearchThread(settings.Store(), "127.0.0.1", 0));
    const std::string what = std::to_string(type) + "/" + std::to_string(code);
    EXPECT_EQ(window.WaitForEnd(20000).value_or(-1), 1) << what;
    EXPECT_EQ(window.Questions(), std::vector<int32_t>{1030}) << what;
    EXPECT_EQ(window.QuestionReasons(), std::vector<int32_t>{0}) << "the echoes went out: no reason line";
    EXPECT_TRUE(window.RowTexts().empty()) << what;
    EXPECT_EQ(script->Sent().size(), 3u) << what;
  }
}

}  // namespace
}  // namespace vireo
