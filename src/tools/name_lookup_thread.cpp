#include "tools/name_lookup_thread.h"

#include <optional>
#include <vector>

#include "net/ip_address.h"
#include "net/ipv4_address.h"
#include "net/result_code.h"
#include "workers/row_state.h"

namespace vireo {
namespace {

constexpr const char* kRowMarker = " - ";

// The IPv4 addresses in their padded form, then the IPv6 ones in canonical
// text.
std::vector<std::string> AddressTexts(const HostEntry& entry) {
  std::vector<std::string> texts;
  if (entry.addressLength == 4) {
    for (uint32_t address : entry.addresses) texts.push_back(FormatPaddedAddress(address));
  }
  for (const IpAddress& address : entry.addresses6) texts.push_back(address.ToString());
  return texts;
}

}  // namespace

int32_t NameLookupThread::RunTool() {
  const uint32_t dotted = ParseDottedAddress(target_);
  std::optional<IpAddress> reverse;
  if (dotted != 0 && dotted != kInvalidAddress) {
    reverse = IpAddress::FromIPv4(dotted);
  } else if (std::optional<IpAddress> literal = IpAddress::Parse(target_); literal && literal->IsIPv6()) {
    reverse = literal;  // looked up under ip6.arpa
  }
  const int32_t refused = reverse ? Owner()->RequestHostByAddr(ThreadId(), *reverse)
                                  : Owner()->RequestHostByName(ThreadId(), target_.c_str());
  if (refused != 0) return refused;

  const HostEntry* entry = nullptr;
  const int32_t outcome = AwaitHostLookup(&entry);
  if (outcome == kResultStopped) return kResultStopped;
  if (outcome == kWsaTryAgain) return kResolverNoAnswer;  // not an unknown name: nobody answered
  // A record with no address of either family has no first address to
  // show: it reads as unresolved.
  const std::vector<std::string> addresses = outcome == 0 ? AddressTexts(*entry) : std::vector<std::string>{};
  if (addresses.empty()) {
    return PostResultRow(kRowNameLookup, {kRowMarker, kUnknownName, kUnknownName}) ? 0 : kResultOutOfMemory;
  }
  // The slot's record stays valid: this run asks nothing else of the window.
  return ListHost(*entry, addresses);
}

int32_t NameLookupThread::ListHost(const HostEntry& entry, const std::vector<std::string>& addresses) {
  SetLamp(kLampWaitingData, true);
  if (!PostResultRow(kRowNameLookup,
                     {kRowMarker, addresses[0], TrimTrailingWhiteSpace(entry.officialName)})) {
    SetLamp(kLampWaitingData, false);
    return kResultOutOfMemory;
  }
  int32_t result = 0;
  std::size_t alias = 0;
  std::size_t address = 1;
  while (alias < entry.aliases.size() || address < addresses.size()) {
    PauseUnlessQuit(kRowPaceMs);
    if (QuitRequested()) {
      result = kResultStopped;
      break;
    }
    const std::string name =
        alias < entry.aliases.size() ? TrimTrailingWhiteSpace(entry.aliases[alias++]) : "";
    const std::string shown = address < addresses.size() ? addresses[address++] : "";
    if (!PostResultRow(kRowNameLookup, {kRowMarker, shown, name})) {
      result = kResultOutOfMemory;
      break;
    }
  }
  SetLamp(kLampWaitingData, false);
  return result;
}

}  // namespace vireo
