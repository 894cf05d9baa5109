#include "report/target_resolution.h"

#include "net/ipv4_address.h"

namespace vireo {

void TargetResolution::Reset() {
  pendingByName_ = false;
  answer_.reset();
}

void TargetResolution::NoteRequest(bool byName) { pendingByName_ = byName && !answer_; }

void TargetResolution::NotePoll(int32_t result, const HostEntry* entry) {
  if (!pendingByName_ || result != 0 || entry == nullptr) return;
  pendingByName_ = false;
  if (entry->addressLength == 4 && !entry->addresses.empty()) answer_ = entry->addresses.front();
}

std::optional<uint32_t> TargetResolution::Resolved(const std::string& target) const {
  if (answer_) return answer_;
  const uint32_t dotted = ParseDottedAddress(target);
  if (dotted == 0 || dotted == kInvalidAddress) return std::nullopt;
  return dotted;
}

}  // namespace vireo
