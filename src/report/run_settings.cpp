#include "report/run_settings.h"

#include <QDateTime>

#include <memory>
#include <span>

#include "net/ipv4_address.h"
#include "net/probe_layer.h"
#include "settings/setting_keys.h"
#include "ui/mode_record.h"

namespace vireo {

std::vector<NamedValue> SettingsUsed(ToolMode mode, const SettingsStore& settings,
                                     uint32_t subnetMask,
                                     const std::optional<std::string>& maskText) {
  std::vector<NamedValue> used;
  const ModeRecord* record = FindModeRecord(mode);
  if (record == nullptr) return used;
  for (const SettingKey& key : record->settings) {
    used.push_back({std::string(key.key), int64_t{settings.Read(key)}});
  }
  if (record->maskInput) {
    used.push_back({"mask", maskText                ? *maskText
                            : subnetMask == 0 ? std::string("auto")
                                              : FormatDottedAddress(subnetMask)});
  }
  return used;
}

AddressFamilyChoice AddressFamilyFor(ToolMode mode, const SettingsStore& settings) {
  const ModeRecord* record = FindModeRecord(mode);
  const SettingKey* key = record != nullptr ? record->addressFamily : nullptr;
  if (key == nullptr) return AddressFamilyChoice::kIPv4First;
  return AddressFamilyFromSetting(settings.Read(*key));
}

SocketKind ProbeSocketsFor(ToolMode mode, const SettingsStore& settings,
                           const IpAddress& interfaceAddress) {
  const ModeRecord* record = FindModeRecord(mode);
  const std::optional<ProbeUse> use = record != nullptr ? record->probes(settings) : std::nullopt;
  if (!use) return SocketKind::kNone;
  const std::unique_ptr<ProbeLayer> layer = MakeProbeLayer();
  if (layer->Open(*use, interfaceAddress) != 0) {
    return record->runsWithoutProbes ? SocketKind::kUnprivileged : SocketKind::kNone;
  }
  const ProbeWay way = layer->Way();
  layer->Close();
  switch (way) {
    case ProbeWay::kRaw: return SocketKind::kRaw;
    case ProbeWay::kHelper: return SocketKind::kHelper;
    case ProbeWay::kDatagram:
    case ProbeWay::kUdpOnly: break;
  }
  return SocketKind::kUnprivileged;
}

std::string TimestampNow() {
  const QDateTime now = QDateTime::currentDateTime();
  return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace vireo
