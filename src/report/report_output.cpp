#include "report/report_output.h"

#include <unistd.h>

#include <cerrno>

#include "report/ping_summary.h"
#include "report/run_export.h"
#include "text/cp932.h"
#include "ui/main_window_statistics.h"
#include "ui/mode_record.h"
#include "ui/result_store.h"

namespace vireo {
namespace {

// The status line that the window shows under the list, and for the
// connection test its loss and jitter beside it; UTF-8.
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

}  // namespace

ReportOutput::ReportOutput(int fd, ReportFormat format, ReportEncoding encoding)
    : fd_(fd),
      format_(format),
      encoding_(encoding),
      lineEnd_(encoding == ReportEncoding::kCp932 ? "\r\n" : "\n") {}

void ReportOutput::Write(std::string text) {
  if (closed_ || failed_) return;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno == EPIPE) {
      closed_ = true;
      return;
    } else if (errno != EINTR) {
      failed_ = true;
      return;
    }
  }
}

void ReportOutput::Begin(const RunRecord& run) {
  if (format_ != ReportFormat::kCsv) return;
  std::string header = FormatCsvHeader(run, lineEnd_);
  if (encoding_ == ReportEncoding::kCp932) header = Utf8ToCp932(header);
  Write(std::move(header));
}

// The log file's header line and its empty line. The address fields are
// sized by the first row, as the whole run is not known yet: a longer
// address later on pushes the rest of its line along, never cut.
void ReportOutput::TextHeader(const RunRecord& run) {
  headerWritten_ = true;
  const LogLayout* modeLayout = LogLayoutFor(run.mode);
  if (modeLayout == nullptr) return;
  layout_ = WidenedForAddresses(*modeLayout, run.rows.first(std::min<std::size_t>(run.rows.size(), 1)));
  std::vector<std::string_view> titles;
  for (const LogField& field : layout_.fields) titles.push_back(field.header);
  std::string line = FormatLogLine(layout_, titles);
  if (encoding_ == ReportEncoding::kUtf8) line = Cp932ToUtf8(line);
  Write(line + lineEnd_ + lineEnd_);
}

void ReportOutput::Rows(const RunRecord& run) {
  if (format_ == ReportFormat::kJson) return;
  std::string text;
  for (; written_ < run.rows.size(); ++written_) {
    if (format_ == ReportFormat::kCsv) {
      std::string record = FormatCsvRowSoFar(run, written_, lineEnd_);
      text += encoding_ == ReportEncoding::kCp932 ? Utf8ToCp932(record) : record;
      continue;
    }
    if (!headerWritten_) {
      TextHeader(run);
    }
    std::string line = FormatLogRow(layout_, run.rows[written_]);
    text += (encoding_ == ReportEncoding::kUtf8 ? Cp932ToUtf8(line) : line) + lineEnd_;
  }
  if (!text.empty()) Write(std::move(text));
}

void ReportOutput::End(const RunRecord& run) {
  switch (format_) {
    case ReportFormat::kJson: Write(FormatRunJson(run)); return;
    case ReportFormat::kCsv: Rows(run); return;
    case ReportFormat::kText: break;
  }
  Rows(run);
  if (!headerWritten_) TextHeader(run);
  if (run.rows.empty()) return;
  std::string summary = SummaryLine(run);
  if (encoding_ == ReportEncoding::kCp932) summary = Utf8ToCp932(summary);
  Write(lineEnd_ + summary + lineEnd_);
}

}  // namespace vireo
