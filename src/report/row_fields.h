#pragma once

#include <string_view>
#include <vector>

#include "report/run_record.h"

// A result row as separate values: numbers as numbers, addresses without
// their padding, an empty text as null, the round-trip time in microseconds.
// The names are the CSV header and the JSON keys, in column order.
namespace vireo {

std::vector<std::string_view> RowFieldNames(ToolMode mode);
std::vector<ExportValue> RowFieldValues(ToolMode mode, const ResultRow& row);

}  // namespace vireo
