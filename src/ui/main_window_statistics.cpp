#include "ui/main_window_statistics.h"

#include <algorithm>
#include <climits>

#include "ui/mode_record.h"
#include "workers/row_state.h"

namespace vireo {
namespace {

// The three formats differ in their blanks and colons; each is kept as it is.
constexpr const char* kPingFormat = "Time ：  Min %dms    Max %dms    Avg %.1fms            Status ：  OK %d    Total %d   ";
constexpr const char* kPingNoReplyFormat = "Status ：  OK %d    Total %d   ";
constexpr const char* kServiceFormat = "Status： OK %d    Total %d   ";
// The host search's hosts present on the link without an echo reply, beside
// the line when there are any.
constexpr const char* kLinkOnlyFormat = "Link %d   ";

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

QString ReplyTimesSummary(const ShownRows& rows, int probeTotal) {
  int ok = 0;
  int linkOnly = 0;
  long minimum = 0;
  long maximum = 0;
  double sum = 0;
  for (int row = 0; row < rows.count; ++row) {
    if (rows.state(row) == kRowLinkOnly) ++linkOnly;
    if (rows.state(row) != kRowOk) continue;
    QString time = rows.cell(row, 3);
    const long ms = LeadingInteger(time.remove(QStringLiteral("ms")));
    minimum = ok == 0 ? ms : std::min(minimum, ms);
    maximum = ok == 0 ? ms : std::max(maximum, ms);
    sum += ms;
    ++ok;
  }
  QString text = ok == 0 ? QString::asprintf(kPingNoReplyFormat, 0, probeTotal)
                         : QString::asprintf(kPingFormat, int(minimum), int(maximum), sum / ok, ok, probeTotal);
  if (linkOnly > 0) text += QString::asprintf(kLinkOnlyFormat, linkOnly);
  return text;
}

QString OpenPortsSummary(const ShownRows& rows, int probeTotal) {
  int ok = 0;
  for (int row = 0; row < rows.count; ++row) {
    if (rows.state(row) == kRowPortOpen) ++ok;
  }
  return QString::asprintf(kServiceFormat, ok, probeTotal);
}

QString RunStatisticsText(ToolMode mode, const ShownRows& rows, int probeTotal) {
  const ModeRecord* record = FindModeRecord(mode);
  if (record == nullptr || record->summary == nullptr) return {};
  return record->summary(rows, probeTotal);
}

}  // namespace vireo
