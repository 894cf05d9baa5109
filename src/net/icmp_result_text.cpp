#include "net/icmp_result_text.h"

#include <array>
#include <string_view>

#include "net/icmp_packet.h"

namespace vireo {
namespace {

constexpr std::array<std::string_view, 16> kUnreachable = {
    "ネットワーク到着不可",
    "ホスト到着不可",
    "プロトコル到着不可",
    "ポート到着不可",
    "フラグメント化許可要求",
    "ソースルート失敗",
    "宛先ネットワーク不明",
    "宛先ホスト不明",
    "発信元ホスト孤立",
    "宛先ネットワーク管理的禁止",
    "宛先ホスト管理的禁止",
    "ＴＯＳにネットワーク到着不可",
    "ＴＯＳにホスト到着不可",
    "フィルタリングによる禁止",
    "ホスト優先違反",
    "優先切断",
};

constexpr std::array<std::string_view, 4> kRedirect = {
    "ネットワークへリダイレクト",
    "ホストへリダイレクト",
    "ＴＯＳ、ネットワークへリダイレクト",
    "ＴＯＳ、ホストへリダイレクト",
};

constexpr std::array<std::string_view, 2> kTimeExceeded = {
    "転送時間超過",
    "アセンブリ時間超過",
};

constexpr std::array<std::string_view, 2> kParameterProblem = {
    "ＩＰヘッダに問題",
    "オプション欠落",
};

template <std::size_t N>
std::string Pick(const std::array<std::string_view, N>& texts, int code) {
  if (code < 0 || static_cast<std::size_t>(code) >= N) return {};
  return std::string(texts[static_cast<std::size_t>(code)]);
}

}  // namespace

std::string IcmpResultText(int type, int code) {
  switch (type) {
    case kIcmpDestinationUnreachable: return Pick(kUnreachable, code);
    case kIcmpSourceQuench: return "ソースクエンチ";
    case kIcmpRedirect: return Pick(kRedirect, code);
    case kIcmpTimeExceeded: return Pick(kTimeExceeded, code);
    case kIcmpParameterProblem: return Pick(kParameterProblem, code);
    default: return {};
  }
}

}  // namespace vireo
