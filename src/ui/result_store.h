#pragma once

#include <cstring>
#include <memory>
#include <string_view>

#include "workers/result_row.h"

// The window's copy of a run's rows in arrival order. Sorting the list never
// reorders it; the log export writes from it.
namespace vireo {

class ResultStore {
 public:
  static constexpr int kCapacity = kMaxRowsPerRun;

  ResultStore();

  int Count() const { return count_; }
  bool Full() const { return count_ >= kCapacity; }
  // Copies the row into the next entry; nullptr when the store is full.
  const ResultRow* Append(const ResultRow& row);
  void Clear() { count_ = 0; }
  // Entry 0 .. Count()-1, the rows in the order they arrived.
  const ResultRow& At(int index) const { return entries_[index]; }
  const ResultRow* begin() const { return entries_.get(); }
  const ResultRow* end() const { return entries_.get() + count_; }

 private:
  // Allocated once, so entry addresses stay valid while list items hold them.
  std::unique_ptr<ResultRow[]> entries_;
  int count_ = 0;
};

// A row text up to its terminator, never past its field even when the
// sender left the terminator out.
inline std::string_view StoredText(const ResultRow& row, int column) {
  const char* text = row.Column(column);
  return {text, strnlen(text, ResultRow::kWidths[column])};
}

}  // namespace vireo
