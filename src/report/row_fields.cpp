#include "report/row_fields.h"

#include <charconv>
#include <string>

#include "net/hardware_address.h"
#include "net/ipv4_address.h"
#include "net/vendor_registry.h"
#include "text/cp932.h"
#include "ui/mode_record.h"
#include "workers/result_row.h"
#include "workers/row_state.h"

namespace vireo {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The column's text in UTF-8 without surrounding blanks; the field's width
// bounds it even without a terminator.
std::string ColumnText(const ResultRow& row, int column) {
  const char* text = row.Column(column);
  const std::string_view cp932(text, strnlen(text, ResultRow::kSizes[column]));
  return std::string(Trimmed(Cp932ToUtf8(cp932)));
}

ExportValue TextOrNull(std::string text) {
  if (text.empty() || text == kUnknownName) return std::monostate{};
  return text;
}

// The leading decimal number ("   12ms" is 12), or null without one.
ExportValue Number(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::monostate{};
  return value;
}

ExportValue Address(const ResultRow& row, int column) {
  std::string text = ColumnText(row, column);
  if (text.empty() || text == kUnknownName) return std::monostate{};
  return UnpadAddress(text);
}

ExportValue RoundTrip(const ResultRow& row) {
  if (row.rttMicroseconds < 0) return std::monostate{};
  return row.rttMicroseconds;
}

// The row's icon in a word a script can test.
ExportValue Outcome(int32_t state) {
  switch (state) {
    case kRowTimeout: return std::string("timeout");
    case kRowError: return std::string("error");
    case kRowOk: return std::string("ok");
    case kRowRouter: return std::string("router");
    case kRowHopTimeout: return std::string("timeout");
    case kRowArrived: return std::string("arrived");
    case kRowTraceError: return std::string("error");
    case kRowPortOpen: return std::string("open");
    case kRowPortClosed: return std::string("closed");
    case kRowPortError: return std::string("error");
    case kRowLinkOnly: return std::string("link_only");
  }
  return std::monostate{};
}

// " ( ICMP )" or " ( UDP )" at the end of a route trace's status.
std::pair<std::string, ExportValue> SplitProtocol(std::string status) {
  for (std::string_view protocol : {"ICMP", "UDP"}) {
    const std::string suffix = "( " + std::string(protocol) + " )";
    if (status.size() >= suffix.size() &&
        status.compare(status.size() - suffix.size(), suffix.size(), suffix) == 0) {
      status.resize(status.size() - suffix.size());
      return {std::string(Trimmed(status)), std::string(protocol)};
    }
  }
  return {status, std::monostate{}};
}

// The maker by the registry itself, in UTF-8 and whole, where the row's
// column has it in code page 932 and cut to its width.
ExportValue Maker(const ResultRow& row, int column) {
  const std::optional<HardwareAddress> address = HardwareAddress::Parse(ColumnText(row, column));
  if (!address) return std::monostate{};
  std::optional<std::string> maker = SystemVendorRegistry().Find(*address);
  if (!maker) return std::monostate{};
  return std::move(*maker);
}

ExportValue FieldValue(const ExportField& field, const ResultRow& row) {
  switch (field.kind) {
    case FieldKind::kNumber: return Number(ColumnText(row, field.column));
    case FieldKind::kAddress: return Address(row, field.column);
    case FieldKind::kText: return TextOrNull(ColumnText(row, field.column));
    case FieldKind::kRoundTrip: return RoundTrip(row);
    case FieldKind::kProtocol: return SplitProtocol(ColumnText(row, field.column)).second;
    case FieldKind::kStatus: return TextOrNull(SplitProtocol(ColumnText(row, field.column)).first);
    case FieldKind::kOutcome: return Outcome(row.state);
    case FieldKind::kProbed:
      if (!row.probed) return std::monostate{};
      return row.probed->ToString();
    case FieldKind::kHardwareAddress: return TextOrNull(ColumnText(row, field.column));
    case FieldKind::kMaker: return Maker(row, field.column);
  }
  return std::monostate{};
}

}  // namespace

std::vector<std::string_view> RowFieldNames(ToolMode mode) {
  std::vector<std::string_view> names;
  if (const ModeRecord* record = FindModeRecord(mode)) {
    for (const ExportField& field : record->exportFields) names.push_back(field.name);
  }
  return names;
}

std::vector<ExportValue> RowFieldValues(ToolMode mode, const ResultRow& row) {
  std::vector<ExportValue> values;
  if (const ModeRecord* record = FindModeRecord(mode)) {
    for (const ExportField& field : record->exportFields) values.push_back(FieldValue(field, row));
  }
  return values;
}

}  // namespace vireo
