#include "ui/result_columns.h"

#include <QFontMetrics>

#include <algorithm>

namespace vireo {
namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The widest usual texts, as the engines format them: a row number is
// "%5u", an address is padded to 15 characters, a time is "%5ums", a TTL
// "%3u". Rarer status texts than these are cut short with an ellipsis and
// shown whole in the cell's tooltip.
const QString kRowNumber = QStringLiteral(" 3000");
const QString kHopNumber = QStringLiteral("  255");
const QString kAddress = QStringLiteral("255.255.255.255");
const QString kTime = QStringLiteral("99999ms");
const QString kTtl = QStringLiteral("255");
const QString kPingStatus = QStringLiteral("ネットワーク到着不可");
const QString kTraceStatus = QStringLiteral("ホスト到着不可 ( ICMP )");
const QString kPort = QStringLiteral("65534");
const QString kServiceName = QStringLiteral("kerberos-master");
const QString kServiceStatus = QStringLiteral("Error: タイムアウト");

std::vector<ListColumn> PingColumns(const QString& first) {
  return {{first, kCentre, kRowNumber},
          {QStringLiteral("応答IPアドレス"), kLeft, kAddress, true},
          {QStringLiteral("応答ホスト名"), kLeft, QString()},
          {QStringLiteral("時間"), kRight, kTime},
          {QStringLiteral("TTL"), kRight, kTtl},
          {QStringLiteral("ステータス"), kCentre, kPingStatus}};
}

}  // namespace

std::vector<ListColumn> ListColumnsFor(ToolMode mode) {
  switch (mode) {
    case kConnectionTest: return PingColumns(QStringLiteral("No"));
    case kHostSearch: return PingColumns(QStringLiteral("HOST"));
    case kRouteTrace:
      return {{QStringLiteral("HOP"), kCentre, kHopNumber},
              {QStringLiteral("ノードIPアドレス"), kLeft, kAddress, true},
              {QStringLiteral("ルーター・ゲートウェイ名"), kLeft, QString()},
              {QStringLiteral("時間"), kRight, kTime},
              {QStringLiteral("ステータス"), kCentre, kTraceStatus}};
    case kNameLookup:
      // The first column shows only the row's icon.
      return {{QString(), kCentre, QStringLiteral(" ")},
              {QStringLiteral("IPアドレスリスト"), kLeft, kAddress, true},
              {QStringLiteral("ホスト名リスト"), kCentre, QString()}};
    case kServiceSearch:
      return {{QStringLiteral("Port No."), kCentre, kPort},
              {QStringLiteral("サービス名"), kLeft, kServiceName},
              {QStringLiteral("サービス情報"), kLeft, QString()},
              {QStringLiteral("ステータス"), kCentre, kServiceStatus}};
  }
  return {};
}

std::vector<int> ColumnWidths(const std::vector<ListColumn>& columns, const QFontMetrics& metrics,
                              int available, int padding, int firstExtra) {
  std::vector<int> widths;
  int used = 0;
  int rest = -1;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ListColumn& column = columns[i];
    int width = metrics.horizontalAdvance(column.header) + padding;
    if (column.widest.isEmpty()) {
      rest = static_cast<int>(i);
    } else {
      width = std::max(width, metrics.horizontalAdvance(column.widest) + padding);
    }
    if (i == 0) width += firstExtra;
    widths.push_back(width);
    used += width;
  }
  if (rest >= 0) widths[rest] = std::max(widths[rest], widths[rest] + available - used);
  return widths;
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
