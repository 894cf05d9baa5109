#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "workers/result_row.h"

// The connection test's figures beyond the summary line: loss and the spread
// of the round-trip times, from the rows whose status is "ＯＫ".
namespace vireo {

struct PingSummary {
  int32_t sent = 0;      // probes whose outcome is known: every probe of a complete run
  int32_t received = 0;  // "ＯＫ" rows
  std::optional<double> lossPercent;  // none when nothing was sent
  // Over the received rows' round-trip times; none without one. The mean
  // deviation is ping's: the root of the mean square less the squared mean.
  std::optional<int64_t> minUs, avgUs, maxUs, mdevUs;
};

// probeTotal: the run's probe count; complete: the run was neither stopped
// nor ended by an error, so every probe has its row.
PingSummary SummarizePing(std::span<const ResultRow> rows, int32_t probeTotal, bool complete);

// "Loss 10.0%  Jitter 0.052ms", shown beside the window's summary line;
// jitter is the mean deviation.
std::string LossAndJitterText(const PingSummary& summary);

}  // namespace vireo
