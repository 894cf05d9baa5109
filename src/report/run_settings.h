#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/run_record.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "workers/address_family.h"

// What the exports record of a run's settings and times.
namespace vireo {

// The mode's section as the run reads it (every key, the stored value or its
// default); for the host search also "mask": the dotted mask the run was
// given, or "auto" when it asks the network; maskText instead when given
// (an IPv6 run's prefix).
std::vector<NamedValue> SettingsUsed(ToolMode mode, const SettingsStore& settings,
                                     uint32_t subnetMask,
                                     const std::optional<std::string>& maskText = std::nullopt);

// The family a host name resolves to in the mode (name lookup lists both,
// IPv4 first).
AddressFamilyChoice AddressFamilyFor(ToolMode mode, const SettingsStore& settings);

// The sockets the engines' probe layer opens for the mode in this process
// (found by opening and closing them, as the run will; nothing is sent).
SocketKind ProbeSocketsFor(ToolMode mode, const SettingsStore& settings,
                           const IpAddress& interfaceAddress);

// Now, in ISO 8601 with milliseconds and the local zone's offset.
std::string TimestampNow();

}  // namespace vireo
