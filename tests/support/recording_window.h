#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "workers/lookup_service.h"
#include "workers/thread_queue.h"
#include "workers/tool_window.h"

// A headless main window for engine tests: it keeps every row, lamp change and
// the end notice, and serves lookups through the real lookup slots with the
// system resolver (or a scripted one).
namespace vireo::testing {

struct LampChange {
  int lamp;
  int state;
};

class RecordingWindow : public ToolWindow {
 public:
  explicit RecordingWindow(std::shared_ptr<Resolver> resolver = std::make_shared<SystemResolver>());
  // A run that has not ended gets stop pressed and is waited for: no run
  // outlives the window it reports to.
  ~RecordingWindow() override;
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  // The run this window serves, through its queue (StartTool tells it).
  void Serve(std::shared_ptr<ThreadQueue> queue);

  void PostToolRow(uint32_t threadId, std::unique_ptr<ResultRow> row) override;
  void PostToolEnd(uint32_t threadId, int32_t result) override;
  void NotifyLamp(uint32_t threadId, int lamp, int state) override;
  void PostToolStatus(uint32_t threadId, const std::string& text) override;
  int32_t RequestHostByName(uint32_t threadId, const char* name) override;
  int32_t RequestHostByAddr(uint32_t threadId, const IpAddress& address) override;
  int32_t RequestServiceByPort(uint32_t threadId, uint16_t port, bool tcp) override;
  int32_t PollHostResult(uint32_t threadId, const HostEntry** entry) override;
  int32_t PollServiceResult(uint32_t threadId, const ServiceEntry** entry) override;
  LookupSignal& LookupCompletions() override;
  bool AskYesNo(uint32_t threadId, int32_t messageId, int32_t reasonId) override;

  // What AskYesNo answers (yes by default); the ids asked are kept.
  void AnswerQuestions(bool yes);
  std::vector<int32_t> Questions() const;
  // The reason line of each question asked (0: none).
  std::vector<int32_t> QuestionReasons() const;

  // Waits for the end notice; nullopt when it did not come within timeoutMs.
  std::optional<int32_t> WaitForEnd(int timeoutMs);
  // As WaitForEnd, but a missing end notice fails the test, presses stop
  // and waits for the run's end before returning nullopt.
  std::optional<int32_t> AwaitEnd(int timeoutMs);
  // Waits until at least count rows arrived.
  bool WaitForRows(std::size_t count, int timeoutMs);
  // Waits until lamp `lamp` has been switched on `times` times.
  bool WaitForLampOn(int lamp, int times, int timeoutMs);
  // Waits until lamp `lamp`, once lit, has been switched off.
  bool WaitForLampOff(int lamp, int timeoutMs);

  std::vector<ResultRow> Rows() const;
  // Column texts of every row, converted to UTF-8.
  // The six texts every mode's rows have, in UTF-8.
  std::vector<std::vector<std::string>> RowTexts() const;
  // The host search's hardware address and maker of each row.
  std::vector<std::vector<std::string>> LinkTexts() const;
  std::vector<LampChange> Lamps() const;
  std::vector<std::string> Statuses() const;
  int HostRequests() const;
  int ServiceRequests() const;
  bool EndedAfterAllRows() const;  // nothing arrived after the end notice

 private:
  void StopAndAwaitEnd();

  mutable std::mutex mutex_;  // stands in for the window thread
  std::shared_ptr<ThreadQueue> run_;
  std::condition_variable changed_;
  LookupService lookups_;
  std::vector<ResultRow> rows_;
  std::vector<LampChange> lamps_;
  std::vector<std::string> statuses_;
  std::optional<int32_t> end_;
  bool messageAfterEnd_ = false;
  bool answerYes_ = true;
  std::vector<int32_t> questions_;
  std::vector<int32_t> questionReasons_;
  int hostRequests_ = 0;
  int serviceRequests_ = 0;
};

// How often lamp `lamp` went on.
int LampOnCount(const std::vector<LampChange>& lamps, int lamp);
inline int LampOnCount(const RecordingWindow& window, int lamp) {
  return LampOnCount(window.Lamps(), lamp);
}
// Whether lamp `lamp` was ever switched on during the run.
inline bool LampWasLit(const RecordingWindow& window, int lamp) {
  return LampOnCount(window, lamp) > 0;
}
// The last state of every lamp the run touched is off.
bool AllLampsOff(const std::vector<LampChange>& lamps);
inline bool AllLampsOff(const RecordingWindow& window) { return AllLampsOff(window.Lamps()); }
inline bool WaitForLampOn(RecordingWindow& window, int lamp, int times, int timeoutMs) {
  return window.WaitForLampOn(lamp, times, timeoutMs);
}

}  // namespace vireo::testing
