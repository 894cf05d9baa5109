#pragma once

#include <cstddef>
#include <string>

#include "report/report_options.h"
#include "report/run_record.h"
#include "ui/log_layout.h"

// The report mode's standard output, written as the run goes: the text and
// the CSV row by row, each row written out (no buffer) as it comes, so that a
// reader sees it at once; JSON as one document at the end.
namespace vireo {

class ReportOutput {
 public:
  ReportOutput(int fd, ReportFormat format, ReportEncoding encoding);

  // What is known before the first row: the CSV header.
  void Begin(const RunRecord& run);
  // The rows of run.rows not written yet.
  void Rows(const RunRecord& run);
  // The rest after the run's end: the text's summary line, or the JSON.
  void End(const RunRecord& run);

  // The reader went away (EPIPE): nothing more is written.
  bool Closed() const { return closed_; }
  // A write failed for another reason than a gone reader.
  bool Failed() const { return failed_; }

 private:
  void Write(std::string text);
  void TextHeader(const RunRecord& run);

  int fd_;
  ReportFormat format_;
  ReportEncoding encoding_;
  std::string lineEnd_;
  std::size_t written_ = 0;
  bool headerWritten_ = false;
  LogLayout layout_;
  bool closed_ = false;
  bool failed_ = false;
};

}  // namespace vireo
