#include "report/run_settings.h"

#include <QDateTime>

#include "net/ipv4_address.h"
#include "settings/setting_keys.h"

namespace vireo {
namespace {

const SettingsSection* SectionFor(ToolMode mode) {
  switch (mode) {
    case kConnectionTest: return &kPingSettings;
    case kHostSearch: return &kMltPingSettings;
    case kRouteTrace: return &kTrouteSettings;
    case kServiceSearch: return &kPortScanSettings;
    case kNameLookup: break;
  }
  return nullptr;
}

}  // namespace

std::vector<NamedValue> SettingsUsed(ToolMode mode, const SettingsStore& settings,
                                     uint32_t subnetMask) {
  std::vector<NamedValue> used;
  if (const SettingsSection* section = SectionFor(mode)) {
    for (const SettingKey& key : section->keys) {
      used.push_back({std::string(key.key),
                      int64_t{settings.ReadInt(section->name, key.key, key.defaultValue)}});
    }
  }
  if (mode == kHostSearch) {
    used.push_back({"mask", subnetMask == 0 ? std::string("auto") : FormatDottedAddress(subnetMask)});
  }
  return used;
}

std::string TimestampNow() {
  const QDateTime now = QDateTime::currentDateTime();
  return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace vireo
