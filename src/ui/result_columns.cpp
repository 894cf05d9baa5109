#include "ui/result_columns.h"

#include <QFontMetrics>

#include <algorithm>

namespace vireo {

std::vector<int> ColumnWidths(const std::vector<ListColumn>& columns, const QFontMetrics& metrics,
                              int available, int padding, int firstExtra) {
  std::vector<int> widths;
  int used = 0;
  int rest = -1;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ListColumn& column = columns[i];
    int width = metrics.horizontalAdvance(column.header) + padding;
    if (column.widest.isEmpty()) {
      rest = static_cast<int>(i);
    } else {
      width = std::max(width, metrics.horizontalAdvance(column.widest) + padding);
    }
    if (i == 0) width += firstExtra;
    widths.push_back(width);
    if (!column.beyondEdge) used += width;
  }
  if (rest >= 0) widths[rest] = std::max(widths[rest], widths[rest] + available - used);
  return widths;
}

}  // namespace vireo
