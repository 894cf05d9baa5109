// Result rows as the engines post them, for the export tests.
#pragma once

#include <cstring>
#include <string>

#include "text/cp932.h"
#include "workers/result_row.h"

namespace vireo::testing {

inline ResultRow MakeRow(int32_t state, std::initializer_list<std::string> utf8Texts,
                         int64_t rttMicroseconds = kNoRoundTrip) {
  ResultRow row;
  row.state = state;
  row.rttMicroseconds = rttMicroseconds;
  int column = 0;
  for (const std::string& text : utf8Texts) {
    const std::string cp932 = Utf8ToCp932(text);
    std::strncpy(row.Column(column), cp932.c_str(), ResultRow::kWidths[column] - 1);
    ++column;
  }
  return row;
}

}  // namespace vireo::testing
