// The report mode as a user runs it: the installed program in the client's
// namespace, beside ping, fping, traceroute, getent and nmap run the same
// way, and beside the rows the same engine gives the window for the same
// settings.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <arpa/inet.h>
#include <csv.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "lab_network.h"
#include "settings/settings_store.h"
#include "support/process_capabilities.h"
#include "support/recording_window.h"
#include "support/tool_start.h"
#include "text/cp932.h"
#include "ui/main_tool_factory.h"

namespace vireo {
namespace {

using testing::RecordingWindow;
using Rows = std::vector<std::vector<std::string>>;

// Times from the kernel's timestamps agree with ping's to this much; the
// median stands for the average, so that one answer that the machine's load
// delayed does not decide.
constexpr double kTimeToleranceMs = 0.1;

std::string Contents(const std::filesystem::path& file);

// A copy of the program in a folder of its own, so that its settings file
// is the test's.
class ReportProgram {
 public:
  explicit ReportProgram(std::map<std::string, std::map<std::string, int>> settings = {}) {
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("vireo-report-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(VIREO_EXECUTABLE, folder_ / "vireo");
    SettingsStore store(folder_ / "vireo.INI");
    for (const auto& [section, keys] : settings) {
      for (const auto& [key, value] : keys) store.WriteInt(section, key, value);
    }
  }
  ~ReportProgram() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  struct Result {
    int status;
    std::string out;
    std::string err;
  };

  // `prefix` goes before the program, as "setpriv ... " does.
  Result Run(lab::Lab& lab, const std::string& host, const std::string& arguments,
             const std::string& prefix = "") const {
    // Both streams to files: `ip netns exec` may add lines of its own.
    const std::filesystem::path out = folder_ / "stdout";
    const std::filesystem::path err = folder_ / "stderr";
    Result result;
    result.status = lab.Run(host,
                            prefix + (folder_ / "vireo").string() + " " + arguments + " >" + out.string() +
                                " 2>" + err.string() + " </dev/null",
                            std::chrono::seconds(90));
    result.out = Contents(out);
    result.err = Contents(err);
    return result;
  }

  // The program's standard output through `reader` (a shell pipeline's
  // second part, run by bash); `status` is the program's own, from
  // PIPESTATUS, and `out` what the reader wrote.
  Result RunPiped(lab::Lab& lab, const std::string& host, const std::string& arguments,
                  const std::string& reader) const {
    const std::filesystem::path script = folder_ / "piped.sh";
    std::ofstream(script) << (folder_ / "vireo").string() << " " << arguments << " 2>" << (folder_ / "stderr").string()
                          << " </dev/null | { " << reader << "; } >" << (folder_ / "stdout").string() << "\n"
                          << "echo ${PIPESTATUS[0]} >" << (folder_ / "status").string() << "\n";
    lab.Run(host, "bash " + script.string(), std::chrono::seconds(90));
    Result result;
    result.status = std::stoi("0" + Contents(folder_ / "status"));
    result.out = Contents(folder_ / "stdout");
    result.err = Contents(folder_ / "stderr");
    return result;
  }

  std::string Executable() const { return (folder_ / "vireo").string(); }

  SettingsStore Store() const { return SettingsStore(folder_ / "vireo.INI"); }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

QJsonObject ParseJson(const std::string& text) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
  return document.object();
}

// Each record of the CSV text as name -> field.
std::vector<std::map<std::string, std::string>> ParseCsv(const std::string& text) {
  struct Reader {
    Rows records;
    std::vector<std::string> record;
  } reader;
  csv_parser parser;
  csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
  auto field = [](void* data, size_t size, void* context) {
    static_cast<Reader*>(context)->record.emplace_back(static_cast<char*>(data), size);
  };
  auto end = [](int, void* context) {
    auto* r = static_cast<Reader*>(context);
    r->records.push_back(std::move(r->record));
    r->record.clear();
  };
  EXPECT_EQ(csv_parse(&parser, text.data(), text.size(), field, end, &reader), text.size());
  EXPECT_EQ(csv_fini(&parser, field, end, &reader), 0);
  csv_free(&parser);
  std::vector<std::map<std::string, std::string>> records;
  for (std::size_t i = 1; i < reader.records.size(); ++i) {
    EXPECT_EQ(reader.records[i].size(), reader.records[0].size());
    std::map<std::string, std::string> record;
    for (std::size_t j = 0; j < reader.records[i].size(); ++j) {
      record[reader.records[0][j]] = reader.records[i][j];
    }
    records.push_back(std::move(record));
  }
  return records;
}

// The rows the engine gives the window for the same settings and target,
// with the time column blanked.
Rows WindowRows(lab::Lab& lab, const std::string& host, const SettingsStore& settings,
                ToolParameters parameters, int timeColumn) {
  RecordingWindow window;
  // On a thread of its own: resolver threads that outlive the run share its
  // file-system context, which pins it to the lab's /etc.
  std::thread([&] {
    const auto inside = lab.Enter(host, lab::EtcFiles::Bind);
    testing::StartTool(window, CreateModeTool(settings, parameters));
    window.WaitForEnd(60000);
  }).join();
  EXPECT_EQ(window.WaitForEnd(0), 0);
  Rows rows = window.RowTexts();
  for (auto& row : rows) {
    if (timeColumn >= 0) row[timeColumn].clear();
  }
  return rows;
}

// The report's text rows in the same form: the log lines after the header
// and the empty line, cut at the log layout's field widths, up to the empty
// line before the summary.
Rows TextRows(const std::string& cp932, const std::vector<int>& widths, int timeColumn) {
  Rows rows;
  std::istringstream lines(cp932);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line) && line != "\r") {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const std::size_t width = i + 1 < widths.size() ? widths[i] : std::string::npos;
      std::string field = at < line.size() ? line.substr(at, width) : "";
      while (!field.empty() && field.back() == ' ') field.pop_back();
      fields.push_back(Cp932ToUtf8(field));
      if (width != std::string::npos) at += width;
    }
    if (timeColumn >= 0) fields[timeColumn].clear();
    rows.push_back(std::move(fields));
  }
  return rows;
}

// The engine's texts as the log shows them: trailing blanks cut.
Rows Trimmed(Rows rows, std::size_t columns) {
  for (auto& row : rows) {
    row.resize(columns);
    for (auto& field : row) {
      while (!field.empty() && field.back() == ' ') field.pop_back();
    }
  }
  return rows;
}

// The middle of the times: a busy machine delays a few answers of any tool.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
}

// Round-trip times of ping's output ("time=20.3 ms") and of fping -C's last
// line ("target : 20.3 20.4 ...").
std::vector<double> PingTimes(const std::string& output) {
  std::vector<double> times;
  const std::regex time("time=([0-9.]+) ms");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), time); it != std::sregex_iterator(); ++it) {
    times.push_back(std::stod((*it)[1]));
  }
  return times;
}

std::vector<double> FpingTimes(const std::string& output) {
  std::vector<double> times;
  std::istringstream words(output.substr(output.rfind(':') + 1));
  for (std::string word; words >> word;) times.push_back(std::stod(word));
  return times;
}

std::vector<double> ReportTimes(const QJsonObject& run) {
  std::vector<double> times;
  for (const auto& value : run["rows"].toArray()) {
    times.push_back(value.toObject()["rtt_us"].toDouble() / 1000.0);
  }
  return times;
}

TEST(ReportLab, PingRowsMatchTheWindowAndTimesMatchPingAndFping) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  lab::Process responder = chain.lab.SpawnResponder(chain.target, {"--delay", "20"});
  // The stored interval is used; the stored count is replaced by --count.
  const ReportProgram vireo({{"PingSettings", {{"TestCount", 3}, {"TestDelay", 100}, {"NS Lookup", 0}}}});

  const auto json = vireo.Run(chain.lab, chain.client,
                              "--report ping --count 10 --format json " + chain.targetAddress);
  ASSERT_EQ(json.status, 0) << json.err;
  const QJsonObject run = ParseJson(json.out);
  EXPECT_EQ(run["mode"].toString(), "ping");
  EXPECT_EQ(run["target"].toString().toStdString(), chain.targetAddress);
  EXPECT_EQ(run["resolved"].toString().toStdString(), chain.targetAddress);
  EXPECT_EQ(run["source_address"].toString().toStdString(), chain.clientAddress);
  EXPECT_EQ(run["source_interface"].toString(), "eth0");
  EXPECT_EQ(run["sockets"].toString(), "raw");
  EXPECT_EQ(run["settings"].toObject()["TestCount"].toInt(), 10);
  EXPECT_EQ(run["settings"].toObject()["TestDelay"].toInt(), 100);
  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d))");
  EXPECT_TRUE(std::regex_match(run["started"].toString().toStdString(), iso)) << json.out;
  EXPECT_TRUE(std::regex_match(run["finished"].toString().toStdString(), iso)) << json.out;
  for (const auto& value : run["rows"].toArray()) {
    const QJsonObject row = value.toObject();
    EXPECT_EQ(row["outcome"].toString(), "ok");
    EXPECT_EQ(row["address"].toString().toStdString(), chain.targetAddress);
    EXPECT_GE(row["rtt_us"].toInteger(), 20000) << "an answer delayed 20 ms cannot come sooner";
  }
  const std::vector<double> delayed = ReportTimes(run);
  ASSERT_EQ(delayed.size(), 10u);
  const QJsonObject summary = run["summary"].toObject();
  EXPECT_EQ(summary["sent"].toInt(), 10);
  EXPECT_EQ(summary["received"].toInt(), 10);
  EXPECT_EQ(summary["loss_pct"].toDouble(), 0.0);
  EXPECT_EQ(summary["min_us"].toInteger() / 1000.0, *std::min_element(delayed.begin(), delayed.end()));
  EXPECT_EQ(summary["max_us"].toInteger() / 1000.0, *std::max_element(delayed.begin(), delayed.end()));

  // The kernel's own echo, with ping and fping -C on the same path in the
  // same seconds: the responder's timers would spread the times by the
  // machine's load.
  responder.Stop();
  lab::Process ping =
      chain.lab.Spawn(chain.client, {"ping", "-n", "-c", "10", "-i", "0.1", chain.targetAddress});
  lab::Process fping =
      chain.lab.Spawn(chain.client, {"fping", "-q", "-C", "10", "-p", "100", chain.targetAddress});
  const auto kernel = vireo.Run(chain.lab, chain.client,
                                "--report ping --count 10 --format json " + chain.targetAddress);
  ASSERT_EQ(kernel.status, 0) << kernel.err;
  const std::vector<double> ours = ReportTimes(ParseJson(kernel.out));
  ASSERT_EQ(ping.Wait(std::chrono::seconds(20)), 0) << ping.Output();
  ASSERT_EQ(fping.Wait(std::chrono::seconds(20)), 0) << fping.Output();
  const std::vector<double> pings = PingTimes(ping.Output());
  const std::vector<double> fpings = FpingTimes(fping.Output());
  ASSERT_EQ(pings.size(), 10u) << ping.Output();
  ASSERT_EQ(fpings.size(), 10u) << fping.Output();
  ASSERT_EQ(ours.size(), 10u) << kernel.out;
  EXPECT_NEAR(Median(ours), Median(pings), kTimeToleranceMs) << ping.Output();
  EXPECT_NEAR(Median(ours), Median(fpings), kTimeToleranceMs) << fping.Output();

  // The text in code page 932 is the window's log of the same rows, then its
  // summary line with loss and jitter beside it.
  const auto text = vireo.Run(chain.lab, chain.client, "--report ping --encoding cp932 --count 3 " + chain.targetAddress);
  ASSERT_EQ(text.status, 0) << text.err;
  SettingsStore settings = vireo.Store();
  settings.OverrideForReading("PingSettings", "TestCount", "3");
  const Rows window = WindowRows(chain.lab, chain.client, settings,
                                 {kConnectionTest, chain.targetAddress, 0, 0}, 3);
  ASSERT_EQ(window.size(), 3u);
  EXPECT_EQ(TextRows(text.out, {7, 20, 32, 10, 8, 0}, 3), Trimmed(window, 6));
  EXPECT_NE(text.out.find("\r\n\r\nTime \x81\x46  Min "), std::string::npos) << "cp932 summary line";
  EXPECT_NE(text.out.find("Total 3   Loss 0.0%  Jitter "), std::string::npos) << text.out;
}

TEST(ReportLab, AnOrdinaryUserPingsThroughUnprivilegedSockets) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const ReportProgram vireo;
  // As nobody: the program's folder is not its to write, so its settings are
  // the defaults of a user without a settings file.
  const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  ASSERT_EQ(chain.lab.Run(chain.client, "sysctl -qw net.ipv4.ping_group_range='0 2147483647'"), 0);
  lab::Process ping = chain.lab.Spawn(
      chain.client, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "ping", "-n",
                     "-c", "5", "-i", "0.5", chain.targetAddress});
  const auto allowed = vireo.Run(chain.lab, chain.client,
                                 "--report ping --count 5 --format json " + chain.targetAddress, asNobody);
  ASSERT_EQ(allowed.status, 0) << allowed.err;
  const QJsonObject run = ParseJson(allowed.out);
  EXPECT_EQ(run["sockets"].toString(), "unprivileged");
  EXPECT_EQ(run["summary"].toObject()["received"].toInt(), 5);
  ASSERT_EQ(ping.Wait(std::chrono::seconds(20)), 0) << ping.Output();
  EXPECT_NEAR(Median(ReportTimes(run)), Median(PingTimes(ping.Output())), kTimeToleranceMs)
      << ping.Output();

  // Neither raw nor datagram ICMP sockets: the window's access error with
  // its hint.
  ASSERT_EQ(chain.lab.Run(chain.client, "sysctl -qw net.ipv4.ping_group_range='1 0'"), 0);
  const auto refused = vireo.Run(chain.lab, chain.client,
                                 "--report ping --count 1 --format json " + chain.targetAddress, asNobody);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err.rfind("vireo: ソケットエラーです。    Code: WSAEACCES\n", 0), 0u) << refused.err;
  EXPECT_NE(refused.err.find("net.ipv4.ping_group_range"), std::string::npos) << "the window's hint";
  EXPECT_EQ(ParseJson(refused.out)["result_code"].toInt(), 10013);

  // The hint names the right that was missing: with the ping group closed,
  // the echo socket's, also where the mask was to be asked for; with it
  // open, the raw socket of the mask request.
  const auto noEcho = vireo.Run(chain.lab, chain.client, "--report hosts " + chain.targetAddress, asNobody);
  EXPECT_EQ(noEcho.status, 1);
  EXPECT_NE(noEcho.err.find("ICMP エコーのソケットを開く権限がありません。"), std::string::npos) << noEcho.err;
  EXPECT_EQ(noEcho.err.find("アドレスマスク要求"), std::string::npos) << noEcho.err;
  ASSERT_EQ(chain.lab.Run(chain.client, "sysctl -qw net.ipv4.ping_group_range='0 2147483647'"), 0);
  const auto noMask = vireo.Run(chain.lab, chain.client, "--report hosts " + chain.targetAddress, asNobody);
  EXPECT_EQ(noMask.status, 1);
  EXPECT_EQ(noMask.err.rfind("vireo: ソケットエラーです。    Code: WSAEACCES\n", 0), 0u) << noMask.err;
  EXPECT_NE(noMask.err.find("アドレスマスク要求"), std::string::npos) << noMask.err;
  EXPECT_EQ(noMask.err.find("ping_group_range"), std::string::npos) << noMask.err;
}

// The rows of a JSON export without their times.
std::vector<QJsonObject> UntimedRows(const QJsonObject& run) {
  std::vector<QJsonObject> rows;
  for (const auto& value : run["rows"].toArray()) {
    QJsonObject row = value.toObject();
    for (const QString& key : row.keys()) {
      if (key.contains("rtt") || key.contains("time")) row.remove(key);
    }
    rows.push_back(row);
  }
  return rows;
}

// An install from before the helper: the program's file carries
// cap_net_raw+ep as well as the helper beside it does.
class OldInstall {
 public:
  explicit OldInstall(lab::Lab& lab, const std::string& host) : vireo_() {
    std::filesystem::copy_file(VIREO_PROBE_HELPER, Helper());
    std::filesystem::create_directories(Output());
    std::filesystem::permissions(Output(), std::filesystem::perms::all);
    ok_ = lab.Run(host, "setcap cap_net_raw+ep " + Helper().string() + " cap_net_raw+ep " +
                            Program().string()) == 0;
  }
  bool ok() const { return ok_; }
  std::filesystem::path Program() const { return vireo_.Folder() / "vireo"; }
  std::filesystem::path Helper() const { return vireo_.Folder() / "vireo-probe"; }
  // A folder the ordinary user may write.
  std::filesystem::path Output() const { return vireo_.Folder() / "out"; }
  const ReportProgram& Vireo() const { return vireo_; }

 private:
  ReportProgram vireo_;
  bool ok_ = false;
};

const std::string kAsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

// Run by an ordinary user with the ping group closed, such a program drops
// the capability before anything else, says once that the install should
// be redone, and probes through the helper: root's rows, and no capability
// in any of its threads while the helper holds it.
TEST(ReportLab, AProgramFileWithTheCapabilityDropsItAndProbesThroughTheHelper) {
  LAB_REQUIRE();
  lab::ChainLab chain;  // a new namespace's ping group is closed
  const OldInstall install(chain.lab, chain.client);
  ASSERT_TRUE(install.ok()) << chain.lab.LastOutput();
  const std::string arguments = " --report ping --count 4 --format json " + chain.targetAddress;
  const auto root = install.Vireo().Run(chain.lab, chain.client, arguments);
  ASSERT_EQ(root.status, 0) << root.err;

  const std::filesystem::path out = install.Output() / "stdout";
  const std::filesystem::path err = install.Output() / "stderr";
  lab::Process run = chain.lab.Spawn(
      chain.client, {"sh", "-c", kAsNobody + install.Program().string() + arguments + " >" +
                                     out.string() + " 2>" + err.string()});
  // Sampled only while the helper lives: the loader runs before main().
  std::set<std::string> program;
  std::set<std::string> helper;
  while (run.Running()) {
    for (const pid_t pid : testing::ProcessesOf(install.Helper())) {
      const std::set<std::string> helperNow = testing::ThreadCapabilities(pid);
      for (const pid_t programPid : testing::ProcessesOf(install.Program())) {
        program.merge(testing::ThreadCapabilities(programPid));
      }
      helper.insert(helperNow.begin(), helperNow.end());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(run.Wait(std::chrono::seconds(30)), 0) << Contents(err);
  EXPECT_EQ(program, testing::kNoCapability);
  EXPECT_EQ(helper, testing::kNetRawOnly);

  const std::string notice = Contents(err);
  EXPECT_EQ(notice.find("インストールをやり直して"), notice.rfind("インストールをやり直して")) << notice;
  EXPECT_NE(notice.find(install.Helper().string()), std::string::npos) << notice;
  const QJsonObject nobody = ParseJson(Contents(out));
  EXPECT_EQ(nobody["sockets"].toString(), "helper");
  EXPECT_EQ(ParseJson(root.out)["sockets"].toString(), "raw");
  EXPECT_EQ(UntimedRows(nobody), UntimedRows(ParseJson(root.out)));
  EXPECT_EQ(nobody["summary"].toObject()["received"].toInt(), 4);
}

// The window of the same install, made by its user's environment to load a
// plugin of the user's own (offscreen: no display needed): the plugin runs
// without any capability and can open neither a raw nor a packet socket.
TEST(ReportLab, APluginTheEnvironmentLoadsIntoTheWindowHasNoCapability) {
  LAB_REQUIRE();
  lab::Lab lab;
  const std::string host = lab.AddHost("client");
  const OldInstall install(lab, host);
  ASSERT_TRUE(install.ok()) << lab.LastOutput();
  const std::filesystem::path report = install.Output() / "plugin";
  lab::Process window = lab.Spawn(
      host, {"sh", "-c", kAsNobody + "env HOME=" + install.Output().string() +
                             " QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=" VIREO_TEST_PLUGINS
                             " QT_QPA_GENERIC_PLUGINS=vireocapabilityprobe VIREO_PLUGIN_REPORT=" +
                             report.string() + " " + install.Program().string()});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Contents(report).find("packet ") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline && window.Running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  window.Stop();
  const std::string found = Contents(report);
  EXPECT_NE(found.find("CapPrm:\t0000000000000000\n"), std::string::npos) << found << window.Output();
  EXPECT_NE(found.find("CapEff:\t0000000000000000\n"), std::string::npos) << found;
  EXPECT_NE(found.find("CapAmb:\t0000000000000000\n"), std::string::npos) << found;
  EXPECT_NE(found.find("raw refused\n"), std::string::npos) << found;
  EXPECT_NE(found.find("packet refused\n"), std::string::npos) << found;
}

TEST(ReportLab, HostSearchFindsWhatFpingFinds) {
  LAB_REQUIRE();
  lab::LanLab lan(3);
  lab::Process silent = lan.lab.SpawnResponder(lan.hosts[1], {"--silent"});
  // Without error rows: whether the client's own "host unreachable" for an
  // empty address comes before the timeout depends on its neighbour cache.
  const ReportProgram vireo({{"MltPingSettings", {{"Timeout", 1}, {"NS Lookup", 0}, {"ErrorDisplay", 0}}}});
  const auto csv = vireo.Run(lan.lab, lan.client, "--report hosts --format csv 198.18.4.0/28");
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::vector<std::string> ours;
  for (const auto& record : ParseCsv(csv.out)) {
    EXPECT_EQ(record.at("mode"), "hosts");
    EXPECT_EQ(record.at("target"), "198.18.4.0/28");
    EXPECT_EQ(record.at("mask"), "255.255.255.240");
    if (record.at("address") == "198.18.4.11") {
      // The silent host answered ARP: present on the link, apart.
      EXPECT_EQ(record.at("outcome"), "link_only");
      continue;
    }
    EXPECT_EQ(record.at("outcome"), "ok");
    EXPECT_GE(std::stoll(record.at("rtt_us")), 0);
    ours.push_back(record.at("address"));
  }
  std::vector<std::string> fping;
  std::istringstream lines(lan.lab.Output(lan.client, "fping -a -q -r 1 -t 300 -g 198.18.4.0/28; true"));
  for (std::string line; std::getline(lines, line);) fping.push_back(line);
  EXPECT_EQ(ours, fping);
  EXPECT_EQ(ours, (std::vector<std::string>{"198.18.4.1", "198.18.4.10", "198.18.4.12"}));

  const Rows window = WindowRows(lan.lab, lan.client, vireo.Store(),
                                 {kHostSearch, "198.18.4.0", 0, inet_addr("255.255.255.240")}, 3);
  const auto text = vireo.Run(lan.lab, lan.client, "--report hosts --encoding cp932 198.18.4.0/255.255.255.240");
  // The hosts on the link carry their hardware address and maker after the state.
  EXPECT_EQ(Trimmed(TextRows(text.out, {7, 20, 32, 10, 8, 36, 0}, 3), 6), Trimmed(window, 6));
}

TEST(ReportLab, IPv6HostSearchSweepsARangeListsAGroupAndRefusesA64) {
  LAB_REQUIRE();
  lab::LanLab lan(3);
  const ReportProgram vireo({{"MltPingSettings", {{"Timeout", 1}, {"NS Lookup", 0}, {"ErrorDisplay", 0}}}});
  // ::10 to ::13: three hosts and an empty address.
  const std::vector<std::string> range = {"2001:db8:18:4::10", "2001:db8:18:4::11",
                                          "2001:db8:18:4::12", "2001:db8:18:4::13"};
  const auto csv = vireo.Run(lan.lab, lan.client, "--report hosts --format csv 2001:db8:18:4::12/126");
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::vector<std::string> ours;
  for (const auto& record : ParseCsv(csv.out)) {
    EXPECT_EQ(record.at("target"), "2001:db8:18:4::12/126");
    EXPECT_EQ(record.at("mask"), "/126");
    EXPECT_EQ(record.at("outcome"), "ok");
    ours.push_back(record.at("address"));
  }
  std::string fpingArgs;
  for (const std::string& address : range) fpingArgs += " " + address;
  std::vector<std::string> fping;
  std::istringstream lines(lan.lab.Output(lan.client, "fping -6 -a -q -r1 -t300" + fpingArgs + "; true"));
  for (std::string line; std::getline(lines, line);) fping.push_back(line);
  EXPECT_EQ(ours, fping);
  EXPECT_EQ(ours, (std::vector<std::string>(range.begin(), range.begin() + 3)));

  // The text is the window's log, its address column as wide as the longest address.
  const Rows window = WindowRows(lan.lab, lan.client, vireo.Store(),
                                 {kHostSearch, "2001:db8:18:4::12/126", 0, 0}, 3);
  const auto text = vireo.Run(lan.lab, lan.client, "--report hosts --encoding cp932 2001:db8:18:4::10/126");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(Trimmed(TextRows(text.out, {7, 17 + 5, 32, 10, 8, 36, 0}, 3), 6), Trimmed(window, 6)) << text.out;
  EXPECT_NE(text.out.find("Total 4"), std::string::npos) << text.out;

  // The all-nodes group on the client's link: every host once, the client too.
  const auto group = vireo.Run(lan.lab, lan.client, "--report hosts --format json ff02::1%eth0");
  ASSERT_EQ(group.status, 0) << group.err;
  const QJsonObject run = ParseJson(group.out);
  std::set<std::string> members;
  for (const auto& value : run["rows"].toArray()) {
    const std::string address = value.toObject()["address"].toString().toStdString();
    EXPECT_TRUE(address.starts_with("fe80::") && address.ends_with("%eth0")) << address;
    members.insert(address);
  }
  EXPECT_EQ(members.size(), 4u) << group.out;
  EXPECT_EQ(run["rows"].toArray().size(), 4) << "each member once";
  // Without its zone, the group goes out on the interface named by --interface.
  const auto named = vireo.Run(lan.lab, lan.client, "--report hosts --format json --interface eth0 ff02::1");
  ASSERT_EQ(named.status, 0) << named.err;
  std::set<std::string> namedMembers;
  for (const auto& value : ParseJson(named.out)["rows"].toArray()) {
    namedMembers.insert(value.toObject()["address"].toString().toStdString());
  }
  EXPECT_EQ(namedMembers, members) << named.out;

  const std::pair<std::string, std::string> refused[] = {
      {"2001:db8:18:4::/64",
       "IPv6 のアドレス範囲が大き過ぎます。\nプレフィックス長は /120 ～ /128 を指定してください。"},
      {"ff02::1", "全ノードアドレスへの探索には、インターフェースを指定してください。\n"
                  "「インターフェース」で選ぶか、ff02::1%eth0 のように入力してください。"},
  };
  for (const auto& [target, message] : refused) {
    const auto failed = vireo.Run(lan.lab, lan.client, "--report hosts " + target);
    EXPECT_EQ(failed.status, 1) << target;
    EXPECT_EQ(failed.err, "vireo: " + message + "\n") << target;
  }
}

TEST(ReportLab, RouteTraceHopsAreTraceroutes) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const ReportProgram vireo({{"TrouteSettings", {{"NS Lookup", 0}, {"Timeout", 1}}}});
  const auto json = vireo.Run(chain.lab, chain.client, "--report trace --format json " + chain.targetAddress);
  ASSERT_EQ(json.status, 0) << json.err;
  const QJsonObject run = ParseJson(json.out);
  std::vector<std::string> ours;
  for (const auto& value : run["rows"].toArray()) {
    const QJsonObject row = value.toObject();
    EXPECT_EQ(row["protocol"].toString(), "ICMP");
    EXPECT_GE(row["rtt_us"].toInteger(), 0);
    ours.push_back(row["address"].toString().toStdString());
  }
  EXPECT_EQ(run["rows"].toArray().last().toObject()["outcome"].toString(), "arrived");
  std::vector<std::string> traceroute;
  std::istringstream lines(
      chain.lab.Output(chain.client, "traceroute -I -n -q1 -w1 -m5 " + chain.targetAddress));
  const std::regex hop(R"(^\s*\d+\s+(\S+))");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, hop)) traceroute.push_back(match[1]);
  }
  EXPECT_EQ(ours, traceroute);

  const Rows window =
      WindowRows(chain.lab, chain.client, vireo.Store(), {kRouteTrace, chain.targetAddress, 0, 0}, 3);
  const auto text = vireo.Run(chain.lab, chain.client, "--report trace --encoding cp932 " + chain.targetAddress);
  EXPECT_EQ(TextRows(text.out, {7, 20, 32, 10, 0}, 3), Trimmed(window, 5));
}

TEST(ReportLab, NameLookupListsWhatGetentLists) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  chain.lab.WriteEtcFile(chain.client, "resolv.conf", "nameserver " + chain.router1Address + "\n");
  chain.lab.WriteEtcFile(chain.client, "hosts",
                         "127.0.0.1 localhost\n198.18.2.2 target.lab t1.lab t2.lab\n");
  const ReportProgram vireo;
  const auto json = vireo.Run(chain.lab, chain.client, "--report lookup --format json target.lab");
  ASSERT_EQ(json.status, 0) << json.err;
  const QJsonObject run = ParseJson(json.out);
  EXPECT_EQ(run["resolved"].toString(), "198.18.2.2");
  EXPECT_TRUE(run["sockets"].isNull());
  std::vector<std::string> names;
  std::set<std::string> addresses;
  for (const auto& value : run["rows"].toArray()) {
    const QJsonObject row = value.toObject();
    if (!row["address"].isNull()) addresses.insert(row["address"].toString().toStdString());
    if (!row["name"].isNull()) names.push_back(row["name"].toString().toStdString());
  }
  std::istringstream getent(chain.lab.Output(chain.client, "getent hosts target.lab"));
  std::string address;
  getent >> address;
  const std::vector<std::string> getentNames{std::istream_iterator<std::string>(getent), {}};
  EXPECT_EQ(addresses, std::set<std::string>{address});
  EXPECT_EQ(names, getentNames);

  const Rows window = WindowRows(chain.lab, chain.client, vireo.Store(),
                                 {kNameLookup, "target.lab", 0, 0}, -1);
  const auto text = vireo.Run(chain.lab, chain.client, "--report lookup --encoding cp932 target.lab");
  Rows windowColumns;
  for (const auto& row : Trimmed(window, 3)) windowColumns.push_back({row[1], row[2]});
  EXPECT_EQ(TextRows(text.out, {20, 0}, -1), windowColumns);
}

TEST(ReportLab, ServiceSearchFindsTheOpenPortsNmapFinds) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  std::vector<int> listeners;
  {
    const auto inside = chain.lab.Enter(chain.target);
    for (uint16_t port : {21, 22, 25}) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(port);
      ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ASSERT_EQ(listen(fd, 16), 0);
      listeners.push_back(fd);
    }
  }
  const ReportProgram vireo({{"PortScanSettings", {{"TestDelay", 10}, {"Timeout", 2}, {"StartPort", 1000}, {"EndPort", 1001}}}});
  const auto json =
      vireo.Run(chain.lab, chain.client, "--report services --ports 18-26 --format json " + chain.targetAddress);
  ASSERT_EQ(json.status, 0) << json.err;
  const QJsonObject run = ParseJson(json.out);
  EXPECT_EQ(run["settings"].toObject()["StartPort"].toInt(), 18);
  EXPECT_EQ(run["settings"].toObject()["EndPort"].toInt(), 26);
  std::set<int> ours;
  for (const auto& value : run["rows"].toArray()) {
    const QJsonObject row = value.toObject();
    EXPECT_EQ(row["outcome"].toString(), "open");
    ours.insert(row["port"].toInt());
  }
  std::set<int> nmap;
  std::istringstream lines(chain.lab.Output(
      chain.client, "nmap -n -Pn -sT -p 18-26 --open -oG - " + chain.targetAddress, std::chrono::seconds(60)));
  const std::regex open(R"((\d+)/open/tcp)");
  for (std::string line; std::getline(lines, line);) {
    for (auto it = std::sregex_iterator(line.begin(), line.end(), open); it != std::sregex_iterator(); ++it) {
      nmap.insert(std::stoi((*it)[1]));
    }
  }
  EXPECT_EQ(ours, nmap);
  EXPECT_EQ(ours, (std::set<int>{21, 22, 25}));

  SettingsStore settings = vireo.Store();
  settings.OverrideForReading("PortScanSettings", "StartPort", "18");
  settings.OverrideForReading("PortScanSettings", "EndPort", "26");
  Rows window = WindowRows(chain.lab, chain.client, settings, {kServiceSearch, chain.targetAddress, 0, 0}, -1);
  const auto text = vireo.Run(chain.lab, chain.client, "--report services --encoding cp932 --ports 18-26 " + chain.targetAddress);
  Rows ourRows = TextRows(text.out, {7, 20, 48, 0}, -1);
  // Rows come in the order the probes finished.
  std::sort(window.begin(), window.end());
  std::sort(ourRows.begin(), ourRows.end());
  EXPECT_EQ(ourRows, Trimmed(window, 4));
  for (int fd : listeners) close(fd);
}

// A name with both families: -6 and the stored choice send the search to
// its IPv6 address, as nmap -6 finds the ports; the lookup lists both; a
// mode that probes IPv4 alone says so.
TEST(ReportLab, IPv6RunsFollowTheFamilyChoice) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  chain.lab.WriteEtcFile(chain.client, "hosts",
                         "198.18.2.2 target.lab\n" + chain.targetAddress6 + " target.lab\n");
  const lab::Listeners listeners(chain.lab, chain.target, AF_INET6, SOCK_STREAM, {21, 22, 25});
  // The service search takes IPv6 first, the route trace IPv6 alone.
  const ReportProgram vireo({{"PortScanSettings", {{"TestDelay", 10}, {"Timeout", 2}, {"AddressFamily", 1}}},
                             {"TrouteSettings", {{"AddressFamily", 3}}}});
  std::set<int> nmap;
  std::istringstream lines(chain.lab.Output(
      chain.client, "nmap -6 -n -Pn -sT -p 18-26 --open -oG - target.lab", std::chrono::seconds(60)));
  const std::regex open(R"((\d+)/open/tcp)");
  for (std::string line; std::getline(lines, line);) {
    for (auto it = std::sregex_iterator(line.begin(), line.end(), open); it != std::sregex_iterator(); ++it) {
      nmap.insert(std::stoi((*it)[1]));
    }
  }
  EXPECT_EQ(nmap, (std::set<int>{21, 22, 25}));
  struct Case {
    std::string target;
    std::string resolved;
    std::set<int> open;  // the IPv4 address has no listener
  } cases[] = {{"target.lab", chain.targetAddress6, nmap},
               {"-4 target.lab", "198.18.2.2", {}},
               {"-4 " + chain.targetAddress6, chain.targetAddress6, nmap},  // a literal keeps its family
               // An interface named: the stored IPv6 first picks its IPv6 address.
               {"--interface eth0 target.lab", chain.targetAddress6, nmap}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto json = vireo.Run(chain.lab, chain.client,
                                "--report services --yes --ports 18-26 --format json " + c.target);
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject run = ParseJson(json.out);
    EXPECT_EQ(run["resolved"].toString().toStdString(), c.resolved);
    std::set<int> ours;
    for (const auto& value : run["rows"].toArray()) ours.insert(value.toObject()["port"].toInt());
    EXPECT_EQ(ours, c.open);
  }

  const auto lookup = vireo.Run(chain.lab, chain.client, "--report lookup --format json target.lab");
  ASSERT_EQ(lookup.status, 0) << lookup.err;
  const QJsonObject lookupRun = ParseJson(lookup.out);
  EXPECT_EQ(lookupRun["resolved"].toString(), "198.18.2.2");
  std::vector<std::string> addresses;
  for (const auto& value : lookupRun["rows"].toArray()) {
    addresses.push_back(value.toObject()["address"].toString().toStdString());
  }
  EXPECT_EQ(addresses, (std::vector<std::string>{"198.18.2.2", chain.targetAddress6}));

  // The route trace's stored choice is IPv6 alone: it traces the IPv6 path.
  const auto trace = vireo.Run(chain.lab, chain.client, "--report trace --format json target.lab");
  ASSERT_EQ(trace.status, 0) << trace.err;
  const QJsonObject traceRun = ParseJson(trace.out);
  EXPECT_EQ(traceRun["resolved"].toString().toStdString(), chain.targetAddress6);
  const QJsonArray hops = traceRun["rows"].toArray();
  ASSERT_FALSE(hops.isEmpty());
  EXPECT_EQ(hops.last().toObject()["address"].toString().toStdString(), chain.targetAddress6);
}

TEST(ReportLab, IPv6RunsRecordTheirSourceAndLeaveFromAChosenIPv6Address) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  // A second address the kernel would not pick by itself.
  const std::string second = "2001:db8:18::3";
  chain.lab.AddAddress(chain.client, second + "/64", "eth0", false);
  chain.lab.WriteEtcFile(chain.client, "hosts",
                         chain.targetAddress + " target.lab\n" + chain.targetAddress6 + " target.lab\n");
  const std::string linkLocal = chain.lab.Output(
      chain.client, "ip -6 -o addr show dev eth0 scope link | sed -E 's/.* inet6 ([^/]+).*/\\1/'");
  const std::string routerLinkLocal = chain.lab.Output(
      chain.router1, "ip -6 -o addr show dev eth0 scope link | sed -E 's/.* inet6 ([^/]+).*/\\1/'");
  ASSERT_FALSE(linkLocal.empty());
  ASSERT_FALSE(routerLinkLocal.empty());
  const std::string scoped = linkLocal.substr(0, linkLocal.size() - 1) + "%eth0";
  const std::string router = routerLinkLocal.substr(0, routerLinkLocal.size() - 1) + "%eth0";
  const ReportProgram vireo({{"PingSettings", {{"TestDelay", 100}, {"NS Lookup", 0}}},
                             {"TrouteSettings", {{"NS Lookup", 0}, {"Timeout", 1}}}});
  struct Case {
    std::string arguments;
    std::string source;  // as the export gives it
    std::string lastAddress;
  } cases[] = {
      {"--report ping --count 2 " + chain.targetAddress6, chain.clientAddress6, chain.targetAddress6},
      {"--report ping --count 2 --interface " + second + " " + chain.targetAddress6, second,
       chain.targetAddress6},
      {"--report trace --interface " + second + " " + chain.targetAddress6, second, chain.targetAddress6},
      // An interface by its name gives its address of the target's family;
      // a link-local one for a link-local target.
      {"--report ping --count 2 --interface eth0 " + chain.targetAddress, chain.clientAddress,
       chain.targetAddress},
      {"--report ping --count 2 --interface eth0 " + chain.targetAddress6, "", chain.targetAddress6},
      {"--report ping --count 2 -6 --interface eth0 target.lab", "", chain.targetAddress6},
      {"--report ping --count 2 --interface eth0 " + router, scoped, router},
      {"--report ping --count 2 " + router, scoped, router},
      {"--report ping --count 2 --interface " + scoped + " " + router, scoped, router},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto json = vireo.Run(chain.lab, chain.client, "--format json " + c.arguments);
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject run = ParseJson(json.out);
    const std::string source = run["source_address"].toString().toStdString();
    if (c.source.empty()) {
      EXPECT_TRUE(source == chain.clientAddress6 || source == second) << source;
    } else {
      EXPECT_EQ(source, c.source);
    }
    EXPECT_EQ(run["source_interface"].toString(), "eth0");
    const QJsonArray rows = run["rows"].toArray();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last().toObject()["address"].toString().toStdString(), c.lastAddress);
    // The CSV gives the same source on each row.
    const auto csv = vireo.Run(chain.lab, chain.client, "--format csv " + c.arguments);
    ASSERT_EQ(csv.status, 0) << csv.err;
    for (const auto& record : ParseCsv(csv.out)) {
      EXPECT_EQ(record.at("source_address"), source);
      EXPECT_EQ(record.at("source_interface"), "eth0");
    }
  }
  // A chosen address of the other family than the literal: the socket error,
  // nothing probed; the choice names only the link, the source is the route's.
  const auto crossed = vireo.Run(chain.lab, chain.client,
                                 "--report ping --format json --interface " + chain.clientAddress + " " +
                                     chain.targetAddress6);
  EXPECT_EQ(crossed.status, 1);
  const QJsonObject run = ParseJson(crossed.out);
  EXPECT_EQ(run["result_code"].toInt(), 10047);
  EXPECT_TRUE(run["rows"].toArray().isEmpty());
  EXPECT_EQ(run["source_address"].toString().toStdString(), chain.clientAddress6);
  EXPECT_EQ(crossed.err, "vireo: " + run["result_message"].toString().toStdString() + "\n");
}

TEST(ReportLab, ARunThatFailsSaysWhyAsTheWindowDoes) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  lab::Process silent = chain.lab.SpawnResponder(chain.target, {"--silent"});
  const ReportProgram vireo({{"PortScanSettings", {{"Timeout", 1}}}});
  // Without a terminal the reachability question is shown and declined.
  const auto declined =
      vireo.Run(chain.lab, chain.client, "--report services --ports 22 " + chain.targetAddress);
  EXPECT_EQ(declined.status, 1);
  EXPECT_NE(declined.err.find("このまま継続しますか？"), std::string::npos) << declined.err;
  EXPECT_NE(declined.err.find("--yes"), std::string::npos) << declined.err;
  const auto yes =
      vireo.Run(chain.lab, chain.client, "--report services --yes --ports 22 " + chain.targetAddress);
  EXPECT_EQ(yes.status, 0) << yes.err;

  const auto classD = vireo.Run(chain.lab, chain.client, "--report ping 224.0.0.1");
  EXPECT_EQ(classD.status, 1);
  EXPECT_EQ(classD.err, "vireo: ＩＰアドレスは、Ａクラス ～ Ｃクラスを指定してください。\n");
  // The only name server is a lab router, which refuses the query (where the
  // machine has a resolv.conf for the lab's to stand in for): the resolver
  // got no answer, which is no verdict on the name (status 4, in every mode).
  chain.lab.WriteEtcFile(chain.client, "resolv.conf",
                         "nameserver " + chain.router1Address + "\noptions timeout:1 attempts:1\n");
  const auto unresolved =
      vireo.Run(chain.lab, chain.client, "--report trace --format json no-such-host.lab");
  EXPECT_EQ(unresolved.status, 4);
  const auto unanswered = vireo.Run(chain.lab, chain.client, "--report lookup no-such-host.lab");
  EXPECT_EQ(unanswered.status, 4);
  EXPECT_EQ(unanswered.err.rfind("vireo: ネームサーバーから答えが得られませんでした。", 0), 0u) << unanswered.err;
  const QJsonObject run = ParseJson(unresolved.out);
  EXPECT_NE(run["result_code"].toInt(), 0) << unresolved.out;
  EXPECT_EQ(unresolved.err, "vireo: " + run["result_message"].toString().toStdString() + "\n");
  EXPECT_TRUE(run["rows"].toArray().isEmpty());
}

// Lines as a reader took them, each after the reader's clock in ms.
struct TimedLine {
  long long ms;
  std::string text;
};
constexpr const char* kTimedReader =
    "while IFS= read -r line; do echo \"$(date +%s%3N) $line\"; done; echo \"$(date +%s%3N) end\"";

std::vector<TimedLine> TimedLines(const std::string& out) {
  std::vector<TimedLine> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const std::size_t blank = line.find(' ');
    lines.push_back({std::stoll(line.substr(0, blank)), blank == std::string::npos ? "" : line.substr(blank + 1)});
  }
  return lines;
}

TEST(ReportLab, OnAPipeEachRowIsReadAsItComesInUtf8WithLf) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const ReportProgram vireo({{"PingSettings", {{"TestDelay", 300}, {"NS Lookup", 0}}}});
  const auto piped = vireo.RunPiped(chain.lab, chain.client, "--report ping --count 4 " + chain.targetAddress,
                                    kTimedReader);
  ASSERT_EQ(piped.status, 0) << piped.err;
  const std::vector<TimedLine> lines = TimedLines(piped.out);
  std::vector<long long> rows;
  for (const TimedLine& line : lines) {
    EXPECT_EQ(line.text.find('\r'), std::string::npos) << "LF only: " << line.text;
    if (line.text.find("ＯＫ") != std::string::npos) rows.push_back(line.ms);
  }
  ASSERT_EQ(rows.size(), 4u) << piped.out;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().text, "end");
  // Echoes 300 ms apart: the first row was read long before the last, and
  // before the run ended.
  EXPECT_GE(rows.back() - rows.front(), 450) << piped.out;
  EXPECT_GE(lines.back().ms - rows.front(), 450) << piped.out;
  EXPECT_NE(piped.out.find("Loss 0.0%"), std::string::npos) << piped.out;
  EXPECT_EQ(piped.out.find("\x82\x6e"), std::string::npos) << "no code page 932 bytes";
}

TEST(ReportLab, AReaderThatGoesAwayEndsALongServiceSearchAtOnce) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  std::vector<int> listeners;
  {
    // Port 1 open gives the first row at once; the 2999 others take a minute.
    const auto inside = chain.lab.Enter(chain.target);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(fd, 16), 0);
    listeners.push_back(fd);
  }
  const ReportProgram vireo({{"PortScanSettings", {{"TestDelay", 20}, {"Timeout", 1}}}});
  const auto head = vireo.RunPiped(chain.lab, chain.client,
                                   "--report services --ports 1-3000 " + chain.targetAddress,
                                   "{ head -1; date +%s%3N; }; date +%s%3N");
  for (int fd : listeners) ::close(fd);
  EXPECT_EQ(head.status, 141) << "as a program that SIGPIPE ended: " << head.err;
  EXPECT_EQ(head.err, "") << "no message";
  std::istringstream lines(head.out);
  std::string first, gotLine, ended;
  std::getline(lines, first);
  std::getline(lines, gotLine);
  std::getline(lines, ended);
  ASSERT_FALSE(ended.empty()) << head.out;
  // The reader's clock when head had its line, and when the program had
  // ended (the pipeline waits for it).
  const long long after = std::stoll(ended) - std::stoll(gotLine);
  std::printf("head -1: the program ended %lld ms after the first row\n", after);
  EXPECT_LT(after, 2000) << head.out;
}

TEST(ReportLab, ARunWhoseTargetNeverAnsweredEndsWithStatus3) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  // The target drops every echo request and the trace's UDP probes: the
  // routers still answer a trace.
  chain.lab.Nft(chain.target,
                "table ip vireo_drop {\n  chain input {\n    type filter hook input priority 0;\n"
                "    icmp type echo-request drop\n    ip protocol udp drop\n  }\n}\n");
  const ReportProgram vireo({{"PingSettings", {{"Timeout", 1}, {"TestDelay", 100}, {"NS Lookup", 0}}},
                             {"TrouteSettings", {{"Timeout", 1}, {"MaxHop", 4}, {"NS Lookup", 0}}}});
  const auto ping = vireo.Run(chain.lab, chain.client, "--report ping --count 2 --format json " + chain.targetAddress);
  EXPECT_EQ(ping.status, 3) << ping.err;
  EXPECT_EQ(ping.err, "");
  const QJsonObject run = ParseJson(ping.out);
  EXPECT_EQ(run["result_code"].toInt(), 0);
  EXPECT_EQ(run["summary"].toObject()["received"].toInt(), 0);
  // The routers answer the trace; the destination never does.
  const auto trace = vireo.Run(chain.lab, chain.client, "--report trace --format json " + chain.targetAddress);
  EXPECT_EQ(trace.status, 3) << trace.err << trace.out;
  EXPECT_EQ(trace.err, "");
  const QJsonArray hops = ParseJson(trace.out)["rows"].toArray();
  ASSERT_FALSE(hops.isEmpty()) << trace.out;
  EXPECT_EQ(hops.first().toObject()["outcome"].toString(), "router") << trace.out;
  // The same target answering: 0.
  chain.lab.Nft(chain.target, "delete table ip vireo_drop\n");
  EXPECT_EQ(vireo.Run(chain.lab, chain.client, "--report ping --count 1 " + chain.targetAddress).status, 0);
}

TEST(ReportLab, CtrlCStopsTheRunWith130AndTheJsonOfWhatWasSent) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  lab::Process responder = chain.lab.SpawnResponder(chain.target, {});
  const ReportProgram vireo({{"PingSettings", {{"TestDelay", 100}, {"NS Lookup", 0}}}});
  lab::Process run = chain.lab.Spawn(
      chain.client, {vireo.Executable(), "--report", "ping", "--count", "100", "--format", "json", chain.targetAddress});
  // Stopped once the run is under way: the responder has answered thrice.
  ASSERT_TRUE(responder.WaitForOutput("reply 3:", std::chrono::seconds(20))) << responder.Output();
  ASSERT_EQ(::kill(run.Pid(), SIGINT), 0);
  EXPECT_EQ(run.Wait(std::chrono::seconds(10)), 130) << run.Output();
  const QJsonObject json = ParseJson(run.Output());
  const int sent = json["summary"].toObject()["sent"].toInt();
  EXPECT_EQ(sent, json["rows"].toArray().size()) << run.Output();
  EXPECT_GE(sent, 2) << run.Output();
  EXPECT_LT(sent, 100) << run.Output();
  EXPECT_EQ(json["result_code"].toInt(), 1) << "stopped";
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The program run here, without a lab and without a display (unless
// `environment` names one: "QT_QPA_PLATFORM=offscreen").
Outcome RunHere(const std::string& arguments, const std::string& environment = "") {
  const std::filesystem::path errors =
      std::filesystem::temp_directory_path() / ("vireo-report-err-" + std::to_string(::getpid()));
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " " +
                              std::string(VIREO_EXECUTABLE) + " " + arguments + " 2>" +
                              errors.string() + " </dev/null";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.out.append(buffer, n);
  outcome.status = WEXITSTATUS(pclose(pipe));
  std::ifstream in(errors);
  outcome.err.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(errors);
  return outcome;
}

TEST(ReportMode, BadArgumentsEndAtOnceWithOneLine) {
  for (const char* arguments :
       {"--report nosuch 198.18.0.1", "--report ping", "--report ping --count 0 198.18.0.1",
        "--report ping --count 1001 198.18.0.1", "--report hosts 198.18.0.1/33",
        "--report hosts 198.18.0.1/255.0.255.0", "--report services --ports 9-3 --udp --count 2 198.18.0.1",
        "--report services --ports 100-3100 198.18.0.1", "--report ping --interface nosuch0 198.18.0.1"}) {
    const Outcome outcome = RunHere(arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_EQ(outcome.out, "") << arguments;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_EQ(outcome.err.rfind("vireo: ", 0), 0u) << outcome.err;
  }
}

TEST(ReportMode, ACommandLineThatIsNoReportSaysWhatToDoAndEndsWith2) {
  // No display: one line naming the report mode and the help, not Qt's abort.
  for (const char* arguments : {"", "198.18.0.1", "--Report ping 198.18.0.1"}) {
    const Outcome outcome = RunHere(arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_EQ(outcome.out, "") << arguments;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_NE(outcome.err.find("--report"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("--help"), std::string::npos) << outcome.err;
  }
  // With a display, an argument the window does not take opens no window.
  // (Qt may warn of its own on the way, such as of a missing runtime folder.)
  const Outcome typo = RunHere("--Report ping 198.18.0.1", "QT_QPA_PLATFORM=offscreen");
  EXPECT_EQ(typo.status, 2);
  const std::size_t ours = typo.err.rfind("vireo: ");
  ASSERT_NE(ours, std::string::npos) << typo.err;
  const std::string line = typo.err.substr(ours);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << typo.err;
  EXPECT_EQ(line.back(), '\n') << typo.err;
  EXPECT_NE(line.find("'--Report'"), std::string::npos) << typo.err;
  EXPECT_NE(line.find("--help"), std::string::npos) << typo.err;
}

TEST(ReportMode, TheTargetRulesEndTheRunWithTheirMessageBeforeAnyProbe) {
  struct Case {
    const char* arguments;
    int32_t code;
  };
  const Case cases[] = {
      // A /0 once became a mask query: it must be the range, as /32 is.
      {"--report hosts 198.18.4.0/0", 4130},
      {"--report hosts 198.18.4.0/32", 4130},
      {"--report hosts 198.18.4.0/255.255.0.0", 4130},
      {"--report ping 2001:db8::2%lo", 4131},
      {"--report trace '198.18.211.2 198.18.211.7'", 4098},
  };
  for (const Case& c : cases) {
    const Outcome json = RunHere(std::string(c.arguments) + " --format json");
    EXPECT_EQ(json.status, 1) << c.arguments;
    const QJsonObject run = ParseJson(json.out);
    EXPECT_EQ(run["result_code"].toInt(), c.code) << c.arguments;
    EXPECT_TRUE(run["rows"].toArray().isEmpty()) << c.arguments;
    EXPECT_EQ(json.err, "vireo: " + run["result_message"].toString().toStdString() + "\n") << c.arguments;
  }
  // /33 is no prefix at all: a bad command line, not the range.
  const Outcome beyond = RunHere("--report hosts 198.18.4.0/33");
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.err.find("bad mask"), std::string::npos) << beyond.err;
}

// The program started with `signal` already pending, as a stop that comes
// before it has done anything: the signal stays blocked across exec.
Outcome RunStoppedAtOnce(int signal, const std::string& arguments) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDERR_FILENO);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    ::raise(signal);
    const std::string command = std::string(VIREO_EXECUTABLE) + " " + arguments;
    ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  Outcome outcome{};
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) outcome.out.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

TEST(ReportMode, AStopBeforeTheRunStartsGivesItsStatusAndTheDocumentSoFar) {
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    const Outcome json = RunStoppedAtOnce(signal, "--report ping --count 3 --format json 127.0.0.1");
    EXPECT_EQ(json.status, status);
    const QJsonObject run = ParseJson(json.out);
    EXPECT_EQ(run["mode"].toString(), "ping");
    EXPECT_EQ(run["result_code"].toInt(), 1) << json.out;
    EXPECT_TRUE(run["result_message"].isNull()) << "a stop is no error: " << json.out;
    EXPECT_TRUE(run["rows"].toArray().isEmpty());
    EXPECT_EQ(run["summary"].toObject()["sent"].toInt(), 0);
  }
}

TEST(ReportMode, RunsWithoutADisplayAndDocumentsItself) {
  const Outcome lookup = RunHere("--report lookup --format csv localhost");
  EXPECT_EQ(lookup.status, 0) << lookup.err;
  const auto records = ParseCsv(lookup.out);
  ASSERT_FALSE(records.empty()) << lookup.out;
  EXPECT_EQ(records[0].at("address"), "127.0.0.1");
  EXPECT_EQ(records[0].at("name"), "localhost");

  const Outcome help = RunHere("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"--report MODE", "--count", "--format", "--ports", "--udp", "--version", "ping",
                           "hosts", "trace", "lookup", "services", "Exit status", "--encoding"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  for (const char* status : {"0", "1", "2", "3", "4", "130", "141", "143"}) {
    EXPECT_TRUE(std::regex_search(help.out, std::regex("\n  " + std::string(status) + " +\\S")))
        << "exit status " << status << " listed";
  }
}

TEST(ReportMode, VersionNeedsNoDisplayAndWinsOverTheOtherOptions) {
  for (const char* arguments : {"--version", "--report ping --version 198.18.0.1", "--version --nosuch"}) {
    const Outcome version = RunHere(arguments);
    EXPECT_EQ(version.status, 0) << arguments << ": " << version.err;
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "vireo " VIREO_VERSION_TEXT) << arguments;
    EXPECT_NE(version.out.find("GPL-3.0-or-later"), std::string::npos);
    EXPECT_EQ(version.err, "") << arguments;
  }
}

}  // namespace
}  // namespace vireo
