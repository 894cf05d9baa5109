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

}  // namespace vireo
