#pragma once

#include <cstdint>

namespace vireo {

class SettingsStore;

// Section "PortScanSettings", read once when a service search is created.
struct ServiceSearchSettings {
  int32_t testDelayMs = 200;    // "TestDelay": least time between two launches
  int32_t timeoutMs = 7000;     // "Timeout" (seconds) x 1000
  int32_t startPort = 1;        // "StartPort"
  int32_t endPort = 255;        // "EndPort"
  int32_t tcpMode = 1;          // "TCP Mode": nonzero TCP, zero UDP
  int32_t inquiryType = 1;      // "InquiryType": 0 system, 1 dictionary, 2 none
  int32_t onlyKnownPorts = 0;   // "OnlyKnownPort"
  int32_t showErrors = 0;       // "ErrorDisplay"
  int32_t oneByteDatagram = 0;  // "UDB DataSize"

  static ServiceSearchSettings Read(const SettingsStore& store);
};

inline constexpr int32_t kMaxProbesPerRun = 3000;

// |end - start| + 1, at most 3000.
int32_t ServiceProbeCount(int32_t startPort, int32_t endPort);

}  // namespace vireo
