#pragma once

#include <QString>
#include <Qt>

#include <vector>

#include "workers/tool_mode.h"

// The result list's columns of each mode. Widths count the dialog font's
// average character width w, so the list scales with the font.
namespace vireo {

struct ListColumn {
  QString header;
  Qt::Alignment alignment;
  int charWidths;   // width = charWidths * w + extraPixels
  int extraPixels;

  int PixelWidth(int averageCharWidth) const { return charWidths * averageCharWidth + extraPixels; }
};

// Empty for a value that is no mode.
std::vector<ListColumn> ListColumnsFor(ToolMode mode);

// How many of a row's texts the list shows in the mode: connection test and
// host search 6, route trace 5, service search 4, name lookup 3.
int ShownColumnCount(ToolMode mode);

}  // namespace vireo
