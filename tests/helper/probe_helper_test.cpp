// vireo-probe as a process: started through the program's channel, checked
// over its socket with requests the channel itself would never send, and
// watched through /proc.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "helper/probe_helper.h"
#include "net/probe_protocol.h"
#include "net/helper_channel.h"
#include "net/probe_socket.h"
#include "net/socket_error.h"
#include "support/capable_helper.h"
#include "support/thread_credentials.h"
#include "tests/net/socket_test_support.h"

namespace vireo {
namespace {

namespace protocol = probe_protocol;
using protocol::Refusal;

const IpAddress kLoopback = IpAddress::FromIPv4(htonl(INADDR_LOOPBACK));

// "Name:\tvalue" lines of /proc/PID/status.
std::map<std::string, std::string> ProcessStatus(pid_t pid) {
  std::map<std::string, std::string> fields;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const auto value = line.find_first_not_of(" \t", colon + 1);
    fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return fields;
}

std::string Environment(pid_t pid) {
  std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
  std::stringstream text;
  text << environ.rdbuf();
  return text.str();
}

// The helper's reply to raw request bytes written straight to its socket.
std::optional<protocol::Done> AskRaw(int socket, const std::vector<uint8_t>& bytes) {
  if (send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) return std::nullopt;
  for (;;) {
    pollfd watched{socket, POLLIN, 0};
    if (poll(&watched, 1, 3000) <= 0) return std::nullopt;
    uint8_t reply[protocol::kLargestMessage];
    const ssize_t received = recv(socket, reply, sizeof reply, 0);
    if (received <= 0) return std::nullopt;
    const auto message = protocol::DecodeHelperMessage(reply, static_cast<std::size_t>(received));
    if (message && message->kind == protocol::ReplyKind::kDone) return message->done;
  }
}

std::vector<uint8_t> Encoded(protocol::RequestKind kind, const char* address, uint8_t ttl = 0) {
  protocol::Request request;
  request.kind = kind;
  request.requestId = 99;
  request.address = *IpAddress::Parse(address);
  request.ttl = ttl;
  const protocol::RequestBytes bytes = protocol::EncodeRequest(request);
  return {bytes.begin(), bytes.end()};
}

std::optional<ProbeReply> AwaitAnswer(HelperChannel& channel, ClassifyMode mode,
                                      std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    ProbeReply reply;
    if (!channel.Receive(mode, reply)) return std::nullopt;
    if (reply.type != kNothingPending) return reply;
    pollfd watched{channel.Handle(), POLLIN, 0};
    poll(&watched, 1, 50);
  }
  return std::nullopt;
}

class ProbeHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      if (testing::LabRequired()) FAIL() << "needs root";
      GTEST_SKIP() << "needs root";
    }
    SetProbeHelperPathForTesting(VIREO_PROBE_HELPER);
  }
  void TearDown() override { SetProbeHelperPathForTesting({}); }
};

TEST_F(ProbeHelperTest, RefusesWhatIsNotProbingAndGoesOnServing) {
  RUN_IN_PRIVATE_LOOPBACK([&] {
    HelperChannel channel;
    ASSERT_EQ(channel.Open(IpAddress()), 0) << LastSocketError();
    using protocol::RequestKind;
    std::vector<uint8_t> packet = Encoded(RequestKind::kOpen, "0.0.0.0");
    packet[2] = AF_PACKET;
    std::vector<uint8_t> tcp = Encoded(RequestKind::kOpen, "0.0.0.0");
    tcp[3] = IPPROTO_TCP;
    std::vector<uint8_t> oversized = Encoded(RequestKind::kEcho, "127.0.0.1", 64);
    oversized.resize(4096, 0xAA);
    std::vector<uint8_t> bigPayload = Encoded(RequestKind::kEcho, "127.0.0.1", 64);
    bigPayload[13] = 0x80;  // 32768 bytes
    struct Case {
      const char* what;
      std::vector<uint8_t> bytes;
      Refusal refusal;
      int32_t code;
    } const cases[] = {
        {"garbage", {1, 2, 3}, Refusal::kSize, 10022},
        {"oversized", oversized, Refusal::kSize, 10022},
        {"a packet socket", packet, Refusal::kFamily, 10047},
        {"a TCP raw socket", tcp, Refusal::kProtocol, 10022},
        {"a payload above the limit", bigPayload, Refusal::kPayload, 10040},
        {"the limited broadcast", Encoded(RequestKind::kEcho, "255.255.255.255", 64),
         Refusal::kTarget, 10013},
        {"a multicast group", Encoded(RequestKind::kEcho, "224.0.0.1", 64), Refusal::kTarget,
         10013},
        // Loopback's own broadcast: the helper never allows broadcast, so
        // the kernel refuses it as it would for a subnet's.
        {"a subnet broadcast", Encoded(RequestKind::kMask, "127.255.255.255"), Refusal::kAccepted,
         10013},
    };
    for (const Case& c : cases) {
      const auto done = AskRaw(channel.Handle(), c.bytes);
      ASSERT_TRUE(done) << c.what;
      EXPECT_EQ(done->refusal, c.refusal) << c.what;
      EXPECT_EQ(done->code, c.code) << c.what;
    }
    ASSERT_TRUE(channel.SendEcho(kLoopback, 64, 5, 56)) << LastSocketError();
    const auto reply = AwaitAnswer(channel, ClassifyMode::kEcho, std::chrono::seconds(3));
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (ProbeReply{kLoopback, 0, 0, 64, 5, 0}));
    EXPECT_GE(reply->rttUs, 0);
    EXPECT_GT(reply->arrivalNs, 0);
  });
}

TEST_F(ProbeHelperTest, PassesOnNoAnswerToAnotherSocketsEchoes) {
  RUN_IN_PRIVATE_LOOPBACK([&] {
    HelperChannel channel;
    ASSERT_EQ(channel.Open(IpAddress()), 0) << LastSocketError();
    ProbeSocket other;  // another program's raw socket, another identifier
    ASSERT_TRUE(other.Open());
    for (uint16_t sequence = 0; sequence < 5; ++sequence) {
      ASSERT_TRUE(other.SendEcho(kLoopback.ipv4(), 64, sequence, 8));
    }
    ASSERT_TRUE(testing::AwaitReply(other, ClassifyMode::kEcho));
    EXPECT_FALSE(AwaitAnswer(channel, ClassifyMode::kEcho, std::chrono::milliseconds(200)));
    // Its own mask request, unanswered on loopback, and its own echo.
    ASSERT_TRUE(channel.SendMaskRequest(kLoopback.ipv4(), 1)) << LastSocketError();
    ASSERT_TRUE(channel.SendEcho(kLoopback, 64, 3, 8)) << LastSocketError();
    const auto reply = AwaitAnswer(channel, ClassifyMode::kEcho, std::chrono::seconds(3));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->sequence, 3);
  });
}

// A program cannot make it send faster than its burst and rate allow.
TEST_F(ProbeHelperTest, SendsNoFasterThanItsRate) {
  RUN_IN_PRIVATE_LOOPBACK([&] {
    HelperChannel channel;
    ASSERT_EQ(channel.Open(IpAddress()), 0) << LastSocketError();
    constexpr int kBeyond = 100;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < ProbeHelper::kBurst + kBeyond; ++i) {
      ASSERT_TRUE(channel.SendEcho(kLoopback, 64, static_cast<uint16_t>(i), 0)) << LastSocketError();
      ProbeReply drained;
      while (channel.Receive(ClassifyMode::kEcho, drained) && drained.type != kNothingPending) {
      }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // The sends beyond the burst come at most kPerSecond a second.
    EXPECT_GE(took, std::chrono::milliseconds(kBeyond * 1000 / ProbeHelper::kPerSecond - 10));
  });
}

// Started by root it may empty its bounding set; started by an ordinary user
// from a file with cap_net_raw+ep it cannot, but keeps CAP_NET_RAW alone.
TEST_F(ProbeHelperTest, KeepsCapNetRawAloneNoNewPrivilegesAndNoEnvironment) {
  const std::string capable = testing::CapableHelper();
  ASSERT_FALSE(capable.empty()) << "setcap on a copy of the helper failed";
  for (const bool root : {true, false}) {
    std::thread([&] {
      if (!root) {
        SetProbeHelperPathForTesting(capable);
        ASSERT_TRUE(testing::DropThreadToNobody());
      }
      HelperChannel channel;
      ASSERT_EQ(channel.Open(IpAddress()), 0) << root;
      const auto status = ProcessStatus(channel.HelperPid());
      EXPECT_EQ(status.at("CapPrm"), "0000000000002000") << root;
      EXPECT_EQ(status.at("CapEff"), "0000000000002000") << root;
      EXPECT_EQ(status.at("CapInh"), "0000000000000000") << root;
      EXPECT_EQ(status.at("CapAmb"), "0000000000000000") << root;
      if (root) {
        EXPECT_EQ(status.at("CapBnd"), "0000000000000000");
      }
      EXPECT_EQ(status.at("NoNewPrivs"), "1") << root;
      EXPECT_EQ(Environment(channel.HelperPid()), "") << root;
    }).join();
  }
}

TEST_F(ProbeHelperTest, EndsWithinASecondWhenItsProgramIsKilled) {
  // The helper's new parent, once its program is gone, so that it can be reaped here.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t program = fork();
  if (program == 0) {
    HelperChannel channel;
    const pid_t helper = channel.Open(IpAddress()) == 0 ? channel.HelperPid() : -1;
    [[maybe_unused]] auto written = write(report[1], &helper, sizeof helper);
    pause();
    _exit(0);
  }
  close(report[1]);
  pid_t helper = -1;
  ASSERT_EQ(read(report[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
  close(report[0]);
  ASSERT_GT(helper, 0);
  ASSERT_EQ(kill(program, SIGKILL), 0);
  ASSERT_EQ(waitpid(program, nullptr, 0), program);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  pid_t reaped = 0;
  while ((reaped = waitpid(helper, nullptr, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(reaped, helper) << "the helper outlived its program by a second";
  if (reaped == 0) {
    kill(helper, SIGKILL);
    waitpid(helper, nullptr, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace vireo
