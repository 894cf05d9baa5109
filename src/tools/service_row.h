#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/port_probe.h"
#include "workers/row_state.h"

// How one probe outcome shows in the result list. Pure: the name and
// description of an open port are looked up by the caller.
namespace vireo {

struct ServiceRowPlan {
  int32_t state = kRowPortOpen;
  std::string status;  // column 3
  bool open = false;   // columns 1 and 2 carry the port's name and description
};

// Nothing when the outcome makes no row (closed or failed without
// "ErrorDisplay").
std::optional<ServiceRowPlan> PlanServiceRow(const PortResult& result, bool tcpMode,
                                             bool showErrors);

// What follows "Error: " for a socket error: the string-table text after its
// 29-byte code page 932 prefix (" WSAEHOSTUNREACH"), or "Unknown".
std::string SocketErrorSuffix(int32_t code);

}  // namespace vireo
