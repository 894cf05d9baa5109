#include "report/run_export.h"

#include <csv.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "net/ipv4_address.h"
#include "net/result_code.h"
#include "report/ping_summary.h"
#include "report/row_fields.h"
#include "text/shown_text.h"
#include "text/string_table.h"
#include "ui/mode_record.h"

namespace vireo {
namespace {

using Json = nlohmann::ordered_json;

ExportValue Ipv4OrNull(std::optional<uint32_t> address) {
  if (!address || *address == 0) return std::monostate{};
  return FormatDottedAddress(*address);
}

ExportValue AddressOrNull(const std::optional<IpAddress>& address) {
  if (address && address->IsIPv4()) return Ipv4OrNull(address->ipv4());
  if (!address || address->IsUnspecified()) return std::monostate{};
  return address->ToString();
}

ExportValue TextOrNull(const std::string& text) {
  if (text.empty()) return std::monostate{};
  return text;
}

template <typename T>
ExportValue OptionalNumber(const std::optional<T>& value) {
  if (!value) return std::monostate{};
  return value.value();
}

ExportValue SocketWord(SocketKind kind) {
  switch (kind) {
    case SocketKind::kRaw: return std::string("raw");
    case SocketKind::kHelper: return std::string("helper");
    case SocketKind::kUnprivileged: return std::string("unprivileged");
    case SocketKind::kNone: break;
  }
  return std::monostate{};
}

// The run's own values, in the order both formats give them; a run that has
// not ended yet has neither its end time nor its result.
std::vector<NamedValue> RunValues(const RunRecord& run, bool ended = true) {
  ExportValue message;
  // A stop is no error: the window shows no message for it either.
  if (ended && run.result != 0 && run.result != kResultStopped) message = MessageTextForId(run.result);
  ExportValue result;
  if (ended) result = int64_t{run.result};
  return {{"mode", std::string(ModeName(run.mode))},
          {"target", run.target},
          {"resolved", AddressOrNull(run.resolved)},
          {"source_address", AddressOrNull(run.sourceAddress)},
          {"source_interface", TextOrNull(run.sourceInterface)},
          {"sockets", SocketWord(run.sockets)},
          {"started", run.started},
          {"finished", ended ? ExportValue(run.finished) : ExportValue()},
          {"result_code", result},
          {"result_message", message}};
}

// The connection test's figures over `rows`; none for the other modes.
std::vector<NamedValue> SummaryValues(const RunRecord& run, std::span<const ResultRow> rows, bool complete) {
  const ModeRecord* record = FindModeRecord(run.mode);
  if (record == nullptr || !record->pingFigures) return {};
  const PingSummary s = SummarizePing(rows, run.probeTotal, complete);
  std::optional<double> loss;
  if (s.lossPercent) loss = std::round(*s.lossPercent * 1000.0) / 1000.0;
  return {{"sent", int64_t{s.sent}},
          {"received", int64_t{s.received}},
          {"loss_pct", OptionalNumber(loss)},
          {"min_us", OptionalNumber(s.minUs)},
          {"avg_us", OptionalNumber(s.avgUs)},
          {"max_us", OptionalNumber(s.maxUs)},
          {"mdev_us", OptionalNumber(s.mdevUs)}};
}

Json ToJson(const ExportValue& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else {
          return v;
        }
      },
      value);
}

Json ToJsonObject(const std::vector<NamedValue>& values) {
  Json object = Json::object();
  for (const NamedValue& value : values) object[value.name] = ToJson(value.value);
  return object;
}

std::string CsvText(std::string_view text) {
  std::string quoted(text.size() * 2 + 2, '\0');
  quoted.resize(csv_write(quoted.data(), quoted.size(), text.data(), text.size()));
  return quoted;
}

// Null is an empty field, a number stands bare, a text is quoted, with its
// control characters escaped and made inert for a spreadsheet.
std::string CsvField(const ExportValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, std::string>) {
          return CsvText(InertCsvText(EscapeControlsUtf8(v)));
        } else {
          return Json(v).dump();
        }
      },
      value);
}

void AppendCsvRecord(std::string& csv, const std::vector<std::string>& fields,
                     std::string_view lineEnd = "\r\n") {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) csv += ',';
    csv += fields[i];
  }
  csv += lineEnd;
}

std::vector<NamedValue> SummaryValues(const RunRecord& run) {
  return SummaryValues(run, run.rows, run.result == 0);
}

}  // namespace

std::string_view ModeName(ToolMode mode) {
  const ModeRecord* record = FindModeRecord(mode);
  return record != nullptr ? record->reportName : std::string_view();
}

std::optional<ToolMode> ModeFromName(std::string_view name) {
  for (const ModeRecord& record : ModeRecords()) {
    if (record.reportName == name) return record.mode;
  }
  return std::nullopt;
}

std::string FormatRunJson(const RunRecord& run) {
  Json json = ToJsonObject(RunValues(run));
  json["settings"] = ToJsonObject(run.settings);
  const std::vector<std::string_view> names = RowFieldNames(run.mode);
  Json rows = Json::array();
  for (const ResultRow& row : run.rows) {
    const std::vector<ExportValue> values = RowFieldValues(run.mode, row);
    Json object = Json::object();
    for (std::size_t i = 0; i < names.size(); ++i) object[std::string(names[i])] = ToJson(values[i]);
    rows.push_back(std::move(object));
  }
  json["rows"] = std::move(rows);
  const std::vector<NamedValue> summary = SummaryValues(run);
  if (!summary.empty()) json["summary"] = ToJsonObject(summary);
  // Texts come from cp932 conversions, so they are valid UTF-8; replace
  // rather than throw should one not be.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string FormatRunCsv(const RunRecord& run) {
  const std::vector<NamedValue> own = RunValues(run);
  const std::vector<NamedValue> summary = SummaryValues(run);
  std::vector<std::string> header;
  std::vector<std::string> shared;
  for (const auto* group : {&own, &run.settings}) {
    for (const NamedValue& value : *group) {
      header.push_back(CsvText(value.name));
      shared.push_back(CsvField(value.value));
    }
  }
  // A row's own field of a run value's name ("target": the host search's
  // probed address) is told apart in the one header both share.
  for (std::string_view name : RowFieldNames(run.mode)) {
    const bool shared = std::any_of(own.begin(), own.end(), [&](const NamedValue& v) { return v.name == name; });
    header.push_back(CsvText(shared ? "row_" + std::string(name) : std::string(name)));
  }
  for (const NamedValue& value : summary) header.push_back(CsvText(value.name));
  std::string csv;
  AppendCsvRecord(csv, header);
  for (const ResultRow& row : run.rows) {
    std::vector<std::string> fields = shared;
    for (const ExportValue& value : RowFieldValues(run.mode, row)) fields.push_back(CsvField(value));
    for (const NamedValue& value : summary) fields.push_back(CsvField(value.value));
    AppendCsvRecord(csv, fields);
  }
  return csv;
}

}  // namespace vireo

namespace vireo {

std::string FormatCsvHeader(const RunRecord& run, std::string_view lineEnd) {
  std::vector<std::string> header;
  for (const NamedValue& value : RunValues(run)) header.push_back(CsvText(value.name));
  for (const NamedValue& value : run.settings) header.push_back(CsvText(value.name));
  // As FormatRunCsv names them: a row's field of a run value's name gets "row_".
  const std::vector<NamedValue> own = RunValues(run);
  for (std::string_view name : RowFieldNames(run.mode)) {
    const bool shared = std::any_of(own.begin(), own.end(), [&](const NamedValue& v) { return v.name == name; });
    header.push_back(CsvText(shared ? "row_" + std::string(name) : std::string(name)));
  }
  for (const NamedValue& value : SummaryValues(run, {}, false)) header.push_back(CsvText(value.name));
  std::string csv;
  AppendCsvRecord(csv, header, lineEnd);
  return csv;
}

std::string FormatCsvRowSoFar(const RunRecord& run, std::size_t index, std::string_view lineEnd) {
  std::vector<std::string> fields;
  for (const NamedValue& value : RunValues(run, false)) fields.push_back(CsvField(value.value));
  for (const NamedValue& value : run.settings) fields.push_back(CsvField(value.value));
  for (const ExportValue& value : RowFieldValues(run.mode, run.rows[index])) fields.push_back(CsvField(value));
  for (const NamedValue& value : SummaryValues(run, run.rows.first(index + 1), false)) {
    fields.push_back(CsvField(value.value));
  }
  std::string csv;
  AppendCsvRecord(csv, fields, lineEnd);
  return csv;
}

}  // namespace vireo
