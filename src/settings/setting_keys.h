#pragma once

#include <string_view>

// Every key of the tools' sections with its default and the range the
// settings dialogs hold it to: the engine that reads a key, the dialog that
// edits it and the exports that record it all name it from here. An engine
// takes a hand-edited value as stored; the range is the dialogs'. Each
// section's kKeys lists its keys in the order the exports record them.
namespace vireo {

struct SettingKey {
  std::string_view section;
  std::string_view key;
  int defaultValue;
  int minimum;
  int maximum;
};

// Which family's address a host name stands for in a probing mode: 0 IPv4
// first, 1 IPv6 first, 2 IPv4 only, 3 IPv6 only (AddressFamilyChoice).
constexpr SettingKey AddressFamily(std::string_view section) {
  return {section, "AddressFamily", 0, 0, 3};
}

// A key that is on (nonzero) or off.
constexpr SettingKey Switch(std::string_view section, std::string_view key, int defaultValue) {
  return {section, key, defaultValue, 0, 1};
}

// The connection test.
namespace ping_settings {
inline constexpr std::string_view kSection = "PingSettings";
inline constexpr SettingKey kTestCount{kSection, "TestCount", 10, 1, 1000};
inline constexpr SettingKey kTestDelay{kSection, "TestDelay", 500, 10, 30000};  // ms
inline constexpr SettingKey kTimeout{kSection, "Timeout", 5, 1, 600};          // s
inline constexpr SettingKey kTtl{kSection, "TTL", 64, 1, 255};
inline constexpr SettingKey kPacketSize{kSection, "PacketSize", 0, 0, 1024};  // data bytes
inline constexpr SettingKey kNsLookup = Switch(kSection, "NS Lookup", 1);
inline constexpr SettingKey kAddressFamily = AddressFamily(kSection);
inline constexpr SettingKey kKeys[] = {kTestCount, kTestDelay, kTimeout, kTtl, kPacketSize,
                                       kNsLookup, kAddressFamily};
}  // namespace ping_settings

// The host search.
namespace mlt_ping_settings {
inline constexpr std::string_view kSection = "MltPingSettings";
inline constexpr SettingKey kTimeout{kSection, "Timeout", 5, 1, 600};  // s
// 1: the input names a host of the network; 0: it is the network address.
inline constexpr SettingKey kHostForm = Switch(kSection, "HostForm", 1);
inline constexpr SettingKey kErrorDisplay = Switch(kSection, "ErrorDisplay", 1);
inline constexpr SettingKey kTimeoutDisplay = Switch(kSection, "TimeoutDisplay", 0);
inline constexpr SettingKey kNsLookup = Switch(kSection, "NS Lookup", 1);
inline constexpr SettingKey kAddressFamily = AddressFamily(kSection);
inline constexpr SettingKey kKeys[] = {kTimeout, kHostForm, kErrorDisplay, kTimeoutDisplay,
                                       kNsLookup, kAddressFamily};
}  // namespace mlt_ping_settings

// The route trace.
namespace troute_settings {
inline constexpr std::string_view kSection = "TrouteSettings";
inline constexpr SettingKey kStartHop{kSection, "StartHop", 1, 1, 255};
inline constexpr SettingKey kMaxHop{kSection, "MaxHop", 64, 1, 255};
inline constexpr SettingKey kTimeout{kSection, "Timeout", 5, 1, 600};  // s
// 0: ICMP echo first, UDP on retry; 1: the other way round.
inline constexpr SettingKey kProtocol{kSection, "Protocol", 0, 0, 1};
inline constexpr SettingKey kNsLookup = Switch(kSection, "NS Lookup", 1);
inline constexpr SettingKey kAddressFamily = AddressFamily(kSection);
inline constexpr SettingKey kKeys[] = {kStartHop, kMaxHop, kTimeout, kProtocol, kNsLookup,
                                       kAddressFamily};
}  // namespace troute_settings

// The service search.
namespace port_scan_settings {
inline constexpr std::string_view kSection = "PortScanSettings";
inline constexpr int kLowestPort = 1;
inline constexpr int kHighestPort = 65534;
// The engine probes no more ports in one run; the dialog keeps the two ports
// close enough for that.
inline constexpr int kMostPortsPerRun = 3000;
inline constexpr SettingKey kStartPort{kSection, "StartPort", 1, kLowestPort, kHighestPort};
inline constexpr SettingKey kEndPort{kSection, "EndPort", 255, kLowestPort, kHighestPort};
inline constexpr SettingKey kTestDelay{kSection, "TestDelay", 200, 10, 30000};  // ms
inline constexpr SettingKey kTimeout{kSection, "Timeout", 7, 1, 600};          // s
inline constexpr SettingKey kTcpMode = Switch(kSection, "TCP Mode", 1);  // 0: UDP
// How a port's service name is found.
enum InquiryType : int { kSystemDatabase = 0, kDictionary = 1, kNoInquiry = 2 };
inline constexpr SettingKey kInquiryType{kSection, "InquiryType", kDictionary, kSystemDatabase,
                                         kNoInquiry};
inline constexpr SettingKey kOnlyKnownPort = Switch(kSection, "OnlyKnownPort", 0);
inline constexpr SettingKey kErrorDisplay = Switch(kSection, "ErrorDisplay", 0);
// UDP: nonzero sends one byte of dummy data in each datagram.
inline constexpr SettingKey kUdpDataSize = Switch(kSection, "UDB DataSize", 0);
inline constexpr SettingKey kAddressFamily = AddressFamily(kSection);
inline constexpr SettingKey kKeys[] = {kStartPort,     kEndPort,      kTestDelay,
                                       kTimeout,       kTcpMode,      kInquiryType,
                                       kOnlyKnownPort, kErrorDisplay, kUdpDataSize,
                                       kAddressFamily};
}  // namespace port_scan_settings

// Whether a fixed-width log file is written in UTF-8 (1) or code page 932
// (0), for the window's log file and the report mode's text when it does not
// go to a terminal.
inline constexpr SettingKey kLogUtf8 = Switch("LogSettings", "UTF8", 0);

}  // namespace vireo
