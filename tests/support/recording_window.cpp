#include "support/recording_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "text/cp932.h"

namespace vireo::testing {

RecordingWindow::RecordingWindow(std::shared_ptr<Resolver> resolver)
    : lookups_(std::move(resolver), [this](std::function<void()> task) {
        std::lock_guard lock(mutex_);
        task();
      }) {}

RecordingWindow::~RecordingWindow() {
  {
    std::lock_guard lock(mutex_);
    if (!run_ || end_) return;
  }
  ADD_FAILURE() << "the window went away during its run";
  StopAndAwaitEnd();
}

void RecordingWindow::Serve(std::shared_ptr<ThreadQueue> queue) {
  std::lock_guard lock(mutex_);
  run_ = std::move(queue);
}

std::optional<int32_t> RecordingWindow::AwaitEnd(int timeoutMs) {
  if (std::optional<int32_t> end = WaitForEnd(timeoutMs)) return end;
  ADD_FAILURE() << "no end notice within " << timeoutMs << " ms";
  StopAndAwaitEnd();
  return std::nullopt;
}

void RecordingWindow::StopAndAwaitEnd() {
  constexpr int kStopMs = 30000;  // every tool ends within a few seconds of a stop
  std::shared_ptr<ThreadQueue> run;
  {
    std::lock_guard lock(mutex_);
    run = run_;
  }
  if (run) run->PostQuit();
  if (WaitForEnd(kStopMs)) return;
  // The run ignores stop too. Going on would free what it still uses and
  // crash the program somewhere later; ending it here names the cause.
  std::fprintf(stderr, "a run ignored stop for %d ms; the test program ends here\n", kStopMs);
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

void RecordingWindow::PostToolRow(uint32_t, std::unique_ptr<ResultRow> row) {
  std::lock_guard lock(mutex_);
  if (end_) messageAfterEnd_ = true;
  rows_.push_back(*row);
  changed_.notify_all();
}

// Notified under the lock: the end notice may be the last thing a test
// waits for before the window goes away.
void RecordingWindow::PostToolEnd(uint32_t, int32_t result) {
  std::lock_guard lock(mutex_);
  if (end_) messageAfterEnd_ = true;
  end_ = result;
  changed_.notify_all();
}

void RecordingWindow::PostToolStatus(uint32_t, const std::string& text) {
  std::lock_guard lock(mutex_);
  statuses_.push_back(text);
}

void RecordingWindow::NotifyLamp(uint32_t, int lamp, int state) {
  std::lock_guard lock(mutex_);
  lamps_.push_back({lamp, state});
  changed_.notify_all();
}

int32_t RecordingWindow::RequestHostByName(uint32_t, const char* name) {
  std::lock_guard lock(mutex_);
  ++hostRequests_;
  return lookups_.RequestHostByName(name);
}

int32_t RecordingWindow::RequestHostByAddr(uint32_t, const IpAddress& address) {
  std::lock_guard lock(mutex_);
  ++hostRequests_;
  return lookups_.RequestHostByAddr(address);
}

int32_t RecordingWindow::RequestServiceByPort(uint32_t, uint16_t port, bool tcp) {
  std::lock_guard lock(mutex_);
  ++serviceRequests_;
  return lookups_.RequestServiceByPort(port, tcp);
}

int32_t RecordingWindow::PollHostResult(uint32_t, const HostEntry** entry) {
  std::lock_guard lock(mutex_);
  return lookups_.PollHost(entry);
}

int32_t RecordingWindow::PollServiceResult(uint32_t, const ServiceEntry** entry) {
  std::lock_guard lock(mutex_);
  return lookups_.PollService(entry);
}

LookupSignal& RecordingWindow::LookupCompletions() { return lookups_.Completions(); }

bool RecordingWindow::AskYesNo(uint32_t, int32_t messageId, int32_t reasonId) {
  std::lock_guard lock(mutex_);
  questions_.push_back(messageId);
  questionReasons_.push_back(reasonId);
  return answerYes_;
}

void RecordingWindow::AnswerQuestions(bool yes) {
  std::lock_guard lock(mutex_);
  answerYes_ = yes;
}

std::vector<int32_t> RecordingWindow::Questions() const {
  std::lock_guard lock(mutex_);
  return questions_;
}

std::vector<int32_t> RecordingWindow::QuestionReasons() const {
  std::lock_guard lock(mutex_);
  return questionReasons_;
}

std::optional<int32_t> RecordingWindow::WaitForEnd(int timeoutMs) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return end_.has_value(); });
  return end_;
}

bool RecordingWindow::WaitForRows(std::size_t count, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return rows_.size() >= count; });
}

bool RecordingWindow::WaitForLampOn(int lamp, int times, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return LampOnCount(lamps_, lamp) >= times; });
}

bool RecordingWindow::WaitForLampOff(int lamp, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (auto change = lamps_.rbegin(); change != lamps_.rend(); ++change) {
      if (change->lamp == lamp) return change->state == 0 && LampOnCount(lamps_, lamp) > 0;
    }
    return false;
  });
}

std::vector<ResultRow> RecordingWindow::Rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

std::vector<std::vector<std::string>> RecordingWindow::RowTexts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::vector<std::string>> texts;
  for (const ResultRow& row : rows_) {
    std::vector<std::string> columns;
    for (int i = 0; i < ResultRow::kHardwareAddressColumn; ++i) columns.push_back(Cp932ToUtf8(row.Text(i)));
    texts.push_back(std::move(columns));
  }
  return texts;
}

std::vector<std::vector<std::string>> RecordingWindow::LinkTexts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::vector<std::string>> texts;
  for (const ResultRow& row : rows_) {
    texts.push_back({Cp932ToUtf8(row.Text(ResultRow::kHardwareAddressColumn)),
                     Cp932ToUtf8(row.Text(ResultRow::kMakerColumn))});
  }
  return texts;
}

std::vector<LampChange> RecordingWindow::Lamps() const {
  std::lock_guard lock(mutex_);
  return lamps_;
}

std::vector<std::string> RecordingWindow::Statuses() const {
  std::lock_guard lock(mutex_);
  return statuses_;
}

int RecordingWindow::HostRequests() const {
  std::lock_guard lock(mutex_);
  return hostRequests_;
}

int RecordingWindow::ServiceRequests() const {
  std::lock_guard lock(mutex_);
  return serviceRequests_;
}

bool RecordingWindow::EndedAfterAllRows() const {
  std::lock_guard lock(mutex_);
  return end_.has_value() && !messageAfterEnd_;
}

int LampOnCount(const std::vector<LampChange>& lamps, int lamp) {
  int seen = 0;
  for (const LampChange& change : lamps) {
    if (change.lamp == lamp && change.state != 0) ++seen;
  }
  return seen;
}

bool AllLampsOff(const std::vector<LampChange>& lamps) {
  std::map<int, int> last;
  for (const LampChange& change : lamps) last[change.lamp] = change.state;
  for (const auto& [lamp, state] : last) {
    if (state != 0) return false;
  }
  return true;
}

}  // namespace vireo::testing
