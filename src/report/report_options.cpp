#include "report/report_options.h"

#include <QCommandLineParser>

#include "report/run_export.h"
#include "settings/setting_keys.h"
#include "tools/host_search_target.h"
#include "tools/target_rules.h"
#include "ui/mode_record.h"

namespace vireo {
namespace {

const QStringList kValueOptions = {"report", "count", "format", "ports", "interface", "encoding"};
const QStringList kFlagOptions = {"udp", "yes", "4", "6"};

struct PortRange {
  int from;
  int to;
};

std::optional<int> WholeNumber(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok || text.isEmpty() || !text[0].isDigit()) return std::nullopt;
  return value;
}

// "FROM-TO" or a single port.
std::optional<PortRange> ParsePorts(const QString& text) {
  const QStringList parts = text.split(u'-');
  if (parts.size() > 2) return std::nullopt;
  const std::optional<int> from = WholeNumber(parts.front());
  const std::optional<int> to = WholeNumber(parts.back());
  if (!from || !to) return std::nullopt;
  return PortRange{*from, *to};
}

ReportRequest Error(std::string text) {
  ReportRequest request;
  request.action = ReportRequest::Action::kError;
  request.error = std::move(text);
  return request;
}

std::string Quoted(const QString& text) { return "'" + text.toStdString() + "'"; }

}  // namespace

bool IsReportCommandLine(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) return true;
    if (!argument.startsWith(QLatin1String("--"))) continue;
    const QString name = argument.mid(2).section(u'=', 0, 0);
    if (kValueOptions.contains(name) || kFlagOptions.contains(name)) return true;
  }
  return false;
}

ReportRequest ParseReportArguments(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  const QCommandLineOption help(QStringList{"h", "help"});
  parser.addOption(help);
  for (const QString& name : kValueOptions) parser.addOption(QCommandLineOption(name, {}, "value"));
  for (const QString& name : kFlagOptions) parser.addOption(QCommandLineOption(name));
  if (!parser.parse(arguments)) return Error(parser.errorText().toStdString());
  if (parser.isSet(help)) {
    ReportRequest request;
    request.action = ReportRequest::Action::kHelp;
    return request;
  }
  ReportOptions options;
  if (!parser.isSet("report")) return Error("--report MODE is missing");
  const std::optional<ToolMode> mode = ModeFromName(parser.value("report").toStdString());
  if (!mode) {
    return Error("unknown mode " + Quoted(parser.value("report")) +
                 ": ping, hosts, trace, lookup or services");
  }
  options.mode = *mode;

  const QStringList targets = parser.positionalArguments();
  if (targets.isEmpty() || targets.front().isEmpty()) return Error("TARGET is missing");
  if (targets.size() > 1) return Error("one TARGET only, not also " + Quoted(targets[1]));
  // Blanks around it go, as the window drops them; the rest of the target's
  // rules are checked when the run starts.
  options.target = CheckTypedTarget(targets.front().toStdString(), false).target;
  if (options.target.empty()) return Error("TARGET is missing");
  options.host = options.target;

  const ModeRecord& record = RecordOf(options.mode);
  for (const ModeRecord& owner : ModeRecords()) {
    if (owner.mode == options.mode) continue;
    for (std::string_view name : owner.reportOptions) {
      if (parser.isSet(QString::fromLatin1(name.data(), name.size()))) {
        return Error("--" + std::string(name) + " is for " + std::string(owner.reportName) + " only");
      }
    }
  }
  if (parser.isSet("interface") && !record.interfaceInput) {
    return Error("--interface does not apply to " + std::string(record.reportName));
  }

  if (parser.isSet("count")) {
    const SettingKey& key = ping_settings::kTestCount;
    const std::optional<int> count = WholeNumber(parser.value("count"));
    if (!count || *count < key.minimum || *count > key.maximum) {
      return Error("--count " + Quoted(parser.value("count")) + ": a whole number from " +
                   std::to_string(key.minimum) + " to " + std::to_string(key.maximum));
    }
    options.count = count;
  }

  if (parser.isSet("ports")) {
    const SettingKey& key = port_scan_settings::kStartPort;
    const std::optional<PortRange> ports = ParsePorts(parser.value("ports"));
    const auto inRange = [&](int port) { return port >= key.minimum && port <= key.maximum; };
    if (!ports || !inRange(ports->from) || !inRange(ports->to)) {
      return Error("--ports " + Quoted(parser.value("ports")) + ": FROM-TO, ports " +
                   std::to_string(key.minimum) + " to " + std::to_string(key.maximum));
    }
    if (std::abs(ports->to - ports->from) + 1 > port_scan_settings::kMostPortsPerRun) {
      return Error("--ports " + Quoted(parser.value("ports")) + ": at most " +
                   std::to_string(port_scan_settings::kMostPortsPerRun) + " ports in one run");
    }
    options.startPort = ports->from;
    options.endPort = ports->to;
  }
  if (parser.isSet("4") || parser.isSet("6")) {
    if (parser.isSet("4") && parser.isSet("6")) return Error("-4 and -6 exclude each other");
    if (options.mode == kNameLookup) return Error("-4 and -6 do not apply to lookup, which lists both");
    options.family = parser.isSet("4") ? AddressFamilyChoice::kIPv4Only : AddressFamilyChoice::kIPv6Only;
  }
  options.udp = parser.isSet("udp");
  options.yes = parser.isSet("yes");
  options.interface = parser.value("interface").toStdString();
  if (parser.isSet("interface") && options.interface.empty()) {
    return Error("--interface needs an address or an interface name");
  }

  if (parser.isSet("format")) {
    const QString format = parser.value("format");
    if (format == QLatin1String("csv")) {
      options.format = ReportFormat::kCsv;
    } else if (format == QLatin1String("json")) {
      options.format = ReportFormat::kJson;
    } else if (format != QLatin1String("text")) {
      return Error("unknown format " + Quoted(format) + ": text, csv or json");
    }
  }

  if (parser.isSet("encoding")) {
    const QString encoding = parser.value("encoding").toLower();
    if (encoding == QLatin1String("cp932")) {
      if (options.format == ReportFormat::kJson) return Error("--encoding cp932: JSON is UTF-8 only");
      options.encoding = ReportEncoding::kCp932;
    } else if (encoding != QLatin1String("utf-8") && encoding != QLatin1String("utf8")) {
      return Error("unknown encoding " + Quoted(parser.value("encoding")) + ": utf-8 or cp932");
    }
  }

  if (record.maskInput) {
    const std::optional<HostSearchTarget> target = ParseHostSearchTarget(options.target);
    if (!target) {
      return Error("bad mask in " + Quoted(targets.front()) +
                   ": ADDRESS/PREFIX (0 to 32) or ADDRESS/255.255.255.0");
    }
    options.host = target->host;
    options.subnetMask = target->mask;
    options.prefixForEngine = target->prefixForEngine;
  }

  ReportRequest request;
  request.action = ReportRequest::Action::kRun;
  request.options = std::move(options);
  return request;
}

std::string ReportHelpText() {
  return R"(Usage: vireo
  or:  vireo --report MODE [OPTIONS] TARGET
  or:  vireo --help | --version

Without arguments vireo opens its window. With --report it runs one mode
without a window, with the same engines, rows and settings file as the
window, and prints its results on standard output. Settings not
given here are read from the settings file as the window reads them; nothing
is written to it.

Modes:
  ping       connection test: "TestCount" echo requests to TARGET
  hosts      host search: TARGET as ADDRESS/PREFIX or ADDRESS/MASK
             (198.18.67.0/24, 198.18.67.9/255.255.255.0); a bare TARGET asks
             the network for the mask, as the window's automatic choice does;
             IPv6: a range ADDRESS/120 to /128 (2001:db8::/120), or the
             hosts answering a link's group (ff02::1%eth0)
  trace      route trace to TARGET
  lookup     name lookup of TARGET (a name, or an address in reverse)
  services   service search of TARGET's ports

Options:
  --report MODE            the mode to run
  --count N                ping: N echo requests (1 to 1000) instead of the
                           stored count
  --ports FROM-TO          services: the port range (1 to 65534, at most 3000
                           ports; a single PORT too) instead of the stored one
  --udp                    services: probe UDP ports instead of TCP
  --yes                    services: continue when TARGET does not answer echo,
                           without asking (a terminal is asked, a script is not
                           and stops)
  -4, -6                   a host name stands for its IPv4 (-4) or its IPv6
                           (-6) address alone, instead of the stored
                           "AddressFamily" choice (not for lookup, which lists
                           both); a typed address keeps its own family
  --interface ADDR|NAME    send from this local address (IPv4 or IPv6), or from
                           the interface's address of the family TARGET is
                           taken in (not for lookup); a host name then
                           stands for an address of that family alone; the
                           system chooses otherwise
  --format text|csv|json   text: the window's log file layout, each row as
                           it comes, then the summary line;
                           csv: a header row, then one record per row as it
                           comes, which also carries the run's values
                           (RFC 4180 quoting); "finished", "result_code" and
                           "result_message" stay empty, as the run has not
                           ended when a row is written, and ping's figures
                           count the rows so far (the last record's are the
                           run's);
                           json: one object at the end with mode, target, resolved,
                           source, sockets, settings, started, finished,
                           result, rows and, for ping, summary (sent,
                           received, loss_pct, min_us, avg_us, max_us,
                           mdev_us); times of rows in microseconds (rtt_us)
  --encoding utf-8|cp932   text and csv: UTF-8 with LF line ends (the
                           default), or code page 932 with CR LF as the
                           window's log file; json is always UTF-8
  --version                the name and version, then nothing else
  -h, --help               this text

Progress goes to standard error while it is a terminal. Ctrl+C or SIGTERM
stops the run as the window's stop button does and prints what was found
(json: the document with the rows so far). When the reader of the output
goes away (vireo ... | head -1), the run stops at once, without a message.

Exit status:
  0    the run ended normally
  1    the run ended with an error (its message, as the window shows it, on
       standard error) or the question was declined
  2    a bad command line, or no display for the window (nothing is run)
  3    the run ended normally but the target never answered: ping got no
       echo reply, trace did not reach TARGET, hosts found no host
  4    lookup: the name server did not answer
  130  stopped by Ctrl+C (SIGINT)
  141  the reader of the output went away (as a program ended by SIGPIPE)
  143  stopped by SIGTERM

Examples:
  vireo --report ping --count 5 198.18.0.1
  vireo --report hosts --format csv 198.18.4.0/24
  vireo --report trace --format json 198.18.2.2
  vireo --report lookup www.example.org
  vireo --report services --ports 20-25 198.18.0.1
)";
}

}  // namespace vireo
