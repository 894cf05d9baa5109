// LookupServiceInfo: a port's service name and description by the search's
// inquiry type. Runs on the tool thread (rows) and on the dispatcher (the
// only-known-ports check) at the same time; the dictionary is read-only and
// the system inquiry takes turns under ServiceLookupTurn.
#include "net/socket_error.h"
#include "settings/setting_keys.h"
#include "tools/service_dictionary.h"
#include "tools/service_search_thread.h"

namespace vireo {
namespace {

constexpr const char* kNoDescription = "-";

}  // namespace

bool ServiceSearchThread::LookupServiceInfo(uint16_t port, std::string* name,
                                            std::string* description) {
  name->clear();
  if (description != nullptr) description->clear();
  const bool tcp = settings_.tcpMode != 0;

  using namespace port_scan_settings;
  switch (settings_.inquiryType) {
    case kSystemDatabase:
      if (!LookupServiceName(port, tcp, name)) return false;
      if (description != nullptr) *description = kNoDescription;
      return true;
    case kNoInquiry:
      return true;
    case kDictionary:
      break;
    default:
      SetLastSocketError(kResultGeneralError);
      return false;
  }

  SetLamp(kLampNameLookup, true);
  const std::optional<std::string_view> dictionary = ServiceDictionaryText();
  if (!dictionary) {
    SetLastSocketError(kResultGeneralError);
    SetLamp(kLampNameLookup, false);
    return false;
  }
  if (const auto entry = FindServiceEntry(*dictionary, ServiceKey(port, tcp))) {
    name->assign(entry->name);
    if (description != nullptr) description->assign(entry->description);
  }
  if (name->empty()) *name = kUnknownName;
  if (description != nullptr && description->empty()) *description = kNoDescription;
  SetLamp(kLampNameLookup, false);
  return true;
}

}  // namespace vireo
