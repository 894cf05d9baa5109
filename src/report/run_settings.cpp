#include "report/run_settings.h"

#include <QDateTime>

#include <memory>
#include <span>

#include "net/ipv4_address.h"
#include "net/probe_layer.h"
#include "settings/setting_keys.h"

namespace vireo {
namespace {

std::span<const SettingKey> KeysOf(ToolMode mode) {
  switch (mode) {
    case kConnectionTest: return ping_settings::kKeys;
    case kHostSearch: return mlt_ping_settings::kKeys;
    case kRouteTrace: return troute_settings::kKeys;
    case kServiceSearch: return port_scan_settings::kKeys;
    case kNameLookup: break;
  }
  return {};
}

}  // namespace

std::vector<NamedValue> SettingsUsed(ToolMode mode, const SettingsStore& settings,
                                     uint32_t subnetMask) {
  std::vector<NamedValue> used;
  for (const SettingKey& key : KeysOf(mode)) {
    used.push_back({std::string(key.key), int64_t{settings.Read(key)}});
  }
  if (mode == kHostSearch) {
    used.push_back({"mask", subnetMask == 0 ? std::string("auto") : FormatDottedAddress(subnetMask)});
  }
  return used;
}

SocketKind ProbeSocketsFor(ToolMode mode, const SettingsStore& settings, uint32_t interfaceAddress) {
  const bool udpSearch =
      mode == kServiceSearch && settings.Read(port_scan_settings::kTcpMode) == 0;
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
