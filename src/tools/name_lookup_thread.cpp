#include "tools/name_lookup_thread.h"

#include "net/ipv4_address.h"
#include "net/result_code.h"
#include "workers/row_state.h"

namespace vireo {
namespace {

constexpr const char* kRowMarker = " - ";

}  // namespace

int32_t NameLookupThread::RunTool() {
  const uint32_t address = ParseDottedAddress(target_);
  const bool reverse = address != 0 && address != kInvalidAddress;
  const int32_t refused = reverse ? Owner()->RequestHostByAddr(ThreadId(), address)
                                  : Owner()->RequestHostByName(ThreadId(), target_.c_str());
  if (refused != 0) return refused;

  const HostEntry* entry = nullptr;
  const int32_t outcome = AwaitHostLookup(&entry);
  if (outcome == kResultStopped) return kResultStopped;
  // A record without 4-byte addresses, or with none at all, has no first
  // address to show: it reads as unresolved.
  if (outcome != 0 || entry->addressLength != 4 || entry->addresses.empty()) {
    return PostResultRow(kRowNameLookup, {kRowMarker, kUnknownName, kUnknownName}) ? 0 : kResultOutOfMemory;
  }
  // The slot's record stays valid: this run asks nothing else of the window.
  return ListHost(*entry);
}

int32_t NameLookupThread::ListHost(const HostEntry& entry) {
  SetLamp(kLampWaitingData, true);
  if (!PostResultRow(kRowNameLookup,
                     {kRowMarker, FormatPaddedAddress(entry.addresses[0]),
                      TrimTrailingWhiteSpace(entry.officialName)})) {
    SetLamp(kLampWaitingData, false);
    return kResultOutOfMemory;
  }
  int32_t result = 0;
  std::size_t alias = 0;
  std::size_t address = 1;
  while (alias < entry.aliases.size() || address < entry.addresses.size()) {
    PauseUnlessQuit(kRowPaceMs);
    if (QuitRequested()) {
      result = kResultStopped;
      break;
    }
    const std::string name =
        alias < entry.aliases.size() ? TrimTrailingWhiteSpace(entry.aliases[alias++]) : "";
    const std::string dotted =
        address < entry.addresses.size() ? FormatPaddedAddress(entry.addresses[address++]) : "";
    if (!PostResultRow(kRowNameLookup, {kRowMarker, dotted, name})) {
      result = kResultOutOfMemory;
      break;
    }
  }
  SetLamp(kLampWaitingData, false);
  return result;
}

}  // namespace vireo
