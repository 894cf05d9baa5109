#pragma once

#include <cstdint>

#include "workers/address_family.h"

namespace vireo {

class SettingsStore;

// Section "PortScanSettings", read once when a service search is created.
struct ServiceSearchSettings {
  int32_t testDelayMs = 0;      // "TestDelay": least time between two launches
  int32_t timeoutMs = 0;        // "Timeout" (seconds) x 1000
  int32_t startPort = 0;        // "StartPort"
  int32_t endPort = 0;          // "EndPort"
  int32_t tcpMode = 0;          // "TCP Mode": nonzero TCP, zero UDP
  int32_t inquiryType = 0;      // "InquiryType"
  int32_t onlyKnownPorts = 0;   // "OnlyKnownPort"
  int32_t showErrors = 0;       // "ErrorDisplay"
  int32_t oneByteDatagram = 0;  // "UDB DataSize"
  AddressFamilyChoice addressFamily = AddressFamilyChoice::kIPv4First;  // "AddressFamily"

  static ServiceSearchSettings Read(const SettingsStore& store);
};

// |end - start| + 1, at most port_scan_settings::kMostPortsPerRun.
int32_t ServiceProbeCount(int32_t startPort, int32_t endPort);

}  // namespace vireo
