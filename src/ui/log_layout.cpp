#include "ui/log_layout.h"

#include <algorithm>

#include "text/shown_text.h"
#include "ui/mode_record.h"
#include "ui/result_store.h"

namespace vireo {
namespace {

const std::string_view kLineEnd = "\r\n";
// Characters of a padded IPv4 address, which the address fields are sized for.
constexpr std::size_t kPaddedAddressLength = 15;

}  // namespace

LogLayout FittedLogLayout(const LogLayout& layout, std::span<const ResultRow> rows) {
  LogLayout widened = layout;
  for (LogField& field : widened.fields) {
    if (!field.addresses) continue;
    std::size_t longest = kPaddedAddressLength;
    for (const ResultRow& row : rows) longest = std::max(longest, StoredText(row, field.column).size());
    field.width += static_cast<int>(longest - kPaddedAddressLength);
  }
  const bool filled = std::any_of(rows.begin(), rows.end(), [&](const ResultRow& row) {
    return std::any_of(layout.appended.begin(), layout.appended.end(),
                       [&](const LogField& field) { return !StoredText(row, field.column).empty(); });
  });
  if (filled && !widened.fields.empty()) {
    LogField& last = widened.fields.back();
    last.width = std::max(last.width, static_cast<int>(ResultRow::kWidths[last.column]));
    widened.fields.insert(widened.fields.end(), layout.appended.begin(), layout.appended.end());
  }
  widened.appended.clear();
  return widened;
}

LogLayout WidenedForAddresses(const LogLayout& layout, std::span<const ResultRow> rows) {
  return FittedLogLayout(layout, rows);
}

const LogLayout* LogLayoutFor(ToolMode mode) {
  const ModeRecord* record = FindModeRecord(mode);
  return record != nullptr ? &record->log : nullptr;
}

void TrimTrailingBlanks(std::string& line) {
  std::size_t end = line.size();
  while (end > 0) {
    const char c = line[end - 1];
    if (c != ' ' && (c < '\t' || c > '\r')) break;
    --end;
  }
  line.resize(end);
}

std::string FormatLogLine(const LogLayout& layout, std::span<const std::string_view> texts) {
  std::string line;
  for (std::size_t i = 0; i < layout.fields.size() && i < texts.size(); ++i) {
    line.append(texts[i]);
    const std::size_t width = static_cast<std::size_t>(layout.fields[i].width);
    if (texts[i].size() < width) line.append(width - texts[i].size(), ' ');
  }
  TrimTrailingBlanks(line);
  return line;
}

std::string FormatLogRow(const LogLayout& layout, const ResultRow& row) {
  // Names come from the hosts and services files: escaped, a reader's
  // terminal never obeys them. Trailing blanks go first, as the padding
  // stands for them.
  std::vector<std::string> escaped;
  for (const LogField& field : layout.fields) {
    std::string text(StoredText(row, field.column));
    TrimTrailingBlanks(text);
    escaped.push_back(EscapeControlsCp932(text));
  }
  const std::vector<std::string_view> texts(escaped.begin(), escaped.end());
  return FormatLogLine(layout, texts);
}

std::string FormatLogText(ToolMode mode, std::span<const ResultRow> rows) {
  const LogLayout* modeLayout = LogLayoutFor(mode);
  if (modeLayout == nullptr) return {};
  const LogLayout layout = FittedLogLayout(*modeLayout, rows);
  std::vector<std::string_view> texts;
  for (const LogField& field : layout.fields) texts.push_back(field.header);
  std::string text = FormatLogLine(layout, texts);
  text.append(kLineEnd).append(kLineEnd);
  for (const ResultRow& row : rows) text.append(FormatLogRow(layout, row)).append(kLineEnd);
  return text;
}

}  // namespace vireo
