#include "ui/result_columns.h"

namespace vireo {
namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

std::vector<ListColumn> PingColumns(const QString& first) {
  return {{first, kCentre, 11, 0},
          {QStringLiteral("応答IPアドレス"), kLeft, 21, 0},
          {QStringLiteral("応答ホスト名"), kLeft, 32, 0},
          {QStringLiteral("時間"), kRight, 15, 0},
          {QStringLiteral("TTL"), kRight, 8, 0},
          {QStringLiteral("ステータス"), kCentre, 26, 0}};
}

}  // namespace

std::vector<ListColumn> ListColumnsFor(ToolMode mode) {
  switch (mode) {
    case kConnectionTest: return PingColumns(QStringLiteral("No"));
    case kHostSearch: return PingColumns(QStringLiteral("HOST"));
    case kRouteTrace:
      return {{QStringLiteral("HOP"), kCentre, 11, 0},
              {QStringLiteral("ノードIPアドレス"), kLeft, 21, 0},
              {QStringLiteral("ルーター・ゲートウェイ名"), kLeft, 38, 0},
              {QStringLiteral("時間"), kRight, 15, 0},
              {QStringLiteral("ステータス"), kCentre, 28, 0}};
    case kNameLookup:
      return {{QString(), kCentre, 4, 20},
              {QStringLiteral("IPアドレスリスト"), kLeft, 24, 0},
              {QStringLiteral("ホスト名リスト"), kCentre, 40, 0}};
    case kServiceSearch:
      return {{QStringLiteral("Port No."), kCentre, 14, 0},
              {QStringLiteral("サービス名"), kLeft, 24, 0},
              {QStringLiteral("サービス情報"), kLeft, 46, 0},
              {QStringLiteral("ステータス"), kCentre, 29, 0}};
  }
  return {};
}

int ShownColumnCount(ToolMode mode) {
  switch (mode) {
    case kConnectionTest:
    case kHostSearch: return 6;
    case kRouteTrace: return 5;
    case kServiceSearch: return 4;
    case kNameLookup: return 3;
  }
  return 0;
}

}  // namespace vireo
