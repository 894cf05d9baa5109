#pragma once

#include <span>
#include <string_view>

// The numeric keys of the four tools' sections with their defaults and the
// ranges the settings dialogs hold them to, for the places that list a
// section's keys (the exports' record of the settings a run used, the report
// mode's checks of its arguments).
namespace vireo {

struct SettingKey {
  std::string_view key;
  int defaultValue;
  int minimum;
  int maximum;
};

struct SettingsSection {
  std::string_view name;
  std::span<const SettingKey> keys;
};

inline constexpr SettingKey kPingSettingKeys[] = {
    {"TestCount", 10, 1, 1000}, {"TestDelay", 500, 10, 30000}, {"Timeout", 5, 1, 600},
    {"TTL", 64, 1, 255},        {"PacketSize", 0, 0, 1024},     {"NS Lookup", 1, 0, 1}};
inline constexpr SettingKey kMltPingSettingKeys[] = {
    {"Timeout", 5, 1, 600},     {"HostForm", 1, 0, 1},  {"ErrorDisplay", 1, 0, 1},
    {"TimeoutDisplay", 0, 0, 1}, {"NS Lookup", 1, 0, 1}};
inline constexpr SettingKey kTrouteSettingKeys[] = {{"StartHop", 1, 1, 255},
                                                    {"MaxHop", 64, 1, 255},
                                                    {"Timeout", 5, 1, 600},
                                                    {"Protocol", 0, 0, 1},
                                                    {"NS Lookup", 1, 0, 1}};
inline constexpr SettingKey kPortScanSettingKeys[] = {
    {"StartPort", 1, 1, 65534}, {"EndPort", 255, 1, 65534}, {"TestDelay", 200, 10, 30000},
    {"Timeout", 7, 1, 600},     {"TCP Mode", 1, 0, 1},      {"InquiryType", 1, 0, 2},
    {"OnlyKnownPort", 0, 0, 1}, {"ErrorDisplay", 0, 0, 1},  {"UDB DataSize", 0, 0, 1}};

inline constexpr SettingsSection kPingSettings{"PingSettings", kPingSettingKeys};
inline constexpr SettingsSection kMltPingSettings{"MltPingSettings", kMltPingSettingKeys};
inline constexpr SettingsSection kTrouteSettings{"TrouteSettings", kTrouteSettingKeys};
inline constexpr SettingsSection kPortScanSettings{"PortScanSettings", kPortScanSettingKeys};

// The key of the section; null when the section has no such key.
inline const SettingKey* FindSettingKey(const SettingsSection& section, std::string_view key) {
  for (const SettingKey& entry : section.keys) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

}  // namespace vireo

namespace vireo {

// Whether a fixed-width log file is written in UTF-8 (1) or code page 932
// (0, the default), for the window's log file and the report mode's text
// when it does not go to a terminal.
inline constexpr std::string_view kLogSection = "LogSettings";
inline constexpr std::string_view kLogUtf8Key = "UTF8";

}  // namespace vireo
