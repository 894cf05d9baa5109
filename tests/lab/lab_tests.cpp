// The lab itself: real kernels route and answer, the responder misbehaves on
// request, and nothing is left behind.
#include "lab_network.h"
#include "lab_process.h"
#include "raw_probe.h"
#include "support/thread_credentials.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace lab_test;

ino_t NetworkNamespaceOfThisThread() {
  struct stat info {};
  stat("/proc/thread-self/ns/net", &info);
  return info.st_ino;
}

std::vector<std::string> NamespacesStartingWith(const std::string& prefix) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/run/netns", ignored)) {
    const std::string name = entry.path().filename();
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  }
  return found;
}

TEST(ChainLab, RoutersAnswerTtlExceededAndTheTargetAnswersEcho) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  struct Case {
    std::string ttl;
    int status;
    std::string expected;
    std::string destination;
  } cases[] = {
      {"1", 1, "From " + chain.router1Address + " icmp_seq=1 Time to live exceeded", chain.targetAddress},
      {"2", 1, "From " + chain.router2Address + " icmp_seq=1 Time to live exceeded", chain.targetAddress},
      {"3", 0, "64 bytes from " + chain.targetAddress, chain.targetAddress},
      // Right after the time-exceeded answers: no rate limit holds it back.
      {"64", 1, "From " + chain.router1Address + " icmp_seq=1 Destination Net Unreachable", "198.18.9.9"},
      {"64", 0, "64 bytes from " + chain.router1FarAddress, chain.router1FarAddress},
      {"64", 0, "64 bytes from " + chain.router2FarAddress, chain.router2FarAddress},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chain.lab.Run(chain.client, "ping -n -c1 -W1 -t" + c.ttl + " " + c.destination), c.status)
        << "TTL " << c.ttl;
    EXPECT_NE(chain.lab.LastOutput().find(c.expected), std::string::npos)
        << "TTL " << c.ttl << ":\n" << chain.lab.LastOutput();
  }
}

TEST(ChainLab, RoutersAnswerEveryProbeWithoutRateLimit) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const std::string output =
      chain.lab.Output(chain.client, "ping -n -c30 -i0.002 -W1 -t1 " + chain.targetAddress);
  const std::regex answer("From 198\\.18\\.0\\.1 icmp_seq=[0-9]+ Time to live exceeded");
  const auto answers = std::distance(std::sregex_iterator(output.begin(), output.end(), answer),
                                     std::sregex_iterator());
  EXPECT_EQ(answers, 30) << output;
}

TEST(ChainLab, HopsMatchTraceroute) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const std::string trace =
      chain.lab.Output(chain.client, "traceroute -I -n -q1 -w1 -m4 " + chain.targetAddress);
  EXPECT_TRUE(std::regex_search(trace, std::regex(" 1  198\\.18\\.0\\.1 "))) << trace;
  EXPECT_TRUE(std::regex_search(trace, std::regex(" 2  198\\.18\\.1\\.2 "))) << trace;
  EXPECT_TRUE(std::regex_search(trace, std::regex(" 3  198\\.18\\.2\\.2 "))) << trace;
}

// The same chain in IPv6, for ping as root (raw socket) and as nobody (ping
// socket, allowed by the namespace's ping_group_range as for IPv4).
TEST(ChainLab, IPv6RoutersAnswerHopLimitExceededAndTheTargetAnswersEcho) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  ASSERT_EQ(chain.lab.Run(chain.client, "sysctl -w net.ipv4.ping_group_range='65534 65534'"), 0);
  struct Case {
    std::string hops;
    int status;
    std::string expected;
    std::string destination;
  } cases[] = {
      {"1", 1, "From " + chain.router1Address6 + " icmp_seq=1 Time exceeded: Hop limit", chain.targetAddress6},
      {"2", 1, "From " + chain.router2Address6 + " icmp_seq=1 Time exceeded: Hop limit", chain.targetAddress6},
      {"3", 0, "64 bytes from " + chain.targetAddress6 + ": icmp_seq=1 ttl=62", chain.targetAddress6},
      {"64", 1, "From " + chain.router1Address6 + " icmp_seq=1 Destination unreachable: No route",
       "2001:db8:18:9::9"},
      {"64", 0, "64 bytes from " + chain.router1FarAddress6, chain.router1FarAddress6},
      {"64", 0, "64 bytes from " + chain.router2FarAddress6, chain.router2FarAddress6},
  };
  for (const bool unprivileged : {false, true}) {
    for (const auto& c : cases) {
      const std::string args = "-6 -n -c1 -W1 -t" + c.hops + " " + c.destination;
      const std::string command = unprivileged ? vireo::testing::AsNobody("ping", args) : "ping " + args;
      EXPECT_EQ(chain.lab.Run(chain.client, command), c.status) << command;
      EXPECT_NE(chain.lab.LastOutput().find(c.expected), std::string::npos)
          << command << ":\n" << chain.lab.LastOutput();
    }
  }
  const std::string output =
      chain.lab.Output(chain.client, "ping -6 -n -c30 -i0.002 -W1 -t1 " + chain.targetAddress6);
  EXPECT_NE(output.find("30 packets transmitted, 0 received, +30 errors"), std::string::npos)
      << "every probe answered, no rate limit:\n" << output;
}

TEST(ChainLab, IPv6HopsMatchTracerouteAndTracepath) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const std::string hops = " 1  2001:db8:18::1 [^\\n]*\n 2  2001:db8:18:1::2 [^\\n]*\n 3  2001:db8:18:2::2 ";
  const std::string icmp =
      chain.lab.Output(chain.client, "traceroute -6 -I -n -q1 -w1 -m4 " + chain.targetAddress6);
  EXPECT_TRUE(std::regex_search(icmp, std::regex(hops))) << icmp;
  const std::string udp = chain.lab.Output(
      chain.client, vireo::testing::AsNobody("traceroute", "-6 -n -q1 -w1 -m4 " + chain.targetAddress6));
  EXPECT_TRUE(std::regex_search(udp, std::regex(hops))) << udp;
  const std::string path = chain.lab.Output(
      chain.client, vireo::testing::AsNobody("tracepath", "-6 -n -m4 " + chain.targetAddress6));
  EXPECT_TRUE(std::regex_search(path, std::regex(" 2:  2001:db8:18:1::2 "))) << path;
  EXPECT_TRUE(std::regex_search(path, std::regex(" 3:  2001:db8:18:2::2 .*reached"))) << path;
}

TEST(ChainLab, MachineNetworkIsOutOfReach) {
  LAB_REQUIRE();
  const std::string machineLinks = lab::RunCommand({"ip", "-o", "link", "show"}, 10s).output;
  lab::ChainLab chain;
  EXPECT_EQ(lab::RunCommand({"ip", "-o", "link", "show"}, 10s).output, machineLinks)
      << "the lab made no interface in the machine's namespace";
  // Beyond the last router nothing is routed: an outside address is unreachable.
  EXPECT_NE(chain.lab.Run(chain.router2, "ip route get 10.0.0.1"), 0) << chain.lab.LastOutput();
}

TEST(Lab, EnteredThreadAndItsChildrenSendInsideTheLab) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const ino_t outside = NetworkNamespaceOfThisThread();
  int rawSocket = -1;
  ino_t inChild = 0;
  {
    lab::ScopedNamespace inside = chain.lab.Enter(chain.client);
    EXPECT_NE(NetworkNamespaceOfThisThread(), outside);
    std::thread child([&] { inChild = NetworkNamespaceOfThisThread(); });
    child.join();
    EXPECT_EQ(inChild, NetworkNamespaceOfThisThread());
    rawSocket = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  }
  EXPECT_EQ(NetworkNamespaceOfThisThread(), outside);
  ASSERT_GE(rawSocket, 0) << std::strerror(errno);
  FileDescriptor owner(rawSocket);

  // The socket stays in the lab: it reaches the target through the routers.
  const auto request = IcmpRequest(8, 0x5a11, 7, 16);
  const sockaddr_in target = SocketAddress(chain.targetAddress);
  ASSERT_EQ(sendto(rawSocket, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                   sizeof target),
            static_cast<ssize_t>(request.size()));
  const auto replies = CollectUntil(rawSocket, 500ms, 0);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].source, lab::Address(chain.targetAddress));
  EXPECT_EQ(replies[0].Field16(4), 0x5a11);
  EXPECT_EQ(replies[0].bytes[8], 64 - 2) << "TTL after two routers";
}

TEST(Lab, EtcFilesServeProcessesAndEnteredThreads) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  chain.lab.WriteEtcFile(chain.client, "hosts", "198.18.2.2 labtarget.vireo labtarget\n");
  EXPECT_EQ(chain.lab.Output(chain.client, "getent hosts labtarget"), "198.18.2.2      labtarget.vireo labtarget\n");

  std::string resolved;
  {
    lab::ScopedNamespace inside = chain.lab.Enter(chain.client, lab::EtcFiles::Bind);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    ASSERT_EQ(getaddrinfo("labtarget", nullptr, &hints, &found), 0);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    resolved = text;
    freeaddrinfo(found);
  }
  EXPECT_EQ(resolved, "198.18.2.2");
  addrinfo* outside = nullptr;
  EXPECT_NE(getaddrinfo("labtarget", nullptr, nullptr, &outside), 0) << "the machine's /etc/hosts is untouched";
  if (outside != nullptr) freeaddrinfo(outside);
}

TEST(LanLab, EveryHostAnswersOnTheLan) {
  LAB_REQUIRE();
  lab::LanLab lan(3);
  std::string targets;
  for (const auto& address : lan.hostAddresses) targets += " " + address;
  EXPECT_EQ(lan.lab.Run(lan.client, "fping -q -r0 -t500" + targets), 0) << lan.lab.LastOutput();
  EXPECT_EQ(lan.lab.Run(lan.client, "ping -n -c1 -W1 198.18.4.99"), 1) << "nobody at .99";
}

TEST(LanLab, EveryHostAnswersOnTheLanInIPv6) {
  LAB_REQUIRE();
  lab::LanLab lan(3);
  std::string targets;
  for (const auto& address : lan.hostAddresses6) targets += " " + address;
  EXPECT_EQ(lan.lab.Run(lan.client, "fping -6 -q -r0 -t500" + targets), 0) << lan.lab.LastOutput();
  EXPECT_EQ(lan.lab.Run(lan.client, "ping -6 -n -c1 -W1 2001:db8:18:4::99"), 1) << "nobody at ::99";
  // The hosts and the client itself answer the all-nodes address on the link.
  const std::string output = lan.lab.Output(lan.client, "ping -6 -n -w1 -i0.6 ff02::1%eth0");
  const std::regex answer("64 bytes from fe80::[0-9a-f:]+%eth0: icmp_seq=1 ");
  EXPECT_EQ(std::distance(std::sregex_iterator(output.begin(), output.end(), answer), std::sregex_iterator()), 4)
      << output;
}

TEST(Lab, RemovesEverythingItMade) {
  LAB_REQUIRE();
  std::string prefix;
  std::string etcFolder;
  int pid = -1;
  lab::Process sleeper;  // outlives the Lab, which must stop it all the same
  {
    lab::ChainLab chain;
    prefix = chain.lab.Prefix();
    chain.lab.WriteEtcFile(chain.target, "hosts", "198.18.2.2 target\n");
    etcFolder = "/etc/netns/" + chain.target;
    sleeper = chain.lab.Spawn(chain.target, {"sleep", "60"});
    pid = sleeper.Pid();
    // A daemon the test left running does not keep the namespace alive.
    chain.lab.Run(chain.router1, "sleep 60 >/dev/null 2>&1 &");
    ASSERT_EQ(NamespacesStartingWith(prefix).size(), 4u);
    ASSERT_TRUE(std::filesystem::exists(etcFolder));
  }
  EXPECT_TRUE(NamespacesStartingWith(prefix).empty());
  EXPECT_FALSE(std::filesystem::exists(etcFolder));
  EXPECT_FALSE(sleeper.Running());
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));
  const std::string list = lab::RunCommand({"ip", "netns", "list"}, 10s).output;
  EXPECT_EQ(list.find(prefix), std::string::npos) << list;
}

}  // namespace
