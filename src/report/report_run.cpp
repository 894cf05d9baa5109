#include "report/report_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/ip_address.h"
#include "net/ipv4_address.h"
#include "net/local_interfaces.h"
#include "net/result_code.h"
#include "report/ping_summary.h"
#include "report/report_options.h"
#include "report/report_output.h"
#include "report/report_window.h"
#include "report/run_export.h"
#include "report/run_settings.h"
#include "settings/setting_keys.h"
#include "text/cp932.h"
#include "tools/host_search_target.h"
#include "tools/target_rules.h"
#include "text/string_table.h"
#include "ui/log_layout.h"
#include "ui/main_window_statistics.h"
#include "ui/mode_record.h"
#include "ui/result_store.h"
#include "ui/run_error_text.h"
#include "workers/probe_total.h"
#include "workers/row_state.h"

namespace vireo {
namespace {

// Exit statuses; --help lists them.
constexpr int kRunFailed = 1;
constexpr int kBadArguments = 2;
constexpr int kNoAnswer = 3;
constexpr int kResolverSilent = 4;  // the name resolver never answered: no verdict on the name
// As a shell reports a program that SIGPIPE ended, which is what other tools
// do when their reader goes away.
constexpr int kReaderGone = 128 + SIGPIPE;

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

// The signal that stopped the run, or 0.
int ReadStop(int stopFd) {
  signalfd_siginfo signal{};
  if (stopFd >= 0 && ::read(stopFd, &signal, sizeof signal) == sizeof signal) {
    return static_cast<int>(signal.ssi_signo);
  }
  return 0;
}

// The run's addresses as far as they are known: filled in once the target
// resolved, for the rows written before the end.
void NoteTarget(RunRecord& run, const ReportOptions& options, const ToolParameters& parameters,
                const ReportWindow& window) {
  if (run.resolved) return;
  run.resolved = window.Resolved(options.host);
  if (run.resolved && RecordOf(options.mode).interfaceInput) {
    const InterfaceAddress source = SourceFor(*run.resolved, parameters.interfaceAddress);
    run.sourceAddress = source.address;
    run.sourceInterface = source.interface;
  }
}

struct RunEnd {
  int signal = 0;            // SIGINT or SIGTERM that stopped it
  bool readerGone = false;   // the output's reader went away
};

// Lets the tool run to its end, writing each row as it comes; a SIGINT or
// SIGTERM stops it as the window's stop button does, and so does a reader
// of the output that went away.
RunEnd AwaitEnd(const ReportOptions& options, const ToolParameters& parameters,
                const std::shared_ptr<ThreadQueue>& queue, ReportWindow& window, int stopFd,
                RunRecord& run, std::vector<ResultRow>& rows, ReportOutput& output) {
  Progress progress(options);
  RunEnd end;
  // A pipe's write end reports POLLERR once its reader is gone, before
  // anything is written; a file or a terminal reports nothing here.
  pollfd waits[3] = {{window.WakeFd(), POLLIN, 0}, {stopFd, POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
  bool stopping = false;
  while (!window.End()) {
    if (!window.Asking()) progress.Show(window.RowCount());
    poll(waits, 3, progress.Shown() ? 1000 : -1);
    window.Drain();
    if (window.RowCount() > rows.size()) {
      rows = window.Rows();
      run.rows = rows;
      NoteTarget(run, options, parameters, window);
      output.Rows(run);
    }
    if ((waits[2].revents & (POLLERR | POLLHUP)) != 0 || output.Closed()) {
      waits[2].fd = -1;
      end.readerGone = true;
    }
    if (const int signal = ReadStop(stopFd); signal != 0 && end.signal == 0) end.signal = signal;
    if ((end.signal != 0 || end.readerGone) && !stopping) {
      stopping = true;
      queue->PostQuit();
    }
  }
  progress.Clear();
  return end;
}

// Whether a run that ended normally never heard from its target: no echo
// answered, the trace's destination not reached, no host found.
bool TargetNeverAnswered(ToolMode mode, std::span<const ResultRow> rows) {
  auto any = [&](int32_t state) {
    return std::any_of(rows.begin(), rows.end(), [&](const ResultRow& row) { return row.state == state; });
  };
  switch (mode) {
    case kConnectionTest:
    case kHostSearch: return !any(kRowOk);
    case kRouteTrace: return !any(kRowArrived);
    default: return false;
  }
}

int SignalStatus(int signal) { return 128 + signal; }

}  // namespace

int BlockStopSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  return signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
}

void UnblockStopSignals(int stopFd) {
  if (stopFd >= 0) ::close(stopFd);
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

int RunReport(const QStringList& arguments, SettingsStore settings, const ToolFactory& tools, int stopFd) {
  // A gone reader shows as EPIPE on the next write, or before it through
  // poll; the run then ends quietly.
  std::signal(SIGPIPE, SIG_IGN);
  const ReportRequest request = ParseReportArguments(arguments);
  if (request.action == ReportRequest::Action::kError) {
    PrintError(request.error + " (see vireo --help)");
    return kBadArguments;
  }
  if (request.action == ReportRequest::Action::kHelp) {
    std::fputs(ReportHelpText().c_str(), stdout);
    return 0;
  }
  ReportOptions options = request.options;
  const TargetCheck check = CheckTypedTarget(options.target, RecordOf(options.mode).maskInput);
  ToolParameters parameters;
  if (check.result == 0) {
    if (const std::optional<std::string> error = PrepareRun(options, settings, parameters)) {
      PrintError(*error);
      return kBadArguments;
    }
  }

  RunRecord run;
  run.mode = options.mode;
  run.target = options.target;
  run.settings = SettingsUsed(options.mode, settings, parameters.subnetMask,
                              RecordOf(options.mode).maskInput ? EngineMaskText(options.target)
                                                               : std::nullopt);
  run.sockets = ProbeSocketsFor(options.mode, settings, parameters.interfaceAddress);
  run.started = TimestampNow();
  ReportOutput output(STDOUT_FILENO, options.format, options.encoding);

  // A refused target or a stop before the run began: the document as it is.
  const int earlyStop = check.result == 0 ? ReadStop(stopFd) : 0;
  if (check.result != 0 || earlyStop != 0) {
    run.result = check.result != 0 ? check.result : kResultStopped;
    run.finished = TimestampNow();
    output.Begin(run);
    output.End(run);
    if (earlyStop != 0) return SignalStatus(earlyStop);
    PrintError(MessageTextForId(check.result));
    return kRunFailed;
  }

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
  output.Begin(run);
  std::vector<ResultRow> rows;
  tool->Resume();
  const RunEnd end = AwaitEnd(options, parameters, queue, window, stopFd, run, rows, output);
  run.finished = TimestampNow();

  rows = window.Rows();
  run.rows = rows;
  run.result = *window.End();
  run.probeTotal = ProbeTotal.load();
  NoteTarget(run, options, parameters, window);
  if (!run.resolved && RecordOf(options.mode).interfaceInput) {
    const InterfaceAddress source = SourceFor(IpAddress(), parameters.interfaceAddress);
    run.sourceAddress = source.address;
    run.sourceInterface = source.interface;
  }

  if (end.readerGone) return kReaderGone;
  output.End(run);
  if (output.Closed()) return kReaderGone;
  if (end.signal != 0) return SignalStatus(end.signal);
  if (output.Failed()) {
    PrintError(std::string("standard output: ") + std::strerror(errno));
    return kRunFailed;
  }

  if (run.result == 0) return TargetNeverAnswered(run.mode, run.rows) ? kNoAnswer : 0;
  if (run.result == kResultStopped) return kRunFailed;
  const bool maskQuery = RecordOf(options.mode).maskInput && parameters.subnetMask == 0;
  PrintError(RunErrorText(run.result, MissingRightOf(maskQuery, run.sockets != SocketKind::kNone)).toStdString());
  return run.result == kResolverNoAnswer ? kResolverSilent : kRunFailed;
}

}  // namespace vireo
