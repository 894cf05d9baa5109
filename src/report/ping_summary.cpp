#include "report/ping_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "workers/row_state.h"

namespace vireo {
namespace {


}  // namespace

PingSummary SummarizePing(std::span<const ResultRow> rows, int32_t probeTotal, bool complete) {
  PingSummary summary;
  // A stopped connection test has one row per probe retired so far.
  summary.sent = complete ? probeTotal : static_cast<int32_t>(rows.size());
  std::vector<double> times;
  for (const ResultRow& row : rows) {
    if (row.state != kRowOk) continue;
    ++summary.received;
    if (row.rttMicroseconds < 0) continue;
    const int64_t us = row.rttMicroseconds;
    summary.minUs = summary.minUs ? std::min(*summary.minUs, us) : us;
    summary.maxUs = summary.maxUs ? std::max(*summary.maxUs, us) : us;
    times.push_back(static_cast<double>(us));
  }
  if (summary.sent > 0) {
    const int32_t lost = std::max(summary.sent - summary.received, 0);
    summary.lossPercent = 100.0 * lost / summary.sent;
  }
  if (!times.empty()) {
    // Two passes: the same value as ping's formula without its cancellation.
    double sum = 0;
    for (double t : times) sum += t;
    const double mean = sum / static_cast<double>(times.size());
    double squares = 0;
    for (double t : times) squares += (t - mean) * (t - mean);
    summary.avgUs = std::llround(mean);
    summary.mdevUs = std::llround(std::sqrt(squares / static_cast<double>(times.size())));
  }
  return summary;
}

std::string LossAndJitterText(const PingSummary& summary) {
  char text[96];
  if (!summary.lossPercent) return {};
  if (!summary.mdevUs) {
    std::snprintf(text, sizeof text, "Loss %.1f%%", *summary.lossPercent);
  } else {
    std::snprintf(text, sizeof text, "Loss %.1f%%  Jitter %.3fms", *summary.lossPercent,
                  static_cast<double>(*summary.mdevUs) / 1000.0);
  }
  return text;
}

}  // namespace vireo
