#include "report/report_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "net/ip_address.h"
#include "net/ipv4_address.h"
#include "net/local_interfaces.h"
#include "net/result_code.h"
#include "report/ping_summary.h"
#include "report/report_options.h"
#include "report/report_window.h"
#include "report/run_export.h"
#include "report/run_settings.h"
#include "settings/setting_keys.h"
#include "text/cp932.h"
#include "tools/host_search_target.h"
#include "text/string_table.h"
#include "ui/log_layout.h"
#include "ui/main_window_statistics.h"
#include "ui/mode_record.h"
#include "ui/result_store.h"
#include "ui/run_error_text.h"
#include "workers/probe_total.h"

namespace vireo {
namespace {

constexpr int kBadArguments = 2;
constexpr int kRunFailed = 1;
constexpr int kResolverSilent = 4;  // the name resolver never answered: no verdict on the name
constexpr int kInterrupted = 130;  // as a shell reports a process ended by SIGINT

void PrintError(const std::string& text) {
  std::fputs(("vireo: " + text + "\n").c_str(), stderr);
  std::fflush(stderr);
}

// The local address of --interface: one of this host's addresses, or an
// address of the interface of that name in the run's family (for IPv6 a
// global one before a link-local one, unless the target is link-local).
// nullopt with the reason when there is none.
std::optional<IpAddress> InterfaceAddressFor(const std::string& text, bool ipv6, bool linkLocalTarget,
                                             std::string* error) {
  // IPv4 text as inet_addr reads it, as before IPv6 could be chosen.
  const uint32_t dotted = ParseDottedAddress(text);
  const std::optional<IpAddress> typed =
      dotted != kInvalidAddress ? IpAddress::FromIPv4(dotted) : IpAddress::Parse(text);
  if (typed) {
    if (const std::optional<InterfaceAddress> local = InterfaceHolding(*typed)) return local->address;
  }
  std::optional<IpAddress> found;
  bool named = false;
  for (const InterfaceAddress& local : InterfaceAddresses()) {
    if (local.interface != text) continue;
    named = true;
    if (local.address.IsIPv6() != ipv6) continue;
    if (!found || (found->IsLinkLocal() != linkLocalTarget && local.address.IsLinkLocal() == linkLocalTarget)) {
      found = local.address;
    }
  }
  if (!found) {
    *error = named ? "--interface '" + text + "' has no " + (ipv6 ? "IPv6" : "IPv4") + " address"
                   : "--interface '" + text + "' is no local address or interface";
  }
  return found;
}

// Whether the run's target is taken in IPv6: a typed IPv6 address, or a name
// where the family choice puts IPv6 first.
bool TargetInIPv6(const std::string& host, AddressFamilyChoice family) {
  if (host.find(':') != std::string::npos) return true;
  const uint32_t dotted = ParseDottedAddress(host.substr(0, host.find('/')));
  if (dotted != kInvalidAddress && dotted != 0) return false;
  return family == AddressFamilyChoice::kIPv6First || family == AddressFamilyChoice::kIPv6Only;
}

// The status line that the window shows under the list, and for the
// connection test its loss and jitter beside it.
std::string SummaryLine(const RunRecord& run) {
  const ShownRows rows{static_cast<int>(run.rows.size()), [&](int row) { return run.rows[row].state; },
                       [&](int row, int column) {
                         return QString::fromStdString(Cp932ToUtf8(StoredText(run.rows[row], column)));
                       }};
  const QString line = RunStatisticsText(run.mode, rows, run.probeTotal);
  std::string text = line.toStdString();
  if (RecordOf(run.mode).pingFigures) {
    text += LossAndJitterText(SummarizePing(run.rows, run.probeTotal, run.result == 0));
  }
  return text;
}

// The log file's layout; on a terminal in UTF-8, else in the log file's
// encoding.
std::string ReportText(const RunRecord& run, bool utf8) {
  std::string text = FormatLogText(run.mode, run.rows);
  std::string summary = run.rows.empty() ? std::string() : SummaryLine(run);
  if (utf8) {
    text = Cp932ToUtf8(text);
  } else {
    summary = Utf8ToCp932(summary);
  }
  if (!summary.empty()) text += "\r\n" + summary + "\r\n";
  return text;
}

class Progress {
 public:
  explicit Progress(const ReportOptions& options)
      : shown_(isatty(STDERR_FILENO) != 0),
        label_(std::string(ModeName(options.mode)) + " " + options.target),
        start_(std::chrono::steady_clock::now()) {}

  bool Shown() const { return shown_; }
  void Show(std::size_t rows) {
    if (!shown_) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - start_)
                             .count();
    std::fprintf(stderr, "\r\033[Kvireo: %s: %zu rows, %llds", label_.c_str(), rows,
                 static_cast<long long>(seconds));
    std::fflush(stderr);
  }
  void Clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }

 private:
  bool shown_;
  std::string label_;
  std::chrono::steady_clock::time_point start_;
};

// The command line's settings over the stored ones, and what the tool is
// given; an error text when the command line cannot run.
std::optional<std::string> PrepareRun(const ReportOptions& options, SettingsStore& settings,
                                      ToolParameters& parameters) {
  if (options.count) {
    settings.OverrideForReading(ping_settings::kTestCount, std::to_string(*options.count));
  }
  if (options.startPort) {
    settings.OverrideForReading(port_scan_settings::kStartPort, std::to_string(*options.startPort));
    settings.OverrideForReading(port_scan_settings::kEndPort, std::to_string(*options.endPort));
  }
  if (options.udp) settings.OverrideForReading(port_scan_settings::kTcpMode, "0");
  if (const SettingKey* key = RecordOf(options.mode).addressFamily; key && options.family) {
    settings.OverrideForReading(*key, std::to_string(static_cast<int>(*options.family)));
  }
  if (RecordOf(options.mode).maskInput && !options.subnetMask && !options.prefixForEngine &&
      !IPv6LiteralText(options.host) && settings.Read(mlt_ping_settings::kHostForm) == 0) {
    // The window asks for a mask in this form too; it has no automatic one.
    return "the stored host search takes the network address with its mask: ADDRESS/MASK";
  }
  parameters.mode = options.mode;
  parameters.target = options.prefixForEngine ? options.target : options.host;
  parameters.subnetMask = options.subnetMask.value_or(0);
  if (!options.interface.empty()) {
    const std::string host = options.host.substr(0, options.host.find('/'));
    const std::optional<std::string> literal = IPv6LiteralText(host);
    const std::optional<IpAddress> target = literal ? IpAddress::Parse(*literal) : std::nullopt;
    std::string error;
    const std::optional<IpAddress> local =
        InterfaceAddressFor(options.interface, TargetInIPv6(options.host, AddressFamilyFor(options.mode, settings)),
                            target && target->IsLinkLocal(), &error);
    if (!local) return error;
    parameters.interfaceAddress = *local;
  }
  return std::nullopt;
}

// Lets the tool run to its end; a SIGINT or SIGTERM stops it as the window's
// stop button does. True when it was stopped so.
bool AwaitEnd(const ReportOptions& options, const std::shared_ptr<ThreadQueue>& queue,
              ReportWindow& window, int stopFd) {
  Progress progress(options);
  bool interrupted = false;
  pollfd waits[2] = {{window.WakeFd(), POLLIN, 0}, {stopFd, POLLIN, 0}};
  while (!window.End()) {
    if (!window.Asking()) progress.Show(window.RowCount());
    poll(waits, 2, progress.Shown() ? 1000 : -1);
    window.Drain();
    signalfd_siginfo signal{};
    if (stopFd >= 0 && ::read(stopFd, &signal, sizeof signal) == sizeof signal && !interrupted) {
      interrupted = true;
      queue->PostQuit();
    }
  }
  progress.Clear();
  return interrupted;
}

std::string Output(const RunRecord& run, ReportFormat format, const SettingsStore& settings) {
  switch (format) {
    case ReportFormat::kText:
      return ReportText(run, isatty(STDOUT_FILENO) != 0 ||
                                 settings.Read(kLogUtf8) != 0);
    case ReportFormat::kCsv: return FormatRunCsv(run);
    case ReportFormat::kJson: return FormatRunJson(run);
  }
  return {};
}

}  // namespace

int RunReport(const QStringList& arguments, SettingsStore settings, const ToolFactory& tools) {
  const ReportRequest request = ParseReportArguments(arguments);
  if (request.action == ReportRequest::Action::kError) {
    PrintError(request.error + " (see vireo --help)");
    return kBadArguments;
  }
  if (request.action == ReportRequest::Action::kHelp) {
    std::fputs(ReportHelpText().c_str(), stdout);
    return 0;
  }
  const ReportOptions& options = request.options;
  ToolParameters parameters;
  if (const std::optional<std::string> error = PrepareRun(options, settings, parameters)) {
    PrintError(*error);
    return kBadArguments;
  }

  RunRecord run;
  run.mode = options.mode;
  run.target = options.target;
  run.settings = SettingsUsed(options.mode, settings, parameters.subnetMask,
                              RecordOf(options.mode).maskInput ? EngineMaskText(options.target)
                                                               : std::nullopt);
  run.sockets = ProbeSocketsFor(options.mode, settings, parameters.interfaceAddress);

  // Stops arrive as signals read while waiting for the end; every thread
  // started from here on inherits the mask.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  const int stopFd = signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);

  const bool terminal = isatty(STDIN_FILENO) != 0 && isatty(STDERR_FILENO) != 0;
  ReportWindow window(options.yes ? ReportWindow::Answer::kYes
                                  : terminal ? ReportWindow::Answer::kAsk
                                             : ReportWindow::Answer::kNo);
  window.ExpectFamily(FamilyForSource(AddressFamilyFor(options.mode, settings), parameters.interfaceAddress));
  CToolThread* tool = tools(settings, parameters);
  if (tool == nullptr) {
    PrintError(MessageTextForId(kResultOutOfMemory));
    return kRunFailed;
  }
  tool->SetOwner(&window);
  if (!tool->CreateSuspended()) {
    delete tool;
    PrintError(MessageTextForId(kResultThreadStartFailed));
    return kRunFailed;
  }
  const std::shared_ptr<ThreadQueue> queue = tool->Queue();
  run.started = TimestampNow();
  tool->Resume();
  const bool interrupted = AwaitEnd(options, queue, window, stopFd);
  run.finished = TimestampNow();
  if (stopFd >= 0) ::close(stopFd);

  const std::vector<ResultRow> rows = window.Rows();
  run.rows = rows;
  run.result = *window.End();
  run.probeTotal = ProbeTotal.load();
  run.resolved = window.Resolved(options.host);
  if (RecordOf(options.mode).interfaceInput) {
    const InterfaceAddress source =
        SourceFor(run.resolved.value_or(IpAddress()), parameters.interfaceAddress);
    run.sourceAddress = source.address;
    run.sourceInterface = source.interface;
  }

  const std::string output = Output(run, options.format, settings);
  std::fwrite(output.data(), 1, output.size(), stdout);
  if (std::fflush(stdout) != 0) return kRunFailed;

  if (run.result == 0) return 0;
  if (run.result == kResultStopped) return interrupted ? kInterrupted : kRunFailed;
  const bool maskQuery = RecordOf(options.mode).maskInput && parameters.subnetMask == 0;
  PrintError(RunErrorText(run.result, MissingRightOf(maskQuery, run.sockets != SocketKind::kNone)).toStdString());
  return run.result == kResolverNoAnswer ? kResolverSilent : kRunFailed;
}

}  // namespace vireo
