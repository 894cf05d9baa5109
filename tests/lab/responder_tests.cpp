// The lab responder answers (or fails to answer) exactly as scripted.
#include "lab_network.h"
#include "lab_process.h"
#include "raw_probe.h"
#include "responder_options.h"

#include <cerrno>
#include <cstring>
#include <regex>
#include <utility>

namespace {

using namespace std::chrono_literals;
using namespace lab_test;

// A raw ICMP socket opened inside the client's namespace.
class ClientSocket {
 public:
  explicit ClientSocket(lab::ChainLab& chain) {
    lab::ScopedNamespace inside = chain.lab.Enter(chain.client);
    fd_ = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  }
  ~ClientSocket() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  void Send(const std::vector<uint8_t>& message, const std::string& to) const {
    const sockaddr_in target = SocketAddress(to);
    ASSERT_EQ(sendto(fd_, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                     sizeof target),
              static_cast<ssize_t>(message.size()))
        << std::strerror(errno);
  }

 private:
  int fd_ = -1;
};

// A UDP socket of the client bound to the port; it holds -1 when that fails.
FileDescriptor ClientUdpSocket(lab::ChainLab& chain, uint16_t port) {
  int udp;
  {
    lab::ScopedNamespace inside = chain.lab.Enter(chain.client);
    udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  }
  const sockaddr_in local = SocketAddress("0.0.0.0", port);
  if (udp >= 0 && bind(udp, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    close(udp);
    udp = -1;
  }
  return FileDescriptor(udp);
}

// The source and destination port of the UDP datagram an ICMP error quotes.
std::pair<uint16_t, uint16_t> QuotedPorts(const uint8_t* quoted) {
  const uint8_t* udp = quoted + (quoted[0] & 0x0F) * 4u;
  return {static_cast<uint16_t>(udp[0] << 8 | udp[1]), static_cast<uint16_t>(udp[2] << 8 | udp[3])};
}

bool ChecksumHolds(const Received& reply) {
  return lab::InternetChecksum(reply.icmp(), reply.icmpLength()) == 0;
}

TEST(Responder, AnswersEchoAsScripted) {
  LAB_REQUIRE();
  struct Case {
    std::vector<std::string> options;
    int requests;                    // echo requests sent, sequences 1..n
    std::vector<uint16_t> answered;  // sequences answered, one entry per reply
    std::string source;              // "" : the probed address
    uint16_t identifier;
    bool checksumHolds;
  } cases[] = {
      {{}, 1, {1}, "", 0x1234, true},
      {{"--from", "198.18.2.9"}, 1, {1}, "198.18.2.9", 0x1234, true},
      {{"--identifier", "4242"}, 1, {1}, "", 4242, true},
      {{"--bad-checksum"}, 1, {1}, "", 0x1234, false},
      {{"--twice"}, 1, {1, 1}, "", 0x1234, true},
      {{"--silent"}, 2, {}, "", 0x1234, true},
      {{"--only", "2"}, 3, {2}, "", 0x1234, true},
  };
  lab::ChainLab chain;
  ClientSocket client(chain);
  ASSERT_GE(client.get(), 0);
  for (const auto& c : cases) {
    const std::string name = lab::JoinCommand(c.options);
    lab::Process responder = chain.lab.SpawnResponder(chain.target, c.options);
    for (int sequence = 1; sequence <= c.requests; ++sequence) {
      client.Send(IcmpRequest(8, 0x1234, static_cast<uint16_t>(sequence), 24), chain.targetAddress);
    }
    ASSERT_TRUE(responder.WaitForOutput("request " + std::to_string(c.requests) + ":")) << responder.Output();
    const auto replies = CollectUntil(client.get(), 300ms, 0);
    ASSERT_EQ(replies.size(), c.answered.size()) << name << "\n" << responder.Output();
    for (size_t i = 0; i < replies.size(); ++i) {
      EXPECT_EQ(replies[i].Field16(6), c.answered[i]) << name;
      EXPECT_EQ(replies[i].Field16(4), c.identifier) << name;
      EXPECT_EQ(replies[i].source, lab::Address(c.source.empty() ? chain.targetAddress : c.source)) << name;
      EXPECT_EQ(ChecksumHolds(replies[i]), c.checksumHolds) << name;
      EXPECT_EQ(replies[i].icmpLength(), 24u) << name << ": the request's data comes back";
    }
    EXPECT_EQ(responder.Stop(), 0) << name << "\n" << responder.Output();
  }
}

TEST(Responder, DelaysRepliesAndGivesEchoBackToTheKernelWhenStopped) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  lab::Process responder = chain.lab.SpawnResponder(chain.target, {"--delay", "200"});
  EXPECT_EQ(chain.lab.Output(chain.target, "cat /proc/sys/net/ipv4/icmp_echo_ignore_all"), "1\n");
  ASSERT_EQ(chain.lab.Run(chain.client, "ping -n -c1 -W2 " + chain.targetAddress), 0) << chain.lab.LastOutput();
  std::smatch time;
  const std::string output = chain.lab.LastOutput();
  ASSERT_TRUE(std::regex_search(output, time, std::regex("time=([0-9.]+) ms"))) << output;
  EXPECT_GE(std::stod(time[1]), 200.0);

  EXPECT_EQ(responder.Stop(), 0) << "ends cleanly on SIGTERM\n" << responder.Output();
  EXPECT_EQ(chain.lab.Output(chain.target, "cat /proc/sys/net/ipv4/icmp_echo_ignore_all"), "0\n");
  EXPECT_EQ(chain.lab.Run(chain.client, "ping -n -c1 -W1 " + chain.targetAddress), 0) << chain.lab.LastOutput();
}

TEST(Responder, AnswersAddressMaskRequestsAndLeavesEchoToTheKernel) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  lab::Process responder = chain.lab.SpawnResponder(chain.target, {"--mask", "255.255.252.0", "--kernel-echo"});
  ClientSocket client(chain);
  ASSERT_GE(client.get(), 0);
  client.Send(IcmpRequest(17, 0x0bad, 5, 12), chain.targetAddress);
  const auto replies = CollectUntil(client.get(), 300ms, 18);
  ASSERT_EQ(replies.size(), 1u) << responder.Output();
  EXPECT_EQ(replies[0].source, lab::Address(chain.targetAddress));
  EXPECT_EQ(replies[0].icmpLength(), 12u);
  EXPECT_EQ(replies[0].Field16(4), 0x0bad);
  EXPECT_EQ(replies[0].Field16(6), 5);
  EXPECT_EQ(std::vector<uint8_t>(replies[0].icmp() + 8, replies[0].icmp() + 12),
            (std::vector<uint8_t>{255, 255, 252, 0}));
  EXPECT_TRUE(ChecksumHolds(replies[0]));
  EXPECT_EQ(chain.lab.Run(chain.client, "ping -n -c1 -W1 " + chain.targetAddress), 0) << chain.lab.LastOutput();
}

TEST(Responder, AnswersUdpWithPortUnreachableQuotingTheChosenSourcePort) {
  LAB_REQUIRE();
  struct Case {
    std::vector<std::string> options;
    bool ownPort;  // the quote carries the probe's real source port
  } cases[] = {
      {{"--udp-unreachable", "--kernel-echo"}, true},
      {{"--udp-unreachable", "--kernel-echo", "--quote-source-port", "4000"}, false},
  };
  lab::ChainLab chain;
  ClientSocket client(chain);
  ASSERT_GE(client.get(), 0);
  const FileDescriptor udpSocket = ClientUdpSocket(chain, 45000);
  const int udp = udpSocket.get();
  ASSERT_GE(udp, 0) << std::strerror(errno);
  for (const auto& c : cases) {
    const std::string name = lab::JoinCommand(c.options);
    lab::Process responder = chain.lab.SpawnResponder(chain.target, c.options);
    const sockaddr_in target = SocketAddress(chain.targetAddress, 33434);
    ASSERT_EQ(sendto(udp, "probe", 5, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target), 5);
    // The kernel's own port unreachable is held back: exactly one arrives.
    const auto errors = CollectUntil(client.get(), 300ms, 3);
    ASSERT_EQ(errors.size(), 1u) << name << "\n" << responder.Output();
    const Received& error = errors[0];
    EXPECT_EQ(error.icmp()[1], 3) << "port unreachable";
    EXPECT_EQ(error.source, lab::Address(chain.targetAddress));
    EXPECT_TRUE(ChecksumHolds(error));
    const uint8_t* quoted = error.icmp() + 8;
    const size_t quotedHeader = (quoted[0] & 0x0F) * 4u;
    ASSERT_GE(error.icmpLength(), 8 + quotedHeader + 8);
    EXPECT_EQ(quoted[9], IPPROTO_UDP);
    const auto [sourcePort, destinationPort] = QuotedPorts(quoted);
    EXPECT_EQ(sourcePort, c.ownPort ? 45000 : 4000) << name;
    EXPECT_EQ(destinationPort, 33434) << name;
    EXPECT_EQ(responder.Stop(), 0) << name << "\n" << responder.Output();
  }
  // With the responder gone the kernel answers again.
  EXPECT_EQ(chain.lab.Output(chain.target, "nft list ruleset"), "");
}

TEST(Responder, AnswersEchoAndUdpWithTimeExceededQuotingTheProbe) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  lab::Process responder = chain.lab.SpawnResponder(chain.target, {"--time-exceeded"});
  ClientSocket client(chain);
  ASSERT_GE(client.get(), 0);

  const auto request = IcmpRequest(8, 0x0777, 9, 16);
  client.Send(request, chain.targetAddress);
  {
    const FileDescriptor udp = ClientUdpSocket(chain, 45001);
    ASSERT_GE(udp.get(), 0) << std::strerror(errno);
    const sockaddr_in target = SocketAddress(chain.targetAddress, 33434);
    ASSERT_EQ(sendto(udp.get(), "probe", 5, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target), 5);
  }
  ASSERT_TRUE(responder.WaitForOutput("reply 2:")) << responder.Output();

  // Exactly two answers: no echo reply, no port unreachable of the kernel.
  const auto all = CollectUntil(client.get(), 300ms, -1);
  ASSERT_EQ(all.size(), 2u) << responder.Output();
  for (const Received& error : all) {
    EXPECT_EQ(error.source, lab::Address(chain.targetAddress));
    EXPECT_EQ(error.icmp()[0], 11);
    EXPECT_EQ(error.icmp()[1], 0);
    EXPECT_TRUE(ChecksumHolds(error));
    const uint8_t* quoted = error.icmp() + 8;
    const size_t quotedHeader = (quoted[0] & 0x0F) * 4u;
    ASSERT_EQ(error.icmpLength(), 8 + quotedHeader + 8);
    EXPECT_EQ(quoted[8], 62) << "the TTL the probe arrived with";
    const uint8_t* transport = quoted + quotedHeader;
    if (quoted[9] == IPPROTO_ICMP) {
      EXPECT_EQ(std::vector<uint8_t>(transport, transport + 8),
                std::vector<uint8_t>(request.begin(), request.begin() + 8));
    } else {
      EXPECT_EQ(quoted[9], IPPROTO_UDP);
      EXPECT_EQ(QuotedPorts(quoted), (std::pair<uint16_t, uint16_t>{45001, 33434}));
    }
  }
  EXPECT_NE(all[0].bytes[20 + 8 + 9], all[1].bytes[20 + 8 + 9]) << "one quotes the echo, one the UDP probe";
  EXPECT_EQ(responder.Stop(), 0) << responder.Output();
}

TEST(Responder, RefusesToRunOutsideALabNamespace) {
  const lab::CommandResult result = lab::RunCommand({lab::ResponderPath(), "--silent"}, 10s);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.output.find("refusing to run outside a lab network namespace"), std::string::npos)
      << result.output;
}

TEST(ResponderOptions, RejectsWhatItCannotDo) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // part of the message
  } cases[] = {
      {{"--from", "10.0.0.1"}, "lab address"},
      {{"--from"}, "needs a value"},
      {{"--delay", "-5"}, "milliseconds"},
      {{"--identifier", "65536"}, "0 to 65535"},
      {{"--mask", "255.255.0"}, "dotted mask"},
      {{"--only", "0"}, "request number"},
      {{"--quote-source-port", "4000"}, "only applies with --udp-unreachable"},
      {{"--time-exceeded", "--kernel-echo"}, "--time-exceeded answers echo and UDP itself"},
      {{"--time-exceeded", "--udp-unreachable"}, "--time-exceeded answers echo and UDP itself"},
      {{"--loud"}, "unknown option"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(lab::ParseResponderOptions(c.args, error).has_value()) << lab::JoinCommand(c.args);
    EXPECT_NE(error.find(c.error), std::string::npos) << lab::JoinCommand(c.args) << ": " << error;
  }
  std::string error;
  const auto options = lab::ParseResponderOptions(
      {"--delay", "20", "--from", "198.19.255.1", "--mask", "255.255.255.0", "--only", "3", "--twice"}, error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(options->delayMs, 20);
  EXPECT_EQ(*options->from, lab::Address("198.19.255.1"));
  EXPECT_EQ(*options->mask, lab::Address("255.255.255.0"));
  EXPECT_EQ(options->only, 3);
  EXPECT_TRUE(options->twice);
}

}  // namespace
