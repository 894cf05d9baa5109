// The host search's hosts on the link: the hardware address of each from the
// kernel's neighbour table and its maker from the IEEE registries, a host that
// ignores echo requests listed apart, and the sweep that needs no ICMP right,
// beside `ip neigh`, the registry files and `arp-scan`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lab_network.h"
#include "net/ipv4_address.h"
#include "support/thread_credentials.h"
#include "tools/ping_test_support.h"
#include "workers/row_state.h"

namespace vireo {
namespace {

using testing::RecordingWindow;
using testing::Rights;
using testing::RightsName;
using testing::TempSettings;

const std::string kLinkOnly = "リンク上に存在 ( エコー応答なし )";
const std::string kLocal = "ローカル管理アドレス";

// The maker the registry files give for an address, read apart from the
// program: the line of the longest assignment that starts it.
std::string RegistryMaker(const std::string& mac) {
  std::string hex;
  for (char c : mac) {
    if (c != ':') hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const std::pair<const char*, std::size_t> files[] = {
      {"oui36.csv", 9}, {"iab.csv", 9}, {"mam.csv", 7}, {"oui.csv", 6}};
  for (const auto& [file, digits] : files) {
    std::ifstream in(std::string("/usr/share/ieee-data/") + file);
    const std::string key = "," + hex.substr(0, digits) + ",";
    for (std::string line; std::getline(in, line);) {
      const std::size_t comma = line.find(',');
      if (comma == std::string::npos || line.compare(comma, key.size(), key) != 0) continue;
      std::string rest = line.substr(comma + key.size());
      std::string maker = rest[0] == '"' ? rest.substr(1, rest.find('"', 1) - 1) : rest.substr(0, rest.find(','));
      while (!maker.empty() && maker.back() == ' ') maker.pop_back();
      return maker;
    }
  }
  return "";
}

struct LinkRun {
  int32_t result = -1;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<std::string>> link;
  std::vector<int32_t> states;
  std::vector<std::string> statuses;
};

// A client and four hosts on 198.18.4.0/28, with hardware addresses from a
// large, a medium and a small registry block and a locally administered one;
// the last host drops echo requests in both families.
class LinkLab : public ::testing::Test {
 protected:
  void SetUp() override {
    LAB_REQUIRE();
    lan_ = std::make_unique<lab::LanLab>(4, 28);
    for (std::size_t i = 0; i < macs_.size(); ++i) {
      ASSERT_EQ(lan_->lab.Run(lan_->hosts[i], "ip link set dev eth0 address " + macs_[i]), 0)
          << lan_->lab.LastOutput();
    }
    lan_->lab.Nft(lan_->hosts[3],
                  "table inet vireo_drop_echo {\n"
                  "  chain in { type filter hook input priority 0;\n"
                  "    icmp type echo-request drop\n"
                  "    icmpv6 type echo-request drop\n"
                  "  }\n"
                  "}\n");
    // A network beyond the LAN, through its first host.
    lan_->lab.Route(lan_->client, "198.18.9.0/24", lan_->hostAddresses[0]);
  }

  // A host search from the client with these rights, its neighbour table
  // emptied first, as the window starts it.
  LinkRun Run(Rights rights, const std::string& target) {
    lan_->lab.Run(lan_->client, std::string("ip neigh flush dev eth0; sysctl -qw net.ipv4.ping_group_range=") +
                                    (rights == Rights::kPingGroup ? "'65534 65534'" : "'1 0'"));
    TempSettings settings;
    settings.Set("MltPingSettings", "Timeout", 1).Set("MltPingSettings", "NS Lookup", 0);
    settings.Set("MltPingSettings", "ErrorDisplay", 0);
    LinkRun run;
    std::thread([&] {
      const auto inside = lan_->lab.Enter(lan_->client);
      RecordingWindow window;
      std::thread([&] {
        if (rights != Rights::kRoot) {
          ASSERT_TRUE(testing::DropThreadToNobody());
        }
        testing::StartPing(window, settings, {target, 0, 1, 0});
        window.AwaitEnd(60000);
      }).join();
      run.result = window.WaitForEnd(0).value_or(-1);
      run.rows = window.RowTexts();
      run.link = window.LinkTexts();
      for (const ResultRow& row : window.Rows()) run.states.push_back(row.state);
      run.statuses = window.Statuses();
    }).join();
    // In address order, as the window sorts them at the end: a host whose
    // entry the kernel checks again answers later than those after it.
    std::vector<std::size_t> order(run.rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return run.rows[a][1] < run.rows[b][1]; });
    LinkRun sorted = run;
    for (std::size_t i = 0; i < order.size(); ++i) {
      sorted.rows[i] = run.rows[order[i]];
      sorted.link[i] = run.link[order[i]];
      sorted.states[i] = run.states[order[i]];
    }
    return sorted;
  }

  // "address lladdr" of the client's neighbour table, IPv4.
  std::map<std::string, std::string> Neighbours() {
    std::map<std::string, std::string> table;
    std::istringstream lines(lan_->lab.Output(lan_->client, "ip -4 neigh show dev eth0"));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string address, word;
      words >> address;
      while (words >> word) {
        if (word == "lladdr" && words >> word) table[address] = word;
      }
    }
    return table;
  }

  std::unique_ptr<lab::LanLab> lan_;
  const std::vector<std::string> macs_ = {"00:d0:ef:00:00:10", "20:85:93:b0:00:11", "70:b3:d5:f2:f0:12",
                                          "06:00:00:00:00:13"};
};

TEST_F(LinkLab, EachHostCarriesItsNeighbourEntryAndMakerWithOrWithoutAnIcmpRight) {
  // The registry entries the addresses were taken from: a medium block
  // inside the 24 bits of another maker, a small one inside a third.
  ASSERT_EQ(RegistryMaker(macs_[0]), "IGT");
  ASSERT_EQ(RegistryMaker(macs_[1]), "IOG Products LLC");
  ASSERT_EQ(RegistryMaker(macs_[2]), "TELEPLATFORMS");
  const std::string own = lan_->lab.Output(lan_->client, "cat /sys/class/net/eth0/address");
  const std::string ownMac = own.substr(0, own.find('\n'));
  const std::vector<std::string> listed = {"198.18.4.1", "198.18.4.10", "198.18.4.11", "198.18.4.12",
                                           "198.18.4.13"};

  for (const Rights rights : {Rights::kRoot, Rights::kPingGroup, Rights::kNone}) {
    SCOPED_TRACE(RightsName(rights));
    const LinkRun run = Run(rights, "198.18.4.0/28");
    ASSERT_EQ(run.result, 0);
    const std::map<std::string, std::string> neighbours = Neighbours();
    ASSERT_EQ(run.rows.size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      SCOPED_TRACE(listed[i]);
      EXPECT_EQ(UnpadAddress(run.rows[i][1]), listed[i]);
      const bool silent = listed[i] == "198.18.4.13";
      const bool linkOnly = silent || rights == Rights::kNone;
      EXPECT_EQ(run.states[i], linkOnly ? kRowLinkOnly : kRowOk);
      EXPECT_EQ(run.rows[i][5], linkOnly ? kLinkOnly : "ＯＫ");
      const auto neighbour = neighbours.find(listed[i]);
      const std::string mac = i == 0 ? ownMac : neighbour != neighbours.end() ? neighbour->second : "";
      EXPECT_EQ(run.link[i][0], mac) << "as ip neigh has it";
      if (i > 0) {
        EXPECT_EQ(mac, macs_[i - 1]);
      }
      ASSERT_FALSE(mac.empty());
      const bool local = (std::stoi(mac.substr(0, 2), nullptr, 16) & 2) != 0;
      EXPECT_EQ(run.link[i][1], local ? kLocal : RegistryMaker(mac));
    }
    const bool noted = !run.statuses.empty() &&
                       run.statuses.back().find("アドレス解決") != std::string::npos;
    EXPECT_EQ(noted, rights == Rights::kNone) << "the status line says how the hosts were found";

    if (rights == Rights::kNone) {
      // arp-scan as root finds the same hosts with the same addresses (all
      // but the client itself, which it does not list).
      const std::string output = lan_->lab.Output(lan_->client, "arp-scan --localnet --interface eth0 --plain --quiet");
      std::set<std::pair<std::string, std::string>> scanned;
      std::istringstream lines(output);
      for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string address, mac;
        if (words >> address >> mac && address.rfind("198.18.4.", 0) == 0) scanned.insert({address, mac});
      }
      std::set<std::pair<std::string, std::string>> ours;
      for (std::size_t i = 1; i < listed.size(); ++i) ours.insert({listed[i], run.link[i][0]});
      EXPECT_EQ(ours, scanned) << output;
    }
  }
}

TEST_F(LinkLab, WithoutAnIcmpRightANetworkBeyondTheLinkKeepsTheAccessError) {
  const LinkRun run = Run(Rights::kNone, "198.18.9.0/28");
  EXPECT_EQ(run.result, 10013);
  EXPECT_TRUE(run.rows.empty());
  EXPECT_TRUE(run.statuses.empty());
}

}  // namespace
}  // namespace vireo
