#pragma once

#include <cstring>
#include <string_view>
#include <vector>

#include "workers/result_row.h"

// The window's copy of a run's rows in arrival order. Sorting the list never
// reorders it; the log export writes from it.
namespace vireo {

class ResultStore {
 public:
  static constexpr int kCapacity = kMaxRowsPerRun;

  ResultStore();
  ResultStore(const ResultStore&) = delete;
  ResultStore& operator=(const ResultStore&) = delete;

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Full() const { return Count() >= kCapacity; }
  // Copies the row into the next entry; nullptr when the store is full.
  const ResultRow* Append(const ResultRow& row);
  void Clear() { entries_.clear(); }
  // Entry 0 .. Count()-1, the rows in the order they arrived.
  const ResultRow& At(int index) const { return entries_[index]; }
  const ResultRow* begin() const { return entries_.data(); }
  const ResultRow* end() const { return entries_.data() + entries_.size(); }

 private:
  // Room for every entry is reserved at once, so entry addresses stay valid
  // while list items hold them; the memory is touched only as rows arrive.
  std::vector<ResultRow> entries_;
};

// A row text up to its terminator, never past its field even when the
// sender left the terminator out.
inline std::string_view StoredText(const ResultRow& row, int column) {
  const char* text = row.Column(column);
  return {text, strnlen(text, ResultRow::kSizes[column])};
}

}  // namespace vireo
