#pragma once

#include <cstdint>

// One lookup that can be in flight, with the window's request, poll and
// answer rules. Only the window thread touches a slot.
namespace vireo {

template <typename Record>
class LookupSlot {
 public:
  // The number the next request will carry once it is counted.
  int32_t NextRequest() const { return requestCount_ + 1; }
  // The request was handed to the resolver.
  void CountRequest() { ++requestCount_; }

  // The answer to request number `request`. A stopped run may leave a
  // lookup behind; its late answer is dropped, so that it never passes for
  // the answer to a later request.
  void Complete(int32_t request, int32_t error, const Record& record) {
    if (request != requestCount_) return;
    error_ = error;
    if (error == 0) record_ = record;
    completionCount_ = request;
  }

  // 0 with *entry = nullptr: pending; 0 with *entry set: success;
  // nonzero: the lookup failed with that code and *entry is left unchanged.
  int32_t Poll(const Record** entry) const {
    if (requestCount_ != completionCount_) {
      *entry = nullptr;
      return 0;
    }
    if (error_ != 0) return error_;
    *entry = &record_;
    return 0;
  }

 private:
  Record record_{};
  int32_t error_ = 0;
  int32_t requestCount_ = 10;
  int32_t completionCount_ = 10;
};

}  // namespace vireo
