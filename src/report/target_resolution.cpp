#include "report/target_resolution.h"

#include "net/ipv4_address.h"

namespace vireo {

void TargetResolution::Reset(AddressFamilyChoice family) {
  family_ = family;
  pendingByName_ = false;
  answer_.reset();
}

void TargetResolution::NoteRequest(bool byName) { pendingByName_ = byName && !answer_; }

void TargetResolution::NotePoll(int32_t result, const HostEntry* entry) {
  if (!pendingByName_ || result != 0 || entry == nullptr) return;
  pendingByName_ = false;
  answer_ = PickAddress(*entry, family_);
}

std::optional<IpAddress> TargetResolution::Resolved(const std::string& target) const {
  if (answer_) return answer_;
  const uint32_t dotted = ParseDottedAddress(target);
  if (dotted != 0 && dotted != kInvalidAddress) return IpAddress::FromIPv4(dotted);
  if (std::optional<IpAddress> literal = IpAddress::Parse(target); literal && literal->IsIPv6()) {
    return literal;
  }
  return std::nullopt;
}

}  // namespace vireo
