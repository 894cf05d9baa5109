#include "tools/service_row.h"

#include "net/icmp_packet.h"
#include "net/icmp_result_text.h"
#include "net/result_code.h"
#include "text/cp932.h"
#include "text/string_table.h"
#include "workers/result_row.h"

namespace vireo {
namespace {

// "ソケットエラーです。    Code:" in code page 932.
constexpr std::size_t kSocketErrorPrefixBytes = 29;

ServiceRowPlan ErrorRow(std::string text) {
  return {kRowPortError, "Error: " + text, false};
}

}  // namespace

std::string SocketErrorSuffix(int32_t code) {
  if (code < 10004 || code > 11004) return "Unknown";
  const std::optional<std::string> text = StringTableText(code);
  if (!text) return "Unknown";
  const std::string cp932 = Utf8ToCp932(*text);
  if (cp932.size() <= kSocketErrorPrefixBytes) return {};
  return Cp932ToUtf8(std::string_view(cp932).substr(kSocketErrorPrefixBytes));
}

std::optional<ServiceRowPlan> PlanServiceRow(const PortResult& result, bool tcpMode,
                                             bool showErrors) {
  if (tcpMode) {
    if (result.error == 0) return ServiceRowPlan{kRowPortOpen, "TCP 接続可", true};
    if (!showErrors) return std::nullopt;
    if (result.error == kWsaConnectionRefused) return ServiceRowPlan{kRowPortClosed, "接続不可", false};
    if (result.error == kWsaTimedOut) return ErrorRow(kTimeoutText);
    return ErrorRow(SocketErrorSuffix(result.error));
  }
  if (result.error == 0 && result.icmpInfo == 0) {
    return ServiceRowPlan{kRowPortOpen, "UDP オープン", true};
  }
  if (!showErrors) return std::nullopt;
  if (result.error != 0) return ErrorRow(SocketErrorSuffix(result.error));
  const int type = IcmpTypeOf(result.icmpInfo);
  const int code = IcmpCodeOf(result.icmpInfo);
  if (type == kIcmpDestinationUnreachable && code == kIcmpPortUnreachableCode) {
    return ServiceRowPlan{kRowPortClosed, "クローズ", false};
  }
  return ErrorRow(IcmpResultText(type, code));
}

}  // namespace vireo
