// The report mode's standard output: each row readable by the reader as soon
// as it is handed over, in UTF-8 with LF unless code page 932 is asked for.
#include "report/report_output.h"

#include <QString>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "report/report_test_rows.h"
#include "report/run_export.h"
#include "text/cp932.h"

namespace vireo {
namespace {

using testing::MakeRow;

// A pipe whose reader takes what has been written so far without waiting.
class Pipe {
 public:
  Pipe() {
    EXPECT_EQ(::pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0);
  }
  ~Pipe() {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  int WriteEnd() const { return fds_[1]; }
  std::string Take() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }
  void CloseReader() {
    ::close(fds_[0]);
    fds_[0] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

class ReportOutputTest : public ::testing::Test {
 protected:
  ReportOutputTest() {
    all_ = {MakeRow(2, {"    1", "198. 18.  0.  1", "", "    1ms", " 64", "ＯＫ"}, 1000),
            MakeRow(0, {"    2", "", "", "", "", "タイムアウト"}),
            MakeRow(2, {"    3", "198. 18.  0.  1", "", "    2ms", " 64", "ＯＫ"}, 2000)};
    run_.mode = kConnectionTest;
    run_.target = "198.18.0.1";
    run_.settings = {{"TestCount", int64_t{3}}};
    run_.started = "2026-01-02T03:04:05.006+09:00";
    run_.probeTotal = 3;
  }
  // The run as far as its first n rows.
  void Upto(std::size_t n) { run_.rows = std::span<const ResultRow>(all_).first(n); }

  std::vector<ResultRow> all_;
  RunRecord run_;
  Pipe pipe_;
};

TEST_F(ReportOutputTest, TextRowsReachTheReaderOneByOneInUtf8WithLf) {
  ReportOutput output(pipe_.WriteEnd(), ReportFormat::kText, ReportEncoding::kUtf8);
  output.Begin(run_);
  EXPECT_EQ(pipe_.Take(), "") << "the header waits for the first row, which sizes its fields";
  Upto(1);
  output.Rows(run_);
  const std::string first = pipe_.Take();
  EXPECT_NE(first.find("ＯＫ\n"), std::string::npos) << first;
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 3) << "header, empty line, row: " << first;
  Upto(3);
  output.Rows(run_);
  const std::string rest = pipe_.Take();
  EXPECT_NE(rest.find("タイムアウト\n"), std::string::npos) << rest;
  EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 2) << rest;
  output.End(run_);
  const std::string summary = pipe_.Take();
  EXPECT_EQ(summary.rfind("\nTime ：", 0), 0u) << summary;
  EXPECT_NE(summary.find("Loss 33.3%"), std::string::npos) << summary;
  const std::string all = first + rest + summary;
  EXPECT_EQ(all.find('\r'), std::string::npos);
  EXPECT_EQ(QString::fromUtf8(all).toUtf8().toStdString(), all) << "valid UTF-8 throughout";
  EXPECT_FALSE(output.Closed());
}

TEST_F(ReportOutputTest, Cp932IsTheLogFilesBytesWithCrLf) {
  ReportOutput output(pipe_.WriteEnd(), ReportFormat::kText, ReportEncoding::kCp932);
  Upto(3);
  output.Rows(run_);
  output.End(run_);
  const std::string text = pipe_.Take();
  EXPECT_NE(text.find("\x82\x6e\x82\x6a\r\n"), std::string::npos) << "ＯＫ in code page 932";
  EXPECT_NE(text.find("\r\n\r\nTime \x81\x46  Min "), std::string::npos) << text;
  for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
    EXPECT_EQ(text[i - 1], '\r') << "LF without CR at " << i;
  }
}

TEST_F(ReportOutputTest, CsvHeaderComesFirstThenEachRecordWithTheFiguresSoFar) {
  ReportOutput output(pipe_.WriteEnd(), ReportFormat::kCsv, ReportEncoding::kUtf8);
  output.Begin(run_);
  const std::string header = pipe_.Take();
  EXPECT_EQ(header.rfind("\"mode\",\"target\",", 0), 0u) << header;
  EXPECT_NE(header.find("\"loss_pct\""), std::string::npos) << header;
  EXPECT_EQ(header.back(), '\n');
  EXPECT_EQ(header.find('\r'), std::string::npos);
  Upto(2);
  output.Rows(run_);
  const std::string records = pipe_.Take();
  ASSERT_EQ(std::count(records.begin(), records.end(), '\n'), 2) << records;
  // Sent 2, received 1 after the second row; no end time nor result yet.
  const std::string second = records.substr(records.find('\n') + 1);
  EXPECT_NE(second.find(",2,1,50.0,"), std::string::npos) << second;
  EXPECT_NE(second.find("\"2026-01-02T03:04:05.006+09:00\",,,,"), std::string::npos) << second;
  Upto(3);
  output.End(run_);
  const std::string last = pipe_.Take();
  EXPECT_NE(last.find(",3,2,33.333,"), std::string::npos) << "one of three lost: " << last;
}

TEST_F(ReportOutputTest, TheStreamedCsvHeaderIsTheSavedOnes) {
  for (ToolMode mode : {kConnectionTest, kHostSearch, kRouteTrace, kNameLookup, kServiceSearch}) {
    run_.mode = mode;
    Upto(1);
    const std::string saved = FormatRunCsv(run_);
    EXPECT_EQ(FormatCsvHeader(run_, "\r\n"), saved.substr(0, saved.find("\r\n") + 2)) << mode;
  }
}

TEST_F(ReportOutputTest, JsonIsOneDocumentAtTheEnd) {
  ReportOutput output(pipe_.WriteEnd(), ReportFormat::kJson, ReportEncoding::kUtf8);
  output.Begin(run_);
  Upto(3);
  output.Rows(run_);
  EXPECT_EQ(pipe_.Take(), "");
  output.End(run_);
  const std::string json = pipe_.Take();
  EXPECT_EQ(json.front(), '{');
  EXPECT_NE(json.find("\"loss_pct\": 33.333"), std::string::npos) << json;
}

TEST_F(ReportOutputTest, AGoneReaderClosesTheOutputQuietly) {
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  ReportOutput output(pipe_.WriteEnd(), ReportFormat::kText, ReportEncoding::kUtf8);
  pipe_.CloseReader();
  Upto(1);
  output.Rows(run_);
  EXPECT_TRUE(output.Closed());
  EXPECT_FALSE(output.Failed());
  std::signal(SIGPIPE, previous);
}

}  // namespace
}  // namespace vireo
