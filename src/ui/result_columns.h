#pragma once

#include <QString>
#include <Qt>

#include <vector>

#include "workers/tool_mode.h"

class QFontMetrics;

// The result list's columns of each mode. Each column is as wide as the
// widest of its header and its widest usual text, measured in the list's own
// font; the column of names takes the rest of the list's width, so the
// columns fill the list without a horizontal scroll bar.
namespace vireo {

struct ListColumn {
  QString header;
  Qt::Alignment alignment;
  QString widest;  // the widest text the column usually shows; empty for the names column
  bool addresses = false;  // shows addresses: an IPv6 one longer than `widest` widens it
};

// Empty for a value that is no mode.
std::vector<ListColumn> ListColumnsFor(ToolMode mode);

// Pixel widths of the columns in `available` pixels: text widths plus
// `padding`, column 0 also `firstExtra` for its icon. The names column gets
// what is left, but never less than its header.
std::vector<int> ColumnWidths(const std::vector<ListColumn>& columns, const QFontMetrics& metrics,
                              int available, int padding, int firstExtra);

// How many of a row's texts the list shows in the mode: connection test and
// host search 6, route trace 5, service search 4, name lookup 3.
int ShownColumnCount(ToolMode mode);

}  // namespace vireo
