// A test window that also notes when each row arrived, for the rules that
// space rows apart.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "support/recording_window.h"

namespace vireo::testing {

class RowTimingWindow : public RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;

  void PostToolRow(uint32_t threadId, std::unique_ptr<ResultRow> row) override {
    {
      std::lock_guard lock(timesMutex_);
      rowTimes_.push_back(std::chrono::steady_clock::now());
    }
    RecordingWindow::PostToolRow(threadId, std::move(row));
  }

  // The shortest time between two rows in a row; max() with fewer than two.
  std::chrono::steady_clock::duration ShortestRowGap() const {
    std::lock_guard lock(timesMutex_);
    auto shortest = std::chrono::steady_clock::duration::max();
    for (std::size_t i = 1; i < rowTimes_.size(); ++i) {
      shortest = std::min(shortest, rowTimes_[i] - rowTimes_[i - 1]);
    }
    return shortest;
  }

 private:
  mutable std::mutex timesMutex_;
  std::vector<std::chrono::steady_clock::time_point> rowTimes_;
};

}  // namespace vireo::testing
