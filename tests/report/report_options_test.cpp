#include "report/report_options.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "tools/host_search_target.h"

namespace vireo {
namespace {

QStringList Arguments(const std::vector<const char*>& words) {
  QStringList arguments{"vireo"};
  for (const char* word : words) arguments << QString::fromUtf8(word);
  return arguments;
}

TEST(ReportOptions, BadCommandLinesGetOneLineAndNoRun) {
  struct Case {
    std::vector<const char*> words;
    const char* message;  // a part of the one-line message
  };
  const Case cases[] = {
      {{"--report", "bogus", "h"}, "unknown mode 'bogus'"},
      {{"--report", "ping"}, "TARGET is missing"},
      {{"--report", "ping", ""}, "TARGET is missing"},
      {{"--count", "3", "h"}, "--report MODE is missing"},
      {{"--report"}, "Missing value"},
      {{"--report", "ping", "a", "b"}, "one TARGET only"},
      {{"--report", "ping", "--count", "0", "h"}, "1 to 1000"},
      {{"--report", "ping", "--count", "1001", "h"}, "1 to 1000"},
      {{"--report", "ping", "--count", "-3", "h"}, "1 to 1000"},
      {{"--report", "ping", "--count", "3x", "h"}, "1 to 1000"},
      {{"--report", "hosts", "--count", "3", "h"}, "--count is for ping only"},
      {{"--report", "hosts", "198.18.4.0/33"}, "bad mask"},
      {{"--report", "hosts", "198.18.4.0/255.255.0.255"}, "bad mask"},
      {{"--report", "hosts", "198.18.4.0/"}, "bad mask"},
      {{"--report", "hosts", "/24"}, "bad mask"},
      {{"--report", "services", "--ports", "0-10", "h"}, "ports 1 to 65534"},
      {{"--report", "services", "--ports", "1-65535", "h"}, "ports 1 to 65534"},
      {{"--report", "services", "--ports", "10-", "h"}, "FROM-TO"},
      {{"--report", "services", "--ports", "1-2-3", "h"}, "FROM-TO"},
      {{"--report", "services", "--ports", "1-3001", "h"}, "at most 3000 ports"},
      {{"--report", "ping", "--ports", "1-2", "h"}, "--ports is for services only"},
      {{"--report", "trace", "--udp", "h"}, "--udp is for services only"},
      {{"--report", "lookup", "--interface", "eth0", "h"}, "--interface does not apply"},
      {{"--report", "ping", "--format", "xml", "h"}, "unknown format 'xml'"},
      {{"--report", "ping", "--bogus", "h"}, "Unknown option 'bogus'"},
      {{"--report", "ping", "-4", "-6", "h"}, "-4 and -6 exclude each other"},
      {{"--report", "lookup", "-6", "h"}, "do not apply to lookup"},
      {{"--report", "ping", "--encoding", "latin1", "h"}, "unknown encoding 'latin1'"},
      {{"--report", "ping", "--format", "json", "--encoding", "cp932", "h"}, "JSON is UTF-8 only"},
      {{"--report", "ping", " \t"}, "TARGET is missing"},
  };
  for (const Case& c : cases) {
    const ReportRequest request = ParseReportArguments(Arguments(c.words));
    EXPECT_EQ(request.action, ReportRequest::Action::kError) << c.message;
    EXPECT_NE(request.error.find(c.message), std::string::npos) << request.error;
    EXPECT_EQ(request.error.find('\n'), std::string::npos) << request.error;
  }
}

TEST(ReportOptions, GoodCommandLinesSayWhatToRun) {
  const ReportRequest ping =
      ParseReportArguments(Arguments({"--report", "ping", "--count", "1000", "--format=json", "lab"}));
  ASSERT_EQ(ping.action, ReportRequest::Action::kRun) << ping.error;
  EXPECT_EQ(ping.options.mode, kConnectionTest);
  EXPECT_EQ(ping.options.count, 1000);
  EXPECT_EQ(ping.options.format, ReportFormat::kJson);
  EXPECT_EQ(ping.options.target, "lab");

  const ReportRequest hosts = ParseReportArguments(Arguments({"--report", "hosts", "198.18.4.9/22"}));
  ASSERT_EQ(hosts.action, ReportRequest::Action::kRun) << hosts.error;
  EXPECT_EQ(hosts.options.target, "198.18.4.9/22");
  EXPECT_EQ(hosts.options.host, "198.18.4.9");
  EXPECT_EQ(hosts.options.subnetMask, inet_addr("255.255.252.0"));
  EXPECT_EQ(ParseReportArguments(Arguments({"--report", "hosts", "lab"})).options.subnetMask,
            std::nullopt);

  // Options may follow the target; a descending range is the engine's too.
  const ReportRequest services = ParseReportArguments(
      Arguments({"--report", "services", "lab", "--ports", "3000-1", "--udp", "--yes", "--format", "csv"}));
  ASSERT_EQ(services.action, ReportRequest::Action::kRun) << services.error;
  EXPECT_EQ(services.options.startPort, 3000);
  EXPECT_EQ(services.options.endPort, 1);
  EXPECT_TRUE(services.options.udp);
  EXPECT_TRUE(services.options.yes);
  EXPECT_EQ(services.options.format, ReportFormat::kCsv);
  EXPECT_EQ(ParseReportArguments(Arguments({"--report", "services", "--ports", "80", "h"})).options.endPort, 80);

  // A host name's family; without either the stored choice holds.
  EXPECT_EQ(ParseReportArguments(Arguments({"--report", "trace", "-6", "lab"})).options.family,
            AddressFamilyChoice::kIPv6Only);
  EXPECT_EQ(ParseReportArguments(Arguments({"--report", "services", "lab", "-4"})).options.family,
            AddressFamilyChoice::kIPv4Only);
  EXPECT_EQ(ping.options.family, std::nullopt);

  // UTF-8 unless code page 932 is asked for; blanks around the target go.
  EXPECT_EQ(ping.options.encoding, ReportEncoding::kUtf8);
  const ReportRequest cp932 =
      ParseReportArguments(Arguments({"--report", "ping", "--encoding", "CP932", " lab\t"}));
  EXPECT_EQ(cp932.options.encoding, ReportEncoding::kCp932);
  EXPECT_EQ(cp932.options.target, "lab");
  for (const char* utf8 : {"utf-8", "UTF8"}) {
    EXPECT_EQ(ParseReportArguments(Arguments({"--report", "ping", "--encoding", utf8, "lab"})).options.encoding,
              ReportEncoding::kUtf8);
  }

  EXPECT_EQ(ParseReportArguments(Arguments({"--help"})).action, ReportRequest::Action::kHelp);
  EXPECT_EQ(ParseReportArguments(Arguments({"--report", "ping", "-h"})).action,
            ReportRequest::Action::kHelp);
}

TEST(ReportOptions, OnlyTheReportModesOptionsLeaveTheWindow) {
  EXPECT_FALSE(IsReportCommandLine(Arguments({})));
  EXPECT_FALSE(IsReportCommandLine(Arguments({"-platform", "offscreen"})));
  EXPECT_FALSE(IsReportCommandLine(Arguments({"--reporter"})));
  EXPECT_TRUE(IsReportCommandLine(Arguments({"--report", "ping", "h"})));
  EXPECT_TRUE(IsReportCommandLine(Arguments({"--report=ping", "h"})));
  EXPECT_TRUE(IsReportCommandLine(Arguments({"--count", "3", "h"})));
  EXPECT_TRUE(IsReportCommandLine(Arguments({"-h"})));
  EXPECT_TRUE(IsReportCommandLine(Arguments({"--help"})));
  EXPECT_TRUE(IsReportCommandLine(Arguments({"--encoding", "cp932", "h"})));
  // A typo is no report option: the start-up refuses it as an argument.
  EXPECT_FALSE(IsReportCommandLine(Arguments({"--Report", "ping", "h"})));
}

TEST(HostSearchTarget, MaskAfterTheSlash) {
  struct Case {
    const char* text;
    const char* host;  // null: refused
    const char* mask;  // null: no mask
    bool prefixForEngine = false;
  };
  const Case cases[] = {
      {"198.18.4.9", "198.18.4.9", nullptr},
      {"lab-host", "lab-host", nullptr},
      {"198.18.4.9/24", "198.18.4.9", "255.255.255.0"},
      {"198.18.4.9/0", "198.18.4.9", "0.0.0.0"},
      {"198.18.4.9/32", "198.18.4.9", "255.255.255.255"},
      {"lab-host/22", "lab-host", "255.255.252.0"},
      {"198.18.4.9/255.255.255.192", "198.18.4.9", "255.255.255.192"},
      {"198.18.4.9/255.255.255.255", "198.18.4.9", "255.255.255.255"},
      {"198.18.4.9/33", nullptr, nullptr},
      {"198.18.4.9/-1", nullptr, nullptr},
      {"198.18.4.9/+24", nullptr, nullptr},
      {"198.18.4.9/24x", nullptr, nullptr},
      {"198.18.4.9/0024", nullptr, nullptr},
      {"198.18.4.9/255.0.255.0", nullptr, nullptr},
      {"198.18.4.9/255.255.255", nullptr, nullptr},
      {"198.18.4.9/255.255.255.0.0", nullptr, nullptr},
      {"198.18.4.9/255.255.256.0", nullptr, nullptr},
      {"198.18.4.9/24/24", nullptr, nullptr},
      {"/24", nullptr, nullptr},
      // An IPv6 range, and a name's prefix only IPv6 can have: the engine's.
      {"2001:db8::1/120", "2001:db8::1", nullptr, true},
      {"2001:db8::1/64", "2001:db8::1", nullptr, true},
      {"fe80::1%eth0/126", "fe80::1%eth0", nullptr, true},
      {"[2001:db8::1]/abc", "[2001:db8::1]", nullptr, true},
      {"lab-host/120", "lab-host", nullptr, true},
      {"lab-host/129", nullptr, nullptr},
      {"198.18.4.9/120", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<HostSearchTarget> target = ParseHostSearchTarget(c.text);
    ASSERT_EQ(target.has_value(), c.host != nullptr) << c.text;
    if (!target) continue;
    EXPECT_EQ(target->host, c.host) << c.text;
    EXPECT_EQ(target->prefixForEngine, c.prefixForEngine) << c.text;
    if (c.mask == nullptr) {
      EXPECT_EQ(target->mask, std::nullopt) << c.text;
    } else {
      EXPECT_EQ(target->mask, inet_addr(c.mask)) << c.text;
    }
  }
}

}  // namespace
}  // namespace vireo
