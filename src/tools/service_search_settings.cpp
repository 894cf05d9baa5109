#include "tools/service_search_settings.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "net/tick_clock.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "workers/address_family.h"

namespace vireo {

ServiceSearchSettings ServiceSearchSettings::Read(const SettingsStore& store) {
  using namespace port_scan_settings;
  ServiceSearchSettings s;
  s.testDelayMs = store.Read(kTestDelay);
  s.timeoutMs = SecondsToMilliseconds(store.Read(kTimeout));
  s.startPort = store.Read(kStartPort);
  s.endPort = store.Read(kEndPort);
  s.tcpMode = store.Read(kTcpMode);
  s.inquiryType = store.Read(kInquiryType);
  s.onlyKnownPorts = store.Read(kOnlyKnownPort);
  s.showErrors = store.Read(kErrorDisplay);
  s.oneByteDatagram = store.Read(kUdpDataSize);
  s.addressFamily = AddressFamilyFromSetting(store.Read(kAddressFamily));
  return s;
}

int32_t ServiceProbeCount(int32_t startPort, int32_t endPort) {
  const int64_t span = std::llabs(static_cast<int64_t>(endPort) - startPort) + 1;
  return static_cast<int32_t>(std::min<int64_t>(span, port_scan_settings::kMostPortsPerRun));
}

}  // namespace vireo
