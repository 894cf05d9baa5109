#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "workers/tool_mode.h"

// The summary line under the list after a run, read from the list's rows.
namespace vireo {

// The list's rows as the summary reads them: a row's state, and a cell's text
// as the list shows it.
struct ShownRows {
  int count = 0;
  std::function<int32_t(int row)> state;
  std::function<QString(int row, int column)> cell;
};

// The mode's line; empty for a mode without one.
QString RunStatisticsText(ToolMode mode, const ShownRows& rows, int probeTotal);

// The echo modes' reply times and counts, and the service search's open ports.
QString ReplyTimesSummary(const ShownRows& rows, int probeTotal);
QString OpenPortsSummary(const ShownRows& rows, int probeTotal);

// Decimal value as atoi reads it: leading blanks skipped, an optional sign,
// digits up to the first other character; 0 without digits.
long LeadingInteger(const QString& text);

}  // namespace vireo
