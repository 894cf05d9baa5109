#pragma once

#include <QString>

#include <functional>

#include "workers/tool_mode.h"

// The summary line under the list after a run, read from the list's cells.
namespace vireo {

// cell(row, column) gives a cell's text as the list shows it.
using CellReader = std::function<QString(int row, int column)>;

QString RunStatisticsText(ToolMode mode, int rowCount, const CellReader& cell, int probeTotal);

// Decimal value as atoi reads it: leading blanks skipped, an optional sign,
// digits up to the first other character; 0 without digits.
long LeadingInteger(const QString& text);

}  // namespace vireo
