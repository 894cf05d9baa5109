#pragma once

#include <QString>
#include <Qt>

#include <vector>

class QFontMetrics;

// The result list's columns. Each column is as wide as the
// widest of its header and its widest usual text, measured in the list's own
// font; the column of names takes the rest of the list's width, so the
// columns fill the list without a horizontal scroll bar.
namespace vireo {

struct ListColumn {
  QString header;
  Qt::Alignment alignment;
  QString widest;  // the widest text the column usually shows; empty for the names column
  bool addresses = false;  // shows addresses: an IPv6 one longer than `widest` widens it
  // Past the list's right edge, reached by scrolling: the columns before it
  // keep the widths they have without it.
  bool beyondEdge = false;
};

// Pixel widths of the columns in `available` pixels: text widths plus
// `padding`, column 0 also `firstExtra` for its icon. The names column gets
// what the columns within the edge leave, but never less than its header.
std::vector<int> ColumnWidths(const std::vector<ListColumn>& columns, const QFontMetrics& metrics,
                              int available, int padding, int firstExtra);

}  // namespace vireo
