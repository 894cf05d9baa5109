#include <gtest/gtest.h>

#include <string>

#include "tools/service_row.h"

namespace vireo {
namespace {

uint32_t Icmp(int type, int code) { return static_cast<uint32_t>(code) * 65536u + type; }

TEST(ServiceRow, OutcomesBecomeTheirRowsOnlyWhenTheyShouldShow) {
  struct Case {
    const char* what;
    bool tcp;
    int32_t error;
    uint32_t icmp;
    bool showErrors;
    bool row;
    int32_t state;
    std::string status;
  } cases[] = {
      {"tcp connected", true, 0, 0, false, true, 8, "TCP 接続可"},
      {"tcp refused hidden", true, 10061, 0, false, false, 0, ""},
      {"tcp timeout hidden", true, 10060, 0, false, false, 0, ""},
      {"tcp refused", true, 10061, 0, true, true, 9, "接続不可"},
      {"tcp timeout", true, 10060, 0, true, true, 10, "Error: タイムアウト"},
      {"tcp net unreachable", true, 10051, 0, true, true, 10, "Error:  WSAENETUNREACH"},
      {"tcp host unreachable", true, 10065, 0, true, true, 10, "Error:  WSAEHOSTUNREACH"},
      {"tcp no outcome", true, -1, 0, true, true, 10, "Error: Unknown"},
      {"tcp code without text", true, 10100, 0, true, true, 10, "Error: Unknown"},
      {"udp no answer", false, 0, 0, false, true, 8, "UDP オープン"},
      {"udp closed hidden", false, 0, Icmp(3, 3), false, false, 0, ""},
      {"udp closed", false, 0, Icmp(3, 3), true, true, 9, "クローズ"},
      {"udp filtered", false, 0, Icmp(3, 13), true, true, 10, "Error: フィルタリングによる禁止"},
      {"udp host unreachable", false, 0, Icmp(3, 1), true, true, 10, "Error: ホスト到着不可"},
      {"udp socket timeout", false, 10060, 0, true, true, 10, "Error:  WSAETIMEDOUT"},
      {"udp socket refused", false, 10061, 0, true, true, 10, "Error:  WSAECONNREFUSED"},
      {"udp failure hidden", false, 10013, 0, false, false, 0, ""},
  };
  for (const Case& c : cases) {
    const auto plan = PlanServiceRow(PortResult{80, c.error, c.icmp}, c.tcp, c.showErrors);
    ASSERT_EQ(plan.has_value(), c.row) << c.what;
    if (!plan) continue;
    EXPECT_EQ(plan->state, c.state) << c.what;
    EXPECT_EQ(plan->status, c.status) << c.what;
    EXPECT_EQ(plan->open, c.state == 8) << c.what;
  }
}

TEST(ServiceRow, SocketErrorTextIsTheStringTableTextAfterItsPrefix) {
  EXPECT_EQ(SocketErrorSuffix(10004), " WSAEINTR");
  EXPECT_EQ(SocketErrorSuffix(11004), " WSANO_DATA");
  EXPECT_EQ(SocketErrorSuffix(10003), "Unknown");
  EXPECT_EQ(SocketErrorSuffix(11005), "Unknown");
  EXPECT_EQ(SocketErrorSuffix(9998), "Unknown");
}

}  // namespace
}  // namespace vireo
