#include "ui/main_window_statistics.h"

#include <algorithm>
#include <climits>

namespace vireo {
namespace {

// The three formats differ in their blanks and colons; each is kept as it is.
constexpr const char* kPingFormat = "Time ：  Min %dms    Max %dms    Avg %.1fms            Status ：  OK %d    Total %d   ";
constexpr const char* kPingNoReplyFormat = "Status ：  OK %d    Total %d   ";
constexpr const char* kServiceFormat = "Status： OK %d    Total %d   ";

}  // namespace

long LeadingInteger(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (value < LONG_MAX / 10) value = value * 10 + (text[i].unicode() - u'0');
  }
  return negative ? -value : value;
}

QString RunStatisticsText(ToolMode mode, int rowCount, const CellReader& cell, int probeTotal) {
  if (mode == kConnectionTest || mode == kHostSearch) {
    int ok = 0;
    long minimum = 0;
    long maximum = 0;
    double sum = 0;
    for (int row = 0; row < rowCount; ++row) {
      if (cell(row, 5) != QStringLiteral("ＯＫ")) continue;
      QString time = cell(row, 3);
      const long ms = LeadingInteger(time.remove(QStringLiteral("ms")));
      minimum = ok == 0 ? ms : std::min(minimum, ms);
      maximum = ok == 0 ? ms : std::max(maximum, ms);
      sum += ms;
      ++ok;
    }
    if (ok == 0) return QString::asprintf(kPingNoReplyFormat, 0, probeTotal);
    return QString::asprintf(kPingFormat, int(minimum), int(maximum), sum / ok, ok, probeTotal);
  }
  if (mode == kServiceSearch) {
    int ok = 0;
    for (int row = 0; row < rowCount; ++row) {
      const QString status = cell(row, 3);
      if (status == QStringLiteral("TCP 接続可") || status == QStringLiteral("UDP オープン")) ++ok;
    }
    return QString::asprintf(kServiceFormat, ok, probeTotal);
  }
  return {};
}

}  // namespace vireo
