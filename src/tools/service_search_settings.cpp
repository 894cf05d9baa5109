#include "tools/service_search_settings.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "net/tick_clock.h"
#include "settings/settings_store.h"

namespace vireo {
namespace {

constexpr const char* kSection = "PortScanSettings";

}  // namespace

ServiceSearchSettings ServiceSearchSettings::Read(const SettingsStore& store) {
  ServiceSearchSettings s;
  s.testDelayMs = store.ReadInt(kSection, "TestDelay", 200);
  s.timeoutMs = SecondsToMilliseconds(store.ReadInt(kSection, "Timeout", 7));
  s.startPort = store.ReadInt(kSection, "StartPort", 1);
  s.endPort = store.ReadInt(kSection, "EndPort", 255);
  s.tcpMode = store.ReadInt(kSection, "TCP Mode", 1);
  s.inquiryType = store.ReadInt(kSection, "InquiryType", 1);
  s.onlyKnownPorts = store.ReadInt(kSection, "OnlyKnownPort", 0);
  s.showErrors = store.ReadInt(kSection, "ErrorDisplay", 0);
  s.oneByteDatagram = store.ReadInt(kSection, "UDB DataSize", 0);
  return s;
}

int32_t ServiceProbeCount(int32_t startPort, int32_t endPort) {
  const int64_t span = std::llabs(static_cast<int64_t>(endPort) - startPort) + 1;
  return static_cast<int32_t>(std::min<int64_t>(span, kMaxProbesPerRun));
}

}  // namespace vireo
