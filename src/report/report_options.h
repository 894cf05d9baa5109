#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

#include "workers/address_family.h"
#include "workers/tool_mode.h"

// The report mode's command line:
//   vireo --report MODE [--count N] [--format text|csv|json] [--ports FROM-TO]
//         [--encoding utf-8|cp932] [--udp] [--interface ADDRESS|NAME] [--yes] TARGET
namespace vireo {

enum class ReportFormat { kText, kCsv, kJson };
// UTF-8 with LF as every Linux tool writes; code page 932 with CR LF as the
// window's log file has it, when asked for.
enum class ReportEncoding { kUtf8, kCp932 };

struct ReportOptions {
  ToolMode mode = kConnectionTest;
  std::string target;                  // TARGET as typed
  std::string host;                    // what the engine gets: TARGET without a host search's mask
  std::optional<uint32_t> subnetMask;  // hosts: the mask typed after the slash (network order)
  bool prefixForEngine = false;        // hosts: TARGET goes whole to the engine, which judges its IPv6 prefix
  std::optional<int> count;            // ping: probes instead of the stored "TestCount"
  std::optional<int> startPort;        // services: the range instead of the stored one
  std::optional<int> endPort;
  bool udp = false;                    // services: UDP instead of the stored "TCP Mode"
  std::optional<AddressFamilyChoice> family;  // -4 / -6 instead of the stored "AddressFamily"
  std::string interface;               // a local address or interface name; empty: the system's
  bool yes = false;                    // services: continue when the host did not answer echo
  ReportFormat format = ReportFormat::kText;
  ReportEncoding encoding = ReportEncoding::kUtf8;
};

struct ReportRequest {
  enum class Action { kRun, kHelp, kError } action = Action::kError;
  ReportOptions options;
  std::string error;  // one line, for kError
};

// Whether the command line asks for the report mode or its help rather than
// the window: it names one of the report mode's options.
bool IsReportCommandLine(const QStringList& arguments);

// arguments[0] is the program. No system state is read: an interface is
// checked when the run starts.
ReportRequest ParseReportArguments(const QStringList& arguments);

// What --help prints.
std::string ReportHelpText();

}  // namespace vireo
