#include "report/run_settings.h"

#include <QDateTime>

#include <memory>

#include "net/ipv4_address.h"
#include "net/probe_layer.h"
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

SocketKind ProbeSocketsFor(ToolMode mode, const SettingsStore& settings, uint32_t interfaceAddress) {
  const bool udpSearch =
      mode == kServiceSearch && settings.ReadInt(kPortScanSettings.name, "TCP Mode", 1) == 0;
  ProbeUse use = ProbeUse::kEcho;
  if (mode == kNameLookup) return SocketKind::kNone;
  if (mode == kRouteTrace) use = ProbeUse::kEchoAndUdp;
  if (udpSearch) use = ProbeUse::kUdp;
  const std::unique_ptr<ProbeLayer> layer = MakeProbeLayer();
  if (layer->Open(use, interfaceAddress) != 0) {
    // The TCP service search still connects as anyone; the others fail.
    return mode == kServiceSearch ? SocketKind::kUnprivileged : SocketKind::kNone;
  }
  const ProbeWay way = layer->Way();
  layer->Close();
  return way == ProbeWay::kRaw ? SocketKind::kRaw : SocketKind::kUnprivileged;
}

std::string TimestampNow() {
  const QDateTime now = QDateTime::currentDateTime();
  return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace vireo
