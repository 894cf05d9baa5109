#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "workers/lookup_records.h"

// The address a run's target resolved to, as the window sees it: the answer
// to the run's first forward lookup, or the target itself when it is a
// dotted address (the engines look nothing up for one).
namespace vireo {

class TargetResolution {
 public:
  void Reset();
  // Called for each host lookup request and each host poll of the run.
  void NoteRequest(bool byName);
  void NotePoll(int32_t result, const HostEntry* entry);

  std::optional<uint32_t> Resolved(const std::string& target) const;

 private:
  bool pendingByName_ = false;
  std::optional<uint32_t> answer_;
};

}  // namespace vireo
