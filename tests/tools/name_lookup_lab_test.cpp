#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "lab_network.h"
#include "net/result_code.h"
#include "support/recording_window.h"
#include "support/tool_start.h"
#include "tools/name_lookup_thread.h"

// The name lookup against the real system resolver: the client's own
// /etc/hosts and a dnsmasq name server of the lab.
namespace vireo {
namespace {

using testing::RecordingWindow;
using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kServer = "198.18.6.53";
constexpr const char* kSilentServer = "198.18.6.54";  // drops every query

class NameLookupLab : public ::testing::Test {
 protected:
  void SetUp() override {
    LAB_REQUIRE();
    net_ = std::make_unique<lab::Lab>();
    client_ = net_->AddHost("client");
    patient_ = net_->AddHost("patient");
    dns_ = net_->AddHost("dns");
    net_->Lan({{client_, "198.18.6.2/24"}, {patient_, "198.18.6.3/24"}, {dns_, "198.18.6.53/24"}});
    net_->AddAddress(dns_, "198.18.6.54/24");
    net_->Nft(dns_,
              "table inet silent {\n chain input {\n  type filter hook input priority 0;\n"
              "  ip daddr 198.18.6.54 udp dport 53 drop\n }\n}\n");
    dnsmasq_ = net_->Spawn(
        dns_, {"dnsmasq", "--keep-in-foreground", "--log-facility=-", "--conf-file=/dev/null",
               "--no-resolv", "--no-hosts", "--bind-interfaces", "--listen-address=198.18.6.53",
               "--user=root", "--pid-file=", "--local=/lab/",
               // The lab's reverse zones are the server's own: an address
               // without a name is unknown, not refused.
               "--local=/8.b.d.0.1.0.0.2.ip6.arpa/", "--local=/18.198.in-addr.arpa/",
               "--host-record=three.lab,198.18.7.1", "--host-record=three.lab,198.18.7.2",
               "--host-record=three.lab,198.18.7.3", "--cname=alias3.lab,three.lab",
               "--host-record=rev.lab,198.18.7.9",
               "--host-record=dual.lab,198.18.7.7,2001:db8:18:7::7",
               "--host-record=dual.lab,2001:db8:18:7::77", "--host-record=v6only.lab,2001:db8:18:7::6"});
    const std::string hosts =
        "127.0.0.1 localhost\n198.18.7.5 one.lab a1.lab a2.lab\n2001:db8:18:7:0::8 file6.lab\n";
    net_->WriteEtcFile(client_, "hosts", hosts);
    net_->WriteEtcFile(client_, "resolv.conf",
                       std::string("nameserver ") + kServer + "\noptions timeout:1 attempts:1\n");
    net_->WriteEtcFile(patient_, "hosts", hosts);
    net_->WriteEtcFile(patient_, "resolv.conf",
                       std::string("nameserver ") + kSilentServer + "\noptions timeout:5 attempts:1\n");
    ASSERT_TRUE(WaitForServer()) << dnsmasq_.Output();
  }

  bool WaitForServer() {
    for (int i = 0; i < 50; ++i) {
      if (net_->Run(client_, std::string("host -W 1 three.lab ") + kServer) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Runs the tool inside host, as the window would. The namespaces are
  // entered on a thread of its own: resolver threads still running after a
  // stop share its file-system context, which pins it to the lab's /etc.
  int32_t Lookup(const std::string& host, const std::string& target, RecordingWindow& window,
                 bool stopWhenPending = false) {
    std::thread([&] {
      lab::ScopedNamespace inside = net_->Enter(host, lab::EtcFiles::Bind);
      auto* tool = new NameLookupThread(target);
      auto queue = StartTool(window, tool);
      if (stopWhenPending) {
        EXPECT_TRUE(window.WaitForLampOn(1, 1, 5000));
        queue->PostQuit();
      }
      window.AwaitEnd(15000);
    }).join();
    return window.WaitForEnd(0).value_or(-1);
  }

  static Rows AddressAndName(const RecordingWindow& window) {
    Rows rows;
    for (const auto& row : window.RowTexts()) rows.push_back({UnpadSpaces(row[1]), row[2]});
    return rows;
  }
  static std::string UnpadSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
  }

  std::unique_ptr<lab::Lab> net_;
  std::string client_, patient_, dns_;
  lab::Process dnsmasq_;
};

TEST_F(NameLookupLab, ListsEveryAddressAndAliasTheResolverReturns) {
  const std::string unknown = kUnknownName;
  struct Case {
    std::string target;
    Rows rows;
  } cases[] = {
      {"alias3.lab",
       {{"198.18.7.1", "three.lab"}, {"198.18.7.2", "alias3.lab"}, {"198.18.7.3", ""}}},
      {"one.lab", {{"198.18.7.5", "one.lab"}, {"", "a1.lab"}, {"", "a2.lab"}}},
      {"198.18.7.9", {{"198.18.7.9", "rev.lab"}}},
      {"missing.lab", {{unknown, unknown}}},
  };
  for (const Case& c : cases) {
    RecordingWindow window;
    EXPECT_EQ(Lookup(client_, c.target, window), 0) << c.target;
    Rows rows = AddressAndName(window);
    // DNS may hand out the three addresses in any order; the names stay put.
    if (c.target == "alias3.lab" && rows.size() == 3) {
      std::vector<std::string> addresses{rows[0][0], rows[1][0], rows[2][0]};
      std::sort(addresses.begin(), addresses.end());
      EXPECT_EQ(addresses, (std::vector<std::string>{"198.18.7.1", "198.18.7.2", "198.18.7.3"}));
      for (int i = 0; i < 3; ++i) rows[i][0] = c.rows[i][0];
    }
    EXPECT_EQ(rows, c.rows) << c.target;
  }
}

TEST_F(NameLookupLab, NumericTargetsThatAreNoAddressGoToTheForwardLookup) {
  for (const char* target : {"0.0.0.0", "255.255.255.255"}) {
    RecordingWindow window;
    EXPECT_EQ(Lookup(client_, target, window), 0) << target;
    ASSERT_EQ(window.Rows().size(), 1u) << target;
    EXPECT_EQ(window.HostRequests(), 1);
    // glibc answers a numeric name with the address itself.
    EXPECT_EQ(UnpadSpaces(window.RowTexts()[0][1]), target);
  }
}

TEST_F(NameLookupLab, AgreesWithGetentAndHost) {
  // Every lab name both ways: the hosts file, DNS with an alias, DNS reverse.
  for (const std::string target : {"one.lab", "alias3.lab", "198.18.7.9"}) {
    SCOPED_TRACE(target);
    RecordingWindow window;
    ASSERT_EQ(Lookup(client_, target, window), 0);
    std::set<std::string> addresses;
    std::vector<std::string> names;
    for (const auto& row : AddressAndName(window)) {
      if (!row[0].empty()) addresses.insert(row[0]);
      if (!row[1].empty()) names.push_back(row[1]);
    }

    // getent: one line per address, each "address official aliases...".
    std::set<std::string> getentAddresses;
    std::vector<std::string> getentNames;
    std::istringstream lines(net_->Output(client_, "getent hosts " + target));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
      if (fields.empty()) continue;
      getentAddresses.insert(fields[0]);
      getentNames.assign(fields.begin() + 1, fields.end());
    }
    EXPECT_EQ(addresses, getentAddresses);
    EXPECT_EQ(names, getentNames);

    // host asks the name server alone, so the hosts file's name is not its to answer.
    if (target == "one.lab") continue;
    const std::string hostSays = net_->Output(client_, "host " + target + " " + kServer);
    std::set<std::string> hostAddresses;
    std::vector<std::string> hostNames;
    const std::regex hasAddress(R"((\S+) has address (\S+))");
    const std::regex alias(R"((\S+) is an alias for (\S+)\.)");
    const std::regex pointer(R"(domain name pointer (\S+)\.)");
    std::istringstream answers(hostSays);
    for (std::string line; std::getline(answers, line);) {
      std::smatch match;
      if (std::regex_search(line, match, hasAddress)) {
        hostAddresses.insert(match[2]);
      } else if (std::regex_search(line, match, alias)) {
        hostNames = {match[2], match[1]};  // the official name, then the alias asked for
      } else if (std::regex_search(line, match, pointer)) {
        hostNames = {match[1]};
        hostAddresses.insert(target);
      }
    }
    EXPECT_EQ(addresses, hostAddresses) << hostSays;
    EXPECT_EQ(names, hostNames) << hostSays;
  }
}

// Both families: a name's IPv4 rows come first as before, its IPv6
// addresses after them; an IPv6 literal is looked up under ip6.arpa.
TEST_F(NameLookupLab, IPv6AgreesWithGetent) {
  const auto words = [](const std::string& line) {
    std::istringstream in(line);
    return std::vector<std::string>{std::istream_iterator<std::string>(in), {}};
  };
  // The addresses `getent ahosts...` lists, each once; ahostsv6 adds the
  // mapped form of IPv4 addresses, which are not the name's IPv6 ones.
  const auto getentAddresses = [&](const std::string& database, const std::string& target) {
    std::vector<std::string> addresses;
    std::istringstream lines(net_->Output(client_, "getent " + database + " " + target));
    for (std::string line; std::getline(lines, line);) {
      const auto fields = words(line);
      if (fields.empty() || fields[0].starts_with("::ffff:")) continue;
      if (std::find(addresses.begin(), addresses.end(), fields[0]) == addresses.end()) {
        addresses.push_back(fields[0]);
      }
    }
    return addresses;
  };

  // getent asks with AI_ADDRCONFIG: IPv6 answers only for a host with an IPv6 address.
  net_->AddAddress(client_, "2001:db8:18:6::2/64", "eth0");
  for (const std::string target : {"dual.lab", "v6only.lab", "file6.lab"}) {
    SCOPED_TRACE(target);
    RecordingWindow window;
    ASSERT_EQ(Lookup(client_, target, window), 0);
    std::vector<std::string> four, six;
    for (const auto& row : AddressAndName(window)) {
      if (row[0].find(':') != std::string::npos) {
        six.push_back(row[0]);
      } else if (!row[0].empty()) {
        EXPECT_TRUE(six.empty()) << "an IPv4 row after an IPv6 one";
        four.push_back(row[0]);
      }
    }
    EXPECT_EQ(four, getentAddresses("ahostsv4", target));
    std::vector<std::string> expected6 = getentAddresses("ahostsv6", target);
    // DNS may hand out the two in either order, as getaddrinfo may sort them.
    std::sort(six.begin(), six.end());
    std::sort(expected6.begin(), expected6.end());
    EXPECT_EQ(six, expected6);
    EXPECT_FALSE(six.empty());
    std::vector<std::string> all = getentAddresses("ahosts", target);
    EXPECT_EQ(all.size(), four.size() + six.size());
    EXPECT_EQ(window.RowTexts()[0][2], target);
  }

  // Reverse: DNS's ip6.arpa pointer and the hosts file, as `getent hosts` finds them.
  for (const std::string target : {"2001:db8:18:7::7", "2001:DB8:18:7:0:0:0:6", "2001:db8:18:7::8"}) {
    SCOPED_TRACE(target);
    RecordingWindow window;
    ASSERT_EQ(Lookup(client_, target, window), 0);
    const auto getent = words(net_->Output(client_, "getent hosts " + target));
    ASSERT_GE(getent.size(), 2u);
    EXPECT_EQ(AddressAndName(window), (Rows{{getent[0], getent[1]}}));
  }

  RecordingWindow unknownWindow;
  ASSERT_EQ(Lookup(client_, "2001:db8:18:7::99", unknownWindow), 0);
  EXPECT_NE(net_->Run(client_, "getent hosts 2001:db8:18:7::99"), 0);
  EXPECT_EQ(AddressAndName(unknownWindow), (Rows{{kUnknownName, kUnknownName}}));
}

TEST_F(NameLookupLab, StopWhileTheNameServerIsSilent) {
  RecordingWindow window;
  EXPECT_EQ(Lookup(patient_, "never.lab", window, /*stopWhenPending=*/true), 1);
  EXPECT_TRUE(window.Rows().empty());
  ASSERT_FALSE(window.Lamps().empty());
  EXPECT_EQ(window.Lamps().back().lamp, 1);
  EXPECT_EQ(window.Lamps().back().state, 0);
}

// A name server that never answers: the IPv4 and IPv6 questions wait out
// one timeout together, not one after the other, and the run says the
// resolver did not answer instead of listing an unknown name.
TEST_F(NameLookupLab, ASilentNameServerCostsOneTimeoutAndSaysSo) {
  net_->WriteEtcFile(patient_, "resolv.conf",
                     std::string("nameserver ") + kSilentServer + "\noptions timeout:2 attempts:1\n");
  RecordingWindow window;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Lookup(patient_, "never.lab", window), kResolverNoAnswer);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(1900));
  EXPECT_LT(took, std::chrono::milliseconds(3500)) << "two timeouts of 2 s one after the other";
  EXPECT_TRUE(window.Rows().empty()) << "no unknown-name row";

  // A name the server says does not exist stays an unknown name.
  RecordingWindow missing;
  EXPECT_EQ(Lookup(client_, "missing.lab", missing), 0);
  EXPECT_EQ(AddressAndName(missing), (Rows{{kUnknownName, kUnknownName}}));
}

}  // namespace
}  // namespace vireo
