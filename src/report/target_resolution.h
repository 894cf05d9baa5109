#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/ip_address.h"
#include "workers/address_family.h"
#include "workers/lookup_records.h"

// The address a run's target resolved to, as the window sees it: the answer
// to the run's first forward lookup as the run's family choice reads it, or
// the target itself when it is a literal (the engines look nothing up for
// one).
namespace vireo {

class TargetResolution {
 public:
  void Reset(AddressFamilyChoice family = AddressFamilyChoice::kIPv4First);
  // Called for each host lookup request and each host poll of the run.
  void NoteRequest(bool byName);
  void NotePoll(int32_t result, const HostEntry* entry);

  std::optional<IpAddress> Resolved(const std::string& target) const;

 private:
  AddressFamilyChoice family_ = AddressFamilyChoice::kIPv4First;
  bool pendingByName_ = false;
  std::optional<IpAddress> answer_;
};

}  // namespace vireo
