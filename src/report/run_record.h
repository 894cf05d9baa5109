#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "net/ip_address.h"
#include "workers/result_row.h"
#include "workers/tool_mode.h"

// What the CSV and JSON exports say about one run, whether it ran in the
// window or in the report mode.
namespace vireo {

// Which sockets the run's probes went out on.
enum class SocketKind {
  kNone,          // the mode sends no probes of its own (name lookup)
  kRaw,           // raw ICMP sockets
  kHelper,        // vireo-probe's raw ICMP sockets (and UDP ones of the program's own)
  kUnprivileged,  // ICMP datagram and UDP sockets, as an ordinary user
};

// A null, a number or a text: one value of an export.
using ExportValue = std::variant<std::monostate, int64_t, double, std::string>;

struct NamedValue {
  std::string name;
  ExportValue value;
};

struct RunRecord {
  ToolMode mode = kConnectionTest;
  std::string target;                // as typed, UTF-8
  std::optional<IpAddress> resolved;  // none when it did not resolve
  IpAddress sourceAddress;           // where the probes left from; unspecified when unknown
  std::string sourceInterface;       // that address's interface; empty when unknown
  SocketKind sockets = SocketKind::kRaw;
  std::vector<NamedValue> settings;  // as the run read them
  std::string started;               // ISO 8601 with the zone
  std::string finished;
  int32_t result = 0;      // the run's result code
  int32_t probeTotal = 0;  // the "Total" of the summary line
  std::span<const ResultRow> rows;
};

}  // namespace vireo
