#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "report/target_resolution.h"
#include "workers/lookup_service.h"
#include "workers/tool_window.h"

// The window of a run without a window: it keeps the rows and the end notice,
// serves lookups through the real lookup slots, and asks the yes/no question
// on the terminal. A mutex stands in for the window thread; the main thread
// learns of each change through WakeFd().
namespace vireo {

class ReportWindow : public ToolWindow {
 public:
  enum class Answer {
    kAsk,  // ask on the terminal (standard input and error)
    kYes,  // --yes
    kNo,   // no terminal to ask: the question is shown and declined
  };

  ReportWindow(Answer answer, std::shared_ptr<Resolver> resolver = std::make_shared<SystemResolver>());
  ~ReportWindow() override;

  void PostToolRow(uint32_t threadId, std::unique_ptr<ResultRow> row) override;
  void PostToolEnd(uint32_t threadId, int32_t result) override;
  void NotifyLamp(uint32_t threadId, int lamp, int state) override;
  int32_t RequestHostByName(uint32_t threadId, const char* name) override;
  int32_t RequestHostByAddr(uint32_t threadId, const IpAddress& address) override;
  int32_t RequestServiceByPort(uint32_t threadId, uint16_t port, bool tcp) override;
  int32_t PollHostResult(uint32_t threadId, const HostEntry** entry) override;
  int32_t PollServiceResult(uint32_t threadId, const ServiceEntry** entry) override;
  bool AskYesNo(uint32_t threadId, int32_t messageId, int32_t reasonId) override;
  LookupSignal& LookupCompletions() override;

  // Readable after each row and at the end; Drain() empties it.
  int WakeFd() const { return wakeFd_; }
  void Drain();

  std::optional<int32_t> End() const;
  std::vector<ResultRow> Rows() const;
  std::size_t RowCount() const;
  // A question waits for its answer on the terminal.
  bool Asking() const { return asking_.load(); }
  std::optional<IpAddress> Resolved(const std::string& target) const;
  // The family choice of the run about to start.
  void ExpectFamily(AddressFamilyChoice family);

 private:
  void Wake();

  mutable std::mutex mutex_;
  LookupService lookups_;
  TargetResolution resolution_;
  std::vector<ResultRow> rows_;
  std::optional<int32_t> end_;
  Answer answer_;
  std::atomic<bool> asking_{false};
  int wakeFd_ = -1;
};

}  // namespace vireo
