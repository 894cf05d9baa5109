#include "report/run_export.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csv.h>
#include <gtest/gtest.h>

#include <vector>

#include "report/row_fields.h"
#include "report/report_test_rows.h"
#include "text/cp932.h"
#include "ui/log_layout.h"

namespace vireo {
namespace {

using testing::MakeRow;

// Records of CSV text as a CSV reader gives them; a field read from an empty
// unquoted place is "<null>".
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  struct Reader {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
  } reader;
  csv_parser parser;
  EXPECT_EQ(csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL), 0);
  auto field = [](void* data, size_t size, void* context) {
    auto* r = static_cast<Reader*>(context);
    r->record.push_back(data == nullptr ? "<null>" : std::string(static_cast<char*>(data), size));
  };
  auto end = [](int, void* context) {
    auto* r = static_cast<Reader*>(context);
    r->records.push_back(std::move(r->record));
    r->record.clear();
  };
  EXPECT_EQ(csv_parse(&parser, text.data(), text.size(), field, end, &reader), text.size())
      << csv_strerror(csv_error(&parser));
  EXPECT_EQ(csv_fini(&parser, field, end, &reader), 0);
  csv_free(&parser);
  return reader.records;
}

QJsonObject ReadJson(const std::string& text) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  EXPECT_TRUE(document.isObject());
  return document.object();
}

// A connection test of four probes: two answers (1.5 and 2.5 ms), an ICMP
// error and a timeout; a host name that needs quoting in CSV.
class PingRun : public ::testing::Test {
 protected:
  PingRun() {
    rows_ = {MakeRow(2, {"    1", "198. 18.  0.  1", "a,\"b\"\nc", "    1ms", " 64", "ＯＫ"}, 1500),
             MakeRow(2, {"    2", "198. 18.  0.  1", "", "    2ms", " 64", "ＯＫ"}, 2500),
             MakeRow(1, {"    3", "198. 18.  9.  1", "", "    0ms", "255", "転送時間超過"}, 700),
             MakeRow(0, {"    4", "", "", "", "", "タイムアウト"})};
    run_.mode = kConnectionTest;
    run_.target = "lab-target";
    run_.resolved = IpAddress::FromIPv4(0x010012C6);  // 198.18.0.1
    run_.sourceAddress = 0x020012C6;
    run_.sourceInterface = "eth0";
    run_.settings = {{"TestCount", int64_t{4}}, {"NS Lookup", int64_t{1}}};
    run_.started = "2026-01-02T03:04:05.006+09:00";
    run_.finished = "2026-01-02T03:04:07.000+09:00";
    run_.probeTotal = 4;
    run_.rows = rows_;
  }

  std::vector<ResultRow> rows_;
  RunRecord run_;
};

TEST_F(PingRun, JsonIsOneObjectWithTheRunRowsAndSummary) {
  const QJsonObject json = ReadJson(FormatRunJson(run_));
  EXPECT_EQ(json["mode"].toString(), "ping");
  EXPECT_EQ(json["target"].toString(), "lab-target");
  EXPECT_EQ(json["resolved"].toString(), "198.18.0.1");
  EXPECT_EQ(json["source_address"].toString(), "198.18.0.2");
  EXPECT_EQ(json["source_interface"].toString(), "eth0");
  EXPECT_EQ(json["sockets"].toString(), "raw");
  EXPECT_EQ(json["started"].toString(), "2026-01-02T03:04:05.006+09:00");
  EXPECT_EQ(json["result_code"].toInt(), 0);
  EXPECT_TRUE(json["result_message"].isNull());
  EXPECT_EQ(json["settings"].toObject()["TestCount"].toInt(), 4);

  const QJsonArray rows = json["rows"].toArray();
  ASSERT_EQ(rows.size(), 4);
  const QJsonObject first = rows[0].toObject();
  EXPECT_EQ(first["number"].toInt(), 1);
  EXPECT_EQ(first["address"].toString(), "198.18.0.1");
  EXPECT_EQ(first["hostname"].toString(), "a,\"b\"\nc");
  EXPECT_EQ(first["rtt_us"].toInt(), 1500);
  EXPECT_EQ(first["ttl"].toInt(), 64);
  EXPECT_EQ(first["status"].toString(), "ＯＫ");
  EXPECT_EQ(first["outcome"].toString(), "ok");
  EXPECT_TRUE(rows[1].toObject()["hostname"].isNull());
  EXPECT_EQ(rows[2].toObject()["outcome"].toString(), "error");
  const QJsonObject timeout = rows[3].toObject();
  EXPECT_TRUE(timeout["rtt_us"].isNull());
  EXPECT_TRUE(timeout["address"].isNull());
  EXPECT_TRUE(timeout["ttl"].isNull());
  EXPECT_EQ(timeout["status"].toString(), "タイムアウト");

  // Only the "ＯＫ" rows count: the error's 0.7 ms is no round trip of the target.
  const QJsonObject summary = json["summary"].toObject();
  EXPECT_EQ(summary["sent"].toInt(), 4);
  EXPECT_EQ(summary["received"].toInt(), 2);
  EXPECT_DOUBLE_EQ(summary["loss_pct"].toDouble(), 50.0);
  EXPECT_EQ(summary["min_us"].toInt(), 1500);
  EXPECT_EQ(summary["avg_us"].toInt(), 2000);
  EXPECT_EQ(summary["max_us"].toInt(), 2500);
  EXPECT_EQ(summary["mdev_us"].toInt(), 500);
}

TEST_F(PingRun, CsvReadsBackAsAHeaderAndOneRecordPerRow) {
  const std::string text = FormatRunCsv(run_);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  const auto records = ReadCsv(text);
  ASSERT_EQ(records.size(), 5u);
  const std::vector<std::string>& header = records[0];
  for (const auto& record : records) EXPECT_EQ(record.size(), header.size());
  auto column = [&](const std::string& name) {
    const auto found = std::find(header.begin(), header.end(), name);
    EXPECT_NE(found, header.end()) << name;
    return static_cast<std::size_t>(found - header.begin());
  };
  EXPECT_EQ(records[1][column("mode")], "ping");
  EXPECT_EQ(records[4][column("target")], "lab-target");
  EXPECT_EQ(records[1][column("started")], "2026-01-02T03:04:05.006+09:00");
  EXPECT_EQ(records[1][column("TestCount")], "4");
  // Quoted as RFC 4180 asks; the line break, a control character, escaped.
  EXPECT_EQ(records[1][column("hostname")], "a,\"b\"\\x0ac");
  EXPECT_EQ(records[2][column("hostname")], "<null>");
  EXPECT_EQ(records[1][column("rtt_us")], "1500");
  EXPECT_EQ(records[4][column("rtt_us")], "<null>");
  EXPECT_EQ(records[4][column("status")], "タイムアウト");
  EXPECT_EQ(records[3][column("loss_pct")], "50.0");
  EXPECT_EQ(records[3][column("mdev_us")], "500");
  EXPECT_EQ(records[1][column("result_message")], "<null>");
}

TEST_F(PingRun, AFailedRunCarriesTheWindowsMessage) {
  run_.result = 10013;
  const QJsonObject json = ReadJson(FormatRunJson(run_));
  EXPECT_EQ(json["result_code"].toInt(), 10013);
  EXPECT_EQ(json["result_message"].toString(), "ソケットエラーです。    Code: WSAEACCES");
}

TEST(RunExport, OnlyTheConnectionTestHasASummary) {
  const ResultRow row = MakeRow(2, {"    1", "198. 18.  4. 10", "", "    1ms", "225", "ＯＫ"}, 1000);
  for (ToolMode mode : {kHostSearch, kRouteTrace, kNameLookup, kServiceSearch}) {
    RunRecord run;
    run.mode = mode;
    run.rows = {&row, 1};
    const QJsonObject json = ReadJson(FormatRunJson(run));
    EXPECT_FALSE(json.contains("summary")) << ModeName(mode);
    EXPECT_EQ(json["rows"].toArray().size(), 1) << ModeName(mode);
    EXPECT_EQ(ReadCsv(FormatRunCsv(run)).size(), 2u) << ModeName(mode);
  }
}

// For an absent host the responder is whoever sent the error: the probed
// address stands beside it, and in CSV beside the run's own target.
TEST(RunExport, HostSearchRowsCarryTheProbedAddressBesideTheResponder) {
  std::vector<ResultRow> rows = {MakeRow(2, {"   10", "198. 18.  4. 10", "", "    1ms", "225", "ＯＫ"}, 1000),
                                 MakeRow(1, {"   11", "198. 18.  4.  1", "", "    1ms", "225", "ホスト到着不可"}, 900),
                                 MakeRow(2, {"    2", "2001:db8::2", "", "    1ms", "225", "ＯＫ"}, 800)};
  rows[0].probed = IpAddress::FromIPv4(0x0A0412C6);  // 198.18.4.10
  rows[1].probed = IpAddress::FromIPv4(0x0B0412C6);  // 198.18.4.11
  rows[2].probed = IpAddress::Parse("2001:db8::2");
  RunRecord run;
  run.mode = kHostSearch;
  run.target = "198.18.4.0/24";
  run.rows = rows;
  const QJsonArray json = ReadJson(FormatRunJson(run))["rows"].toArray();
  ASSERT_EQ(json.size(), 3);
  const char* expected[][2] = {{"198.18.4.10", "198.18.4.10"}, {"198.18.4.11", "198.18.4.1"}, {"2001:db8::2", "2001:db8::2"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(json[i].toObject()["target"].toString(), expected[i][0]);
    EXPECT_EQ(json[i].toObject()["address"].toString(), expected[i][1]);
  }
  const auto records = ReadCsv(FormatRunCsv(run));
  ASSERT_EQ(records.size(), 4u);
  const auto& header = records[0];
  const auto at = [&](const char* name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  ASSERT_EQ(std::count(header.begin(), header.end(), "target"), 1) << "one column of each name";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i + 1][at("target")], "198.18.4.0/24");
    EXPECT_EQ(records[i + 1][at("row_target")], expected[i][0]);
    EXPECT_EQ(records[i + 1][at("address")], expected[i][1]);
  }
}

TEST(RowFields, EachModesRowsSplitIntoValues) {
  using V = ExportValue;
  const V null = std::monostate{};
  auto text = [](const char* t) { return V(std::string(t)); };
  auto number = [](int64_t n) { return V(n); };
  struct Case {
    ToolMode mode;
    ResultRow row;
    std::vector<V> values;
  };
  const Case cases[] = {
      {kHostSearch, MakeRow(2, {"   10", "198. 18.  4. 10", "h10", "   12ms", "225", "ＯＫ"}, 12000),
       {number(10), null, text("198.18.4.10"), text("h10"), number(12000), number(225), text("ＯＫ"), text("ok"),
        null, null}},
      // The maker is the registry's (ieee-data) whole, not the row's cut text.
      {kHostSearch,
       MakeRow(2, {"   10", "198. 18.  4. 10", "", "    1ms", "225", "ＯＫ", "00:d0:ef:00:00:10", "IG"}, 1000),
       {number(10), null, text("198.18.4.10"), null, number(1000), number(225), text("ＯＫ"), text("ok"),
        text("00:d0:ef:00:00:10"), text("IGT")}},
      {kHostSearch,
       MakeRow(11, {"   11", "198. 18.  4. 11", "", "", "", "リンク上に存在 ( エコー応答なし )",
                    "06:00:00:00:00:11", "ローカル管理アドレス"}),
       {number(11), null, text("198.18.4.11"), null, null, null, text("リンク上に存在 ( エコー応答なし )"),
        text("link_only"), text("06:00:00:00:00:11"), null}},
      {kRouteTrace, MakeRow(3, {"    1", "198. 18.  0.  1", "r1", "    0ms", " ( ICMP )"}, 400),
       {number(1), text("198.18.0.1"), text("r1"), number(400), text("ICMP"), null, text("router")}},
      {kRouteTrace, MakeRow(5, {"    3", "198. 18.  2.  2", "", "    2ms", "到着 ( UDP )"}, 2000),
       {number(3), text("198.18.2.2"), null, number(2000), text("UDP"), text("到着"), text("arrived")}},
      {kRouteTrace, MakeRow(4, {"    2", "＜不明＞", "", "", "タイムアウト"}),
       {number(2), null, null, null, null, text("タイムアウト"), text("timeout")}},
      {kRouteTrace, MakeRow(6, {"    2", "198. 18.  0.  1", "", "    1ms", "ホスト到着不可 ( ICMP )"}, 1000),
       {number(2), text("198.18.0.1"), null, number(1000), text("ICMP"), text("ホスト到着不可"), text("error")}},
      {kNameLookup, MakeRow(7, {" - ", "198. 18.  0.  1", "www.lab"}),
       {text("198.18.0.1"), text("www.lab")}},
      {kNameLookup, MakeRow(7, {" - ", "", "alias.lab"}), {null, text("alias.lab")}},
      {kNameLookup, MakeRow(7, {" - ", "＜不明＞", "＜不明＞"}), {null, null}},
      {kServiceSearch, MakeRow(8, {"22", "ssh", "SSH Remote Login Protocol", "TCP 接続可"}),
       {number(22), text("ssh"), text("SSH Remote Login Protocol"), text("TCP 接続可"), text("open")}},
      {kServiceSearch, MakeRow(10, {"23", "", "", "Error:  WSAEHOSTUNREACH"}),
       {number(23), null, null, text("Error:  WSAEHOSTUNREACH"), text("error")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowFieldValues(c.mode, c.row), c.values) << ModeName(c.mode) << " " << c.row.column0;
    EXPECT_EQ(RowFieldNames(c.mode).size(), c.values.size()) << ModeName(c.mode);
  }
}

// Names from the hosts and services files, as a hostile file may hold them:
// CSV neither evaluates nor shows raw, the log never writes a control byte,
// JSON keeps the exact text.
TEST(RunExport, HostileNamesAreInertInCsvAndEscapedInTheLogButExactInJson) {
  struct Case {
    std::string name;
    std::string csv;  // as a CSV reader gives it back
    std::string log;  // in the log line, in UTF-8
  };
  const Case cases[] = {
      {"=HYPERLINK(\"http://x/\",\"y\")", "'=HYPERLINK(\"http://x/\",\"y\")", "=HYPERLINK(\"http://x/\",\"y\")"},
      {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0", "+1+cmd|' /C calc'!A0"},
      {"-2+3", "'-2+3", "-2+3"},
      {"@SUM(1)", "'@SUM(1)", "@SUM(1)"},
      {"\x1b[2Jclear", "\\x1b[2Jclear", "\\x1b[2Jclear"},
      {"bell\x07" "and\x7f", "bell\\x07and\\x7f", "bell\\x07and\\x7f"},
      {"tab\tcr\rlf\nend", "tab\\x09cr\\x0dlf\\x0aend", "tab\\x09cr\\x0dlf\\x0aend"},
      {"\x1b]0;title\x07=x", "\\x1b]0;title\\x07=x", "\\x1b]0;title\\x07=x"},
      {"host.lab", "host.lab", "host.lab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ResultRow> rows = {
        MakeRow(2, {"    1", "198. 18.  0.  1", c.name, "    1ms", " 64", "ＯＫ"}, 1500)};
    const std::vector<ResultRow> services = {MakeRow(8, {"22", "", c.name, "TCP 接続可"})};
    for (ToolMode mode : {kConnectionTest, kServiceSearch}) {
      RunRecord run;
      run.mode = mode;
      run.target = c.name;
      run.rows = mode == kServiceSearch ? std::span<const ResultRow>(services) : std::span<const ResultRow>(rows);
      const std::string nameField = mode == kServiceSearch ? "description" : "hostname";

      const auto records = ReadCsv(FormatRunCsv(run));
      ASSERT_EQ(records.size(), 2u);
      const auto& header = records[0];
      const auto at = [&](const std::string& field) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), field) - header.begin());
      };
      ASSERT_LT(at(nameField), header.size()) << nameField;
      EXPECT_EQ(records[1][at(nameField)], c.csv);
      EXPECT_EQ(records[1][at("target")], c.csv);

      const QJsonObject json = ReadJson(FormatRunJson(run));
      EXPECT_EQ(json["target"].toString().toStdString(), c.name);
      EXPECT_EQ(json["rows"].toArray()[0].toObject()[QString::fromStdString(nameField)].toString().toStdString(),
                c.name);

      const std::string log = FormatLogText(mode, run.rows);
      for (std::size_t i = 0; i < log.size(); ++i) {
        const auto byte = static_cast<unsigned char>(log[i]);
        const bool lineEnd = log.compare(i, 2, "\r\n") == 0 || (i > 0 && log.compare(i - 1, 2, "\r\n") == 0);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7f || lineEnd) << "byte " << int(byte) << " at " << i;
      }
      EXPECT_NE(Cp932ToUtf8(log).find(c.log), std::string::npos) << Cp932ToUtf8(log);
    }
  }
}

TEST(RunExport, ModeNamesGoBothWays) {
  for (ToolMode mode : {kConnectionTest, kHostSearch, kRouteTrace, kNameLookup, kServiceSearch}) {
    EXPECT_EQ(ModeFromName(ModeName(mode)), mode);
  }
  EXPECT_EQ(ModeFromName("Ping"), std::nullopt);
  EXPECT_EQ(ModeFromName(""), std::nullopt);
}

}  // namespace
}  // namespace vireo
