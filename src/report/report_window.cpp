#include "report/report_window.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "text/string_table.h"
#include "workers/thread_queue.h"

namespace vireo {
namespace {

void PrintError(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// A line from standard input, or nothing when a quit for the calling thread
// (a stop) or the end of the input came first.
std::optional<std::string> ReadAnswerLine() {
  pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {CurrentThreadQueue().WakeFd(), POLLIN, 0}};
  std::string line;
  for (;;) {
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;  // a failing poll would otherwise spin
    }
    if (waits[1].revents != 0) return std::nullopt;
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
}

}  // namespace

ReportWindow::ReportWindow(Answer answer, std::shared_ptr<Resolver> resolver)
    : lookups_(std::move(resolver),
               [this](std::function<void()> task) {
                 std::lock_guard lock(mutex_);
                 task();
               }),
      answer_(answer),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ReportWindow::~ReportWindow() {
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void ReportWindow::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void ReportWindow::Drain() {
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t taken = ::read(wakeFd_, &count, sizeof count);
}

void ReportWindow::PostToolRow(uint32_t, std::unique_ptr<ResultRow> row) {
  {
    std::lock_guard lock(mutex_);
    rows_.push_back(*row);
  }
  Wake();
}

void ReportWindow::PostToolEnd(uint32_t, int32_t result) {
  {
    std::lock_guard lock(mutex_);
    end_ = result;
  }
  Wake();
}

void ReportWindow::NotifyLamp(uint32_t, int, int) {}

int32_t ReportWindow::RequestHostByName(uint32_t, const char* name) {
  std::lock_guard lock(mutex_);
  resolution_.NoteRequest(true);
  return lookups_.RequestHostByName(name);
}

int32_t ReportWindow::RequestHostByAddr(uint32_t, const IpAddress& address) {
  std::lock_guard lock(mutex_);
  resolution_.NoteRequest(false);
  return lookups_.RequestHostByAddr(address);
}

int32_t ReportWindow::RequestServiceByPort(uint32_t, uint16_t port, bool tcp) {
  std::lock_guard lock(mutex_);
  return lookups_.RequestServiceByPort(port, tcp);
}

int32_t ReportWindow::PollHostResult(uint32_t, const HostEntry** entry) {
  std::lock_guard lock(mutex_);
  const int32_t result = lookups_.PollHost(entry);
  resolution_.NotePoll(result, *entry);
  return result;
}

int32_t ReportWindow::PollServiceResult(uint32_t, const ServiceEntry** entry) {
  std::lock_guard lock(mutex_);
  return lookups_.PollService(entry);
}

LookupSignal& ReportWindow::LookupCompletions() { return lookups_.Completions(); }

bool ReportWindow::AskYesNo(uint32_t, int32_t messageId, int32_t reasonId) {
  const std::string question = QuestionText(messageId, reasonId);
  switch (answer_) {
    case Answer::kYes:
      PrintError(question + " yes (--yes)\n");
      return true;
    case Answer::kNo:
      PrintError(question + "\nvireo: no terminal to answer; --yes continues\n");
      return false;
    case Answer::kAsk:
      break;
  }
  asking_ = true;
  PrintError("\r\033[K" + question + " [y/N] ");  // over the progress line
  const std::optional<std::string> line = ReadAnswerLine();
  asking_ = false;
  const bool yes = line && (*line == "y" || *line == "Y" || *line == "yes");
  if (!line) PrintError("\n");
  return yes;
}

std::optional<int32_t> ReportWindow::End() const {
  std::lock_guard lock(mutex_);
  return end_;
}

std::vector<ResultRow> ReportWindow::Rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

std::size_t ReportWindow::RowCount() const {
  std::lock_guard lock(mutex_);
  return rows_.size();
}

void ReportWindow::ExpectFamily(AddressFamilyChoice family) {
  std::lock_guard lock(mutex_);
  resolution_.Reset(family);
}

std::optional<IpAddress> ReportWindow::Resolved(const std::string& target) const {
  std::lock_guard lock(mutex_);
  return resolution_.Resolved(target);
}

}  // namespace vireo
