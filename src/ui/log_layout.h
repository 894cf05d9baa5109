#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workers/result_row.h"
#include "workers/tool_mode.h"

// The fixed-width log text of a run: a header line of column titles, an
// empty line, then one line per row, in code page 932 with CR LF line ends.
namespace vireo {

struct LogField {
  int width;  // bytes the text is padded to; a longer text is not cut
  std::string header;
  int column;  // the row text in this field
  bool addresses = false;  // holds addresses; an IPv6 one widens it (FormatLogText)
};

struct LogLayout {
  std::vector<LogField> fields;
  // Written after `fields` only when a row fills one of them, so a log
  // without them reads as it always has.
  std::vector<LogField> appended = {};
};

// Null for a value that is no mode.
const LogLayout* LogLayoutFor(ToolMode mode);

// One line without its line end: each text left-aligned in its field, the
// trailing single-byte white space removed.
std::string FormatLogLine(const LogLayout& layout, std::span<const std::string_view> texts);

// A row's line without its line end.
std::string FormatLogRow(const LogLayout& layout, const ResultRow& row);

// The layout the rows are written with: the address fields widened for an
// address longer than the 15 characters of a padded IPv4 one, keeping the
// gap an IPv4 address has after it; the appended fields added when a row
// fills one, the last field before them padded to its column's width.
LogLayout FittedLogLayout(const LogLayout& layout, std::span<const ResultRow> rows);

// The whole text in the FittedLogLayout of the rows; empty for a value
// that is no mode.
LogLayout WidenedForAddresses(const LogLayout& layout, std::span<const ResultRow> rows);

std::string FormatLogText(ToolMode mode, std::span<const ResultRow> rows);

// Removes trailing space, tab, LF, VT, FF and CR. The cp932 full-width space
// (0x81 0x40) stays, and no trail byte of a double-byte character is one of
// these bytes.
void TrimTrailingBlanks(std::string& line);

}  // namespace vireo
