#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "report/run_record.h"

// A run as CSV (RFC 4180, UTF-8, CR LF; a header row, then one record per
// result row that also carries the run's own values, as mtr's CSV does) and
// as one JSON object.
namespace vireo {

// "ping", "hosts", "trace", "lookup", "services": the report mode's names.
std::string_view ModeName(ToolMode mode);
std::optional<ToolMode> ModeFromName(std::string_view name);

std::string FormatRunCsv(const RunRecord& run);
std::string FormatRunJson(const RunRecord& run);

// The same CSV written as the run goes (the report mode): the header, then
// the record of rows[index] once that row has come. The run has not ended
// when a record is written, so "finished", "result_code" and
// "result_message" are empty, and the connection test's figures count the
// rows up to this one (the last record's are the run's).
std::string FormatCsvHeader(const RunRecord& run, std::string_view lineEnd);
std::string FormatCsvRowSoFar(const RunRecord& run, std::size_t index, std::string_view lineEnd);

}  // namespace vireo
