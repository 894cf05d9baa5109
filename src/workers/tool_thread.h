#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/ip_address.h"
#include "workers/address_family.h"
#include "workers/lamp_id.h"
#include "workers/thread_queue.h"
#include "workers/tool_window.h"

// Base of every tool thread. The window creates the object, sets itself as
// owner, creates the thread suspended and resumes it; the thread runs
// RunTool once, then the object deletes itself and its destructor posts the
// end notice with the run's result code.
namespace vireo {

// Texts of one row in UTF-8; PostResultRow converts them to code page 932.
using RowTexts = std::array<std::string_view, ResultRow::kColumnCount>;

// A tool makes at most one row in this many milliseconds, so that the list
// can follow.
inline constexpr int kRowPaceMs = 50;

class CToolThread {
 public:
  CToolThread();
  virtual ~CToolThread();
  CToolThread(const CToolThread&) = delete;
  CToolThread& operator=(const CToolThread&) = delete;

  void SetOwner(ToolWindow* owner) { owner_ = owner; }

  // Creates the thread without running it; false when the platform refuses.
  bool CreateSuspended();
  // Lets the thread run. From here on the object belongs to the thread.
  void Resume();

  uint32_t ThreadId() const { return threadId_; }
  // The window posts the quit message here; it outlives the object.
  std::shared_ptr<ThreadQueue> Queue() const { return queue_; }

 protected:
  virtual int32_t RunTool() = 0;

  ToolWindow* Owner() const { return owner_; }

  // Cuts each text to its column; false at the 3001st row of a run.
  bool PostResultRow(int32_t state, const RowTexts& texts,
                     int64_t rttMicroseconds = kNoRoundTrip,
                     const std::optional<IpAddress>& probed = std::nullopt);
  void SetLamp(int lamp, bool on);
  // Takes a quit message queued for the calling thread.
  bool QuitRequested();
  // Sleeps ms milliseconds, cut short by a quit message for the calling
  // thread (which stays queued for QuitRequested).
  void PauseUnlessQuit(int ms);

  // A dotted or IPv6 literal at once; anything else through the window's
  // forward lookup, the address taken by `family`. nullopt for a name that
  // did not resolve (to the family asked for); false with kResolverNoAnswer
  // when the resolver never answered.
  bool ResolveHost(const std::string& text, AddressFamilyChoice family,
                   std::optional<IpAddress>* address);
  // A probe target of either family: an IPv6 literal decides for itself (a
  // mapped one is its IPv4 address; text that is no literal gives ::, which
  // CheckProbeTarget refuses); a name resolves by `family`, and one that did
  // not resolve gives 255.255.255.255.
  bool ResolveProbeTarget(const std::string& text, IpAddress* address,
                          AddressFamilyChoice family = AddressFamilyChoice::kIPv4First);
  // Reverse lookup, cached for the run; "＜不明＞" when it does not resolve.
  bool LookupHostName(uint32_t address, std::string* name);
  bool LookupHostName(const IpAddress& address, std::string* name);
  bool LookupServiceName(uint16_t port, bool tcp, std::string* name);

  // The lookup wait: request already accepted; waits for the slot, watching
  // the calling thread's queue. 0 and an entry on completion, the lookup's
  // error code, or 1 on a quit request. Lamp 1 is on while it waits.
  int32_t AwaitHostLookup(const HostEntry** entry);
  int32_t AwaitServiceLookup(const ServiceEntry** entry);

 private:
  void ThreadMain();
  template <typename Entry, typename Poll>
  int32_t AwaitLookup(Poll poll, const Entry** entry);
  // The lookup wait after a request: false with the code in the last socket
  // error when the request was refused or a quit came; true with *entry null
  // when the lookup itself failed.
  template <typename Entry>
  bool AwaitRequested(int32_t refused, const Entry** entry);

  ToolWindow* owner_ = nullptr;                          // not owned
  std::map<IpAddress, std::string> hostNames_;           // address -> name, this run
  std::atomic<int32_t> rowsPosted_{0};
  std::atomic<bool> rowLimitReached_{false};  // a row was refused for the limit, not for memory
  int32_t result_ = 0;
  bool ran_ = false;
  uint32_t threadId_ = 0;
  std::shared_ptr<ThreadQueue> queue_;
  struct StartGate;
  std::shared_ptr<StartGate> gate_;
};

// Removes trailing single-byte white space; double-byte characters stay.
std::string TrimTrailingWhiteSpace(std::string_view text);

}  // namespace vireo
