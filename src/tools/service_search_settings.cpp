#include "tools/service_search_settings.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "settings/settings_store.h"

namespace vireo {
namespace {

constexpr const char* kSection = "PortScanSettings";

// Seconds to milliseconds without overflowing on a hand-edited value.
int32_t SecondsToMs(int seconds) {
  const int64_t ms = static_cast<int64_t>(seconds) * 1000;
  return static_cast<int32_t>(std::clamp<int64_t>(ms, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

ServiceSearchSettings ServiceSearchSettings::Read(const SettingsStore& store) {
  ServiceSearchSettings s;
  s.testDelayMs = store.ReadInt(kSection, "TestDelay", 200);
  s.timeoutMs = SecondsToMs(store.ReadInt(kSection, "Timeout", 7));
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
