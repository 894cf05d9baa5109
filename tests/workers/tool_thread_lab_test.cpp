#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <thread>

#include "lab_network.h"
#include "net/socket_error.h"
#include "workers/scripted_tool.h"

// The tool thread's lookups through the window, against the system resolver
// of a lab host: its own /etc/hosts and a name server that never answers.
namespace vireo {
namespace {

using testing::RecordingWindow;
using testing::RunToEnd;
using testing::ScriptedTool;

class ToolThreadLookupLab : public ::testing::Test {
 protected:
  void SetUp() override {
    LAB_REQUIRE();
    net_ = std::make_unique<lab::Lab>();
    client_ = net_->AddHost("client");
    const std::string dns = net_->AddHost("dns");
    net_->Lan({{client_, "198.18.6.2/24"}, {dns, "198.18.6.54/24"}});
    net_->Nft(dns, "table inet silent {\n chain input {\n  type filter hook input priority 0;\n"
                   "  udp dport 53 drop\n }\n}\n");
    net_->WriteEtcFile(client_, "hosts", "127.0.0.1 localhost\n198.18.7.5 one.lab\n");
  }

  void UseNameServerTimeout(int seconds) {
    net_->WriteEtcFile(client_, "resolv.conf",
                       "nameserver 198.18.6.54\noptions timeout:" + std::to_string(seconds) +
                           " attempts:1\n");
  }

  // Runs the tool inside the client on a thread of its own (see the name
  // lookup lab test for why).
  int32_t RunInClient(RecordingWindow& window, std::function<int32_t(ScriptedTool&)> run,
                      bool stopWhenLampLit = false) {
    int32_t result = -1;
    std::thread([&] {
      lab::ScopedNamespace inside = net_->Enter(client_, lab::EtcFiles::Bind);
      if (!stopWhenLampLit) {
        result = RunToEnd(window, run);
        return;
      }
      auto* tool = new ScriptedTool(run);
      auto queue = StartTool(window, tool);
      EXPECT_TRUE(window.WaitForLampOn(1, 1, 5000));
      queue->PostQuit();
      result = window.AwaitEnd(10000).value_or(-1);
    }).join();
    return result;
  }

  std::unique_ptr<lab::Lab> net_;
  std::string client_;
};

TEST_F(ToolThreadLookupLab, ResolvesAndCachesThroughTheSystemResolver) {
  UseNameServerTimeout(1);
  RecordingWindow window;
  uint32_t dotted = 0, named = 0, zero = 1, all = 0;
  std::vector<std::string> names;
  const int32_t result = RunInClient(window, [&](ScriptedTool& tool) {
    if (!tool.ResolveIPv4("198.18.7.5", &dotted)) return 2;
    if (!window.Lamps().empty() || window.HostRequests() != 0) return 3;  // no lookup, no lamp
    if (!tool.ResolveIPv4("one.lab", &named)) return 4;
    if (!tool.ResolveIPv4("0.0.0.0", &zero)) return 5;
    if (!tool.ResolveIPv4("255.255.255.255", &all)) return 7;
    for (const char* address : {"198.18.7.5", "198.18.7.5", "198.18.7.77", "198.18.7.77"}) {
      std::string name;
      if (!tool.LookupHostName(inet_addr(address), &name)) return 6;
      names.push_back(name);
    }
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dotted, inet_addr("198.18.7.5"));
  EXPECT_EQ(named, inet_addr("198.18.7.5"));
  EXPECT_EQ(zero, 0u) << "0.0.0.0 goes to the forward lookup, which answers 0.0.0.0";
  EXPECT_EQ(all, INADDR_NONE);
  EXPECT_EQ(names, (std::vector<std::string>{"one.lab", "one.lab", kUnknownName, kUnknownName}));
  // Three forward lookups, then one reverse lookup per address.
  EXPECT_EQ(window.HostRequests(), 5);
}

TEST_F(ToolThreadLookupLab, ServiceNamesComeByPortAndProtocol) {
  UseNameServerTimeout(1);
  net_->WriteEtcFile(client_, "services",
                     "vireo-stream 7000/tcp\nvireo-datagram 7000/udp\nvireo-only-tcp 7001/tcp\n");
  RecordingWindow window;
  std::vector<std::string> names;
  const int32_t result = RunInClient(window, [&](ScriptedTool& tool) {
    const std::pair<uint16_t, bool> lookups[] = {{7000, true}, {7000, false}, {7001, true}, {7001, false}};
    for (const auto& [port, tcp] : lookups) {
      std::string name;
      if (!tool.LookupServiceName(port, tcp, &name)) return 2;
      names.push_back(name);
    }
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(names, (std::vector<std::string>{"vireo-stream", "vireo-datagram", "vireo-only-tcp", kUnknownName}));
  EXPECT_EQ(window.ServiceRequests(), 4) << "service names are not cached";
}

TEST_F(ToolThreadLookupLab, StopDuringASlowLookupEndsWithOneAndTheLampOut) {
  UseNameServerTimeout(5);
  RecordingWindow window;
  const int32_t result = RunInClient(
      window,
      [](ScriptedTool& tool) {
        std::string name;
        return tool.LookupHostName(inet_addr("198.18.7.77"), &name) ? 0 : LastSocketError();
      },
      /*stopWhenLampLit=*/true);
  EXPECT_EQ(result, 1);
  ASSERT_FALSE(window.Lamps().empty());
  EXPECT_EQ(window.Lamps().back().lamp, 1);
  EXPECT_EQ(window.Lamps().back().state, 0);
}

}  // namespace
}  // namespace vireo
