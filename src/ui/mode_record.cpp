#include "ui/mode_record.h"

#include <array>

#include "tools/name_lookup_thread.h"
#include "tools/ping_thread.h"
#include "tools/service_search_thread.h"
#include "tools/trace_thread.h"

namespace vireo {
namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The widest usual texts, as the engines format them: a row number is
// "%5u", an address is padded to 15 characters, a time is "%5ums", a TTL
// "%3u". Rarer status texts than these are cut short with an ellipsis and
// shown whole in the cell's tooltip.
const QString kRowNumber = QStringLiteral(" 3000");
const QString kAddress = QStringLiteral("255.255.255.255");
const QString kTime = QStringLiteral("99999ms");

// The connection test and the host search show the same rows but for the
// first column's title; the host search adds the hardware address and maker
// of hosts on the link.
std::vector<ListColumn> EchoColumns(const QString& first, bool linkColumns = false) {
  std::vector<ListColumn> columns = {{first, kCentre, kRowNumber},
          {QStringLiteral("応答IPアドレス"), kLeft, kAddress, true},
          {QStringLiteral("応答ホスト名"), kLeft, QString()},
          {QStringLiteral("時間"), kRight, kTime},
          {QStringLiteral("TTL"), kRight, QStringLiteral("255")},
          {QStringLiteral("ステータス"), kCentre, QStringLiteral("ネットワーク到着不可")}};
  if (linkColumns) {
    columns.push_back({QStringLiteral("MACアドレス"), kLeft, QStringLiteral("00:00:00:00:00:00"), false, true});
    columns.push_back({QStringLiteral("メーカー"), kLeft, QStringLiteral("Hewlett Packard Enterprise"), false, true});
  }
  return columns;
}

LogLayout EchoLog(const char* first, bool linkColumns = false) {
  LogLayout layout{{{7, first, 0},
                    {20, "IP Address", 1, true},
                    {32, "HostName", 2},
                    {10, "   Time", 3},
                    {8, "TTL", 4},
                    {0, "State", 5}}};
  if (linkColumns) {
    layout.appended = {{20, "MAC Address", ResultRow::kHardwareAddressColumn},
                       {0, "Vendor", ResultRow::kMakerColumn}};
  }
  return layout;
}

std::vector<ExportField> EchoFields() {
  return {{"number", FieldKind::kNumber, 0}, {"address", FieldKind::kAddress, 1},
          {"hostname", FieldKind::kText, 2}, {"rtt_us", FieldKind::kRoundTrip},
          {"ttl", FieldKind::kNumber, 4},    {"status", FieldKind::kText, 5},
          {"outcome", FieldKind::kOutcome}};
}

// For an absent host the responder is whoever sent the error: the probed
// address goes beside it.
std::vector<ExportField> HostSearchFields() {
  std::vector<ExportField> fields = EchoFields();
  fields.insert(fields.begin() + 1, {"target", FieldKind::kProbed});
  fields.push_back({"mac", FieldKind::kHardwareAddress, ResultRow::kHardwareAddressColumn});
  fields.push_back({"vendor", FieldKind::kMaker, ResultRow::kHardwareAddressColumn});
  return fields;
}

std::optional<ProbeUse> Echo(const SettingsStore&) { return ProbeUse::kEcho; }

const std::array<ModeRecord, 5>& Records() {
  static const std::array<ModeRecord, 5> records = {{
      {
          .mode = kConnectionTest,
          .caption = QStringLiteral("接続テスト"),
          .reportName = "ping",
          .button = {0, 70, 1024, 139, 143, "connection-test"},
          .helpFile = QStringLiteral("connection_test.html"),
          .helpKeywords = {"接続テスト", "Ping", "IPv6", "ICMP エコー", "応答時間", "TTL", "ＯＫ", "タイムアウト"},
          .interfaceInput = true,
          .maskInput = false,
          .settings = ping_settings::kKeys,
          .addressFamily = &ping_settings::kAddressFamily,
          .columns = EchoColumns(QStringLiteral("No")),
          .sorted = true,
          .rowMenu = true,
          .byAddress = kCommandConnectionTest,
          .byName = std::nullopt,
          .log = EchoLog("  Num"),
          .summary = ReplyTimesSummary,
          .pingFigures = true,
          .exportFields = EchoFields(),
          .probes = Echo,
          .runsWithoutProbes = false,
          .reportOptions = {"count"},
          .makeTool = [](const SettingsStore& settings, const ToolParameters& p) -> CToolThread* {
            return new PingThread(settings, p.target, p.interfaceAddress, 0, 0);
          },
      },
      {
          .mode = kHostSearch,
          .caption = QStringLiteral("ホスト検索"),
          .reportName = "hosts",
          .button = {69, 70, 1025, 140, 145, "host-search"},
          .helpFile = QStringLiteral("host_search.html"),
          .helpKeywords = {"ホスト検索", "Multi Ping", "サブネットマスク", "自動取得",
                           "ネットワークアドレス", "アドレスマスク要求", "CIDR", "ff02::1", "MACアドレス",
                           "メーカー", "ARP", "ieee-data"},
          .interfaceInput = true,
          .maskInput = true,
          .settings = mlt_ping_settings::kKeys,
          .addressFamily = &mlt_ping_settings::kAddressFamily,
          .columns = EchoColumns(QStringLiteral("HOST"), true),
          .sorted = true,
          .rowMenu = true,
          .byAddress = kCommandHostSearch,
          .byName = std::nullopt,
          .log = EchoLog(" Host", true),
          .summary = ReplyTimesSummary,
          .pingFigures = false,
          .exportFields = HostSearchFields(),
          .probes = Echo,
          .runsWithoutProbes = false,
          .reportOptions = {},
          .makeTool = [](const SettingsStore& settings, const ToolParameters& p) -> CToolThread* {
            return new PingThread(settings, p.target, p.interfaceAddress, 1, p.subnetMask);
          },
      },
      {
          .mode = kRouteTrace,
          .caption = QStringLiteral("ルート調査"),
          .reportName = "trace",
          .button = {138, 70, 1026, 141, 146, "route-trace"},
          .helpFile = QStringLiteral("route_trace.html"),
          .helpKeywords = {"ルート調査", "Trace Route", "ホップ", "ルーター", "到着", "UDP", "ICMP"},
          .interfaceInput = true,
          .maskInput = false,
          .settings = troute_settings::kKeys,
          .addressFamily = &troute_settings::kAddressFamily,
          .columns = {{QStringLiteral("HOP"), kCentre, QStringLiteral("  255")},
                      {QStringLiteral("ノードIPアドレス"), kLeft, kAddress, true},
                      {QStringLiteral("ルーター・ゲートウェイ名"), kLeft, QString()},
                      {QStringLiteral("時間"), kRight, kTime},
                      {QStringLiteral("ステータス"), kCentre, QStringLiteral("ホスト到着不可 ( ICMP )")}},
          .sorted = true,
          .rowMenu = true,
          .byAddress = kCommandRouteTrace,
          .byName = std::nullopt,
          .log = {{{7, "  Hop", 0},
                   {20, "IP Address", 1, true},
                   {32, "HostName", 2},
                   {10, "   Time", 3},
                   {0, "State", 4}}},
          .summary = nullptr,
          .pingFigures = false,
          .exportFields = {{"hop", FieldKind::kNumber, 0},
                           {"address", FieldKind::kAddress, 1},
                           {"hostname", FieldKind::kText, 2},
                           {"rtt_us", FieldKind::kRoundTrip},
                           {"protocol", FieldKind::kProtocol, 4},
                           {"status", FieldKind::kStatus, 4},
                           {"outcome", FieldKind::kOutcome}},
          .probes = [](const SettingsStore&) -> std::optional<ProbeUse> { return ProbeUse::kEchoAndUdp; },
          .runsWithoutProbes = false,
          .reportOptions = {},
          .makeTool = [](const SettingsStore& settings, const ToolParameters& p) -> CToolThread* {
            return new TraceThread(settings, p.target, p.interfaceAddress);
          },
      },
      {
          .mode = kNameLookup,
          .caption = QStringLiteral("ネーム参照"),
          .reportName = "lookup",
          .button = {208, 70, 1028, 142, 144, "name-lookup"},
          .helpFile = QStringLiteral("name_lookup.html"),
          .helpKeywords = {"ネーム参照", "NSLookup", "DNS", "逆引き", "別名", "ホスト名"},
          .interfaceInput = false,
          .maskInput = false,
          .settings = {},
          // The first column shows only the row's icon.
          .columns = {{QString(), kCentre, QStringLiteral(" ")},
                      {QStringLiteral("IPアドレスリスト"), kLeft, kAddress, true},
                      {QStringLiteral("ホスト名リスト"), kCentre, QString()}},
          .sorted = false,
          .rowMenu = true,
          .byAddress = kCommandLookupAddress,
          .byName = kCommandLookupName,
          .log = {{{20, "IP Address List", 1, true}, {32, "HostName Aliases", 2}}},
          .summary = nullptr,
          .pingFigures = false,
          .exportFields = {{"address", FieldKind::kAddress, 1}, {"name", FieldKind::kText, 2}},
          .probes = [](const SettingsStore&) -> std::optional<ProbeUse> { return std::nullopt; },
          .runsWithoutProbes = false,
          .reportOptions = {},
          .makeTool = [](const SettingsStore&, const ToolParameters& p) -> CToolThread* {
            return new NameLookupThread(p.target);
          },
      },
      {
          .mode = kServiceSearch,
          .caption = QStringLiteral("サービス検索"),
          .reportName = "services",
          .button = {277, 69, 1029, 147, 148, "service-search"},
          .helpFile = QStringLiteral("service_search.html"),
          .helpKeywords = {"サービス検索", "Port Scan", "ポート", "TCP 接続可", "UDP オープン",
                           "サービス名", "RFC 1700"},
          .interfaceInput = true,
          .maskInput = false,
          .settings = port_scan_settings::kKeys,
          .addressFamily = &port_scan_settings::kAddressFamily,
          .columns = {{QStringLiteral("Port No."), kCentre, QStringLiteral("65534")},
                      {QStringLiteral("サービス名"), kLeft, QStringLiteral("kerberos-master")},
                      {QStringLiteral("サービス情報"), kLeft, QString()},
                      {QStringLiteral("ステータス"), kCentre, QStringLiteral("Error: タイムアウト")}},
          .sorted = true,
          .rowMenu = false,
          .byAddress = kCommandServiceSearch,
          .byName = std::nullopt,
          .log = {{{7, "Port ", 0}, {20, "ServiceName", 1}, {48, "Description", 2}, {0, "State", 3}}},
          .summary = OpenPortsSummary,
          .pingFigures = false,
          .exportFields = {{"port", FieldKind::kNumber, 0},
                           {"service", FieldKind::kText, 1},
                           {"description", FieldKind::kText, 2},
                           {"status", FieldKind::kText, 3},
                           {"outcome", FieldKind::kOutcome}},
          // The TCP search's reachability echo, or the UDP search's probes.
          .probes = [](const SettingsStore& settings) -> std::optional<ProbeUse> {
            return settings.Read(port_scan_settings::kTcpMode) == 0 ? ProbeUse::kUdp
                                                                               : ProbeUse::kEcho;
          },
          // A TCP connection needs no rights.
          .runsWithoutProbes = true,
          .reportOptions = {"ports", "udp", "yes"},
          .makeTool = [](const SettingsStore& settings, const ToolParameters& p) -> CToolThread* {
            return new ServiceSearchThread(settings, p.target, p.interfaceAddress);
          },
      },
  }};
  return records;
}

}  // namespace

QString ModeImageName(const ModeButtonLook& button, bool selected) {
  return QStringLiteral("bitmap%1-mode-%2%3")
      .arg(selected ? button.selectedBitmap : button.normalBitmap)
      .arg(QString::fromLatin1(button.picture))
      .arg(selected ? QStringLiteral("-selected") : QString());
}

std::span<const ModeRecord> ModeRecords() { return Records(); }

const ModeRecord* FindModeRecord(ToolMode mode) {
  for (const ModeRecord& record : Records()) {
    if (record.mode == mode) return &record;
  }
  return nullptr;
}

const ModeRecord& RecordOf(ToolMode mode) {
  const ModeRecord* record = FindModeRecord(mode);
  return record != nullptr ? *record : Records().front();
}

}  // namespace vireo
