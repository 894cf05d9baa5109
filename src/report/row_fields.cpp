#include "report/row_fields.h"

#include <charconv>
#include <string>

#include "net/ipv4_address.h"
#include "text/cp932.h"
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

ExportValue Address(const ResultRow& row) {
  std::string text = ColumnText(row, 1);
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

}  // namespace

std::vector<std::string_view> RowFieldNames(ToolMode mode) {
  switch (mode) {
    case kConnectionTest:
    case kHostSearch:
      return {"number", "address", "hostname", "rtt_us", "ttl", "status", "outcome"};
    case kRouteTrace:
      return {"hop", "address", "hostname", "rtt_us", "protocol", "status", "outcome"};
    case kNameLookup:
      return {"address", "name"};
    case kServiceSearch:
      return {"port", "service", "description", "status", "outcome"};
  }
  return {};
}

std::vector<ExportValue> RowFieldValues(ToolMode mode, const ResultRow& row) {
  switch (mode) {
    case kConnectionTest:
    case kHostSearch:
      return {Number(ColumnText(row, 0)), Address(row),
              TextOrNull(ColumnText(row, 2)), RoundTrip(row),
              Number(ColumnText(row, 4)), TextOrNull(ColumnText(row, 5)),
              Outcome(row.state)};
    case kRouteTrace: {
      auto [status, protocol] = SplitProtocol(ColumnText(row, 4));
      return {Number(ColumnText(row, 0)), Address(row), TextOrNull(ColumnText(row, 2)),
              RoundTrip(row), protocol, TextOrNull(status), Outcome(row.state)};
    }
    case kNameLookup:
      return {Address(row), TextOrNull(ColumnText(row, 2))};
    case kServiceSearch:
      return {Number(ColumnText(row, 0)), TextOrNull(ColumnText(row, 1)),
              TextOrNull(ColumnText(row, 2)), TextOrNull(ColumnText(row, 3)), Outcome(row.state)};
  }
  return {};
}

}  // namespace vireo
