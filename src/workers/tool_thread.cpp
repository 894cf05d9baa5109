#include "workers/tool_thread.h"

#include <arpa/inet.h>
#include <poll.h>

#include <cerrno>

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <cstring>
#include <thread>
#include <optional>
#include <type_traits>
#include <utility>

#include "net/ipv4_address.h"
#include "net/result_code.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "text/cp932.h"
#include "workers/lookup_locks.h"
#include "workers/probe_total.h"

namespace vireo {

std::atomic<int32_t> ProbeTotal{0};

namespace {

std::atomic<uint32_t> nextThreadId{1};

// Holds a lookup turn until it goes out of scope.
class TurnHeld {
 public:
  explicit TurnHeld(LookupTurn& turn) : turn_(&turn) {}
  TurnHeld(TurnHeld&& other) noexcept : turn_(std::exchange(other.turn_, nullptr)) {}
  TurnHeld& operator=(TurnHeld&&) = delete;
  ~TurnHeld() {
    if (turn_ != nullptr) turn_->Give();
  }

 private:
  LookupTurn* turn_;
};

// The turn, or nothing (the stop code 1 set) when a quit came first.
std::optional<TurnHeld> TakeTurn(LookupTurn& turn) {
  if (!turn.Take(CurrentThreadQueue())) {
    SetLastSocketError(1);
    return std::nullopt;
  }
  return std::optional<TurnHeld>(std::in_place, turn);
}

}  // namespace

struct CToolThread::StartGate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
};

std::string TrimTrailingWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    const char c = text.back();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') break;
    text.remove_suffix(1);
  }
  return std::string(text);
}

CToolThread::CToolThread()
    : threadId_(nextThreadId.fetch_add(1)), queue_(std::make_shared<ThreadQueue>()) {}

CToolThread::~CToolThread() {
  // An object whose thread never ran has nothing to announce.
  if (ran_ && owner_ != nullptr) owner_->PostToolEnd(threadId_, result_);
}

bool CToolThread::CreateSuspended() {
  gate_ = std::make_shared<StartGate>();
  try {
    std::thread([this, gate = gate_] {
      std::unique_lock lock(gate->mutex);
      gate->opened.wait(lock, [&] { return gate->open; });
      lock.unlock();
      ThreadMain();
    }).detach();
  } catch (const std::system_error&) {
    gate_.reset();
    return false;
  }
  return true;
}

void CToolThread::Resume() {
  std::shared_ptr<StartGate> gate = gate_;
  {
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->opened.notify_all();
}

void CToolThread::ThreadMain() {
  SetCurrentThreadQueue(queue_.get());
  if (owner_ == nullptr) {
    // Without an owner nobody would hear of the run; it never starts.
    SetCurrentThreadQueue(nullptr);
    delete this;
    return;
  }
  ran_ = true;
  result_ = RunTool();
  // A refused row ends a run with the out-of-memory code; at the row limit
  // the limit, not memory, ended it.
  if (result_ == kResultOutOfMemory && rowLimitReached_.load()) result_ = kRowLimitReached;
  std::shared_ptr<ThreadQueue> keepQueue = queue_;
  delete this;
  SetCurrentThreadQueue(nullptr);
}

bool CToolThread::PostResultRow(int32_t state, const RowTexts& texts, int64_t rttMicroseconds,
                                const std::optional<IpAddress>& probed) {
  if (rowsPosted_.load() >= kMaxRowsPerRun) {
    rowLimitReached_.store(true);
    return false;
  }
  // Exhausted memory refuses the row like a full list does: the caller
  // ends the run with its out-of-memory code.
  try {
    auto row = std::make_unique<ResultRow>();
    row->state = state;
    row->rttMicroseconds = rttMicroseconds;
    row->probed = probed;
    for (int i = 0; i < ResultRow::kColumnCount; ++i) {
      const std::string cp932 = Utf8ToCp932(texts[i]);
      const std::string_view cut = CutCp932(cp932, ResultRow::Room(i, cp932));
      std::memcpy(row->Column(i), cut.data(), cut.size());
      row->Column(i)[cut.size()] = '\0';
    }
    owner_->PostToolRow(threadId_, std::move(row));
  } catch (const std::bad_alloc&) {
    return false;
  }
  rowsPosted_.fetch_add(1);
  return true;
}

void CToolThread::SetLamp(int lamp, bool on) { owner_->NotifyLamp(threadId_, lamp, on ? 1 : 0); }

bool CToolThread::QuitRequested() { return CurrentThreadQueue().TakeQuit(); }

void CToolThread::PauseUnlessQuit(int ms) {
  pollfd wake{CurrentThreadQueue().WakeFd(), POLLIN, 0};
  const uint32_t start = TickCount();
  for (;;) {
    const int32_t left = ms - TicksBetween(start, TickCount());
    if (left <= 0) return;
    const int ready = ::poll(&wake, 1, left);
    if (ready > 0) return;  // a quit is queued
    if (ready < 0 && errno != EINTR) return;
  }
}

template <typename Entry, typename Poll>
int32_t CToolThread::AwaitLookup(Poll poll, const Entry** entry) {
  ThreadQueue& queue = CurrentThreadQueue();
  LookupSignal::Waiter waiter(owner_->LookupCompletions(), queue);
  SetLamp(kLampNameLookup, true);
  int32_t result = 0;
  for (;;) {
    if (QuitRequested()) {
      result = kResultStopped;
      break;
    }
    const Entry* found = nullptr;
    result = poll(&found);
    if (result != 0) break;
    if (found != nullptr) {
      *entry = found;
      break;
    }
    queue.WaitForWake(-1);
  }
  SetLamp(kLampNameLookup, false);
  return result;
}

int32_t CToolThread::AwaitHostLookup(const HostEntry** entry) {
  return AwaitLookup<HostEntry>(
      [this](const HostEntry** out) { return owner_->PollHostResult(threadId_, out); }, entry);
}

int32_t CToolThread::AwaitServiceLookup(const ServiceEntry** entry) {
  return AwaitLookup<ServiceEntry>(
      [this](const ServiceEntry** out) { return owner_->PollServiceResult(threadId_, out); },
      entry);
}

template <typename Entry>
bool CToolThread::AwaitRequested(int32_t refused, const Entry** entry) {
  *entry = nullptr;
  int32_t result = refused;
  if (result == 0) {
    if constexpr (std::is_same_v<Entry, HostEntry>) {
      result = AwaitHostLookup(entry);
    } else {
      result = AwaitServiceLookup(entry);
    }
    if (result != kResultStopped) return true;  // an answer, or a failed lookup (*entry null)
  }
  SetLastSocketError(result);
  return false;
}

bool CToolThread::ResolveProbeTarget(const std::string& text, IpAddress* address,
                                     AddressFamilyChoice family) {
  if (std::optional<std::string> literal = IPv6LiteralText(text)) {
    const std::optional<IpAddress> parsed = IpAddress::Parse(*literal);
    *address = parsed ? parsed->Unmapped() : IpAddress::FromIPv6({});
    return true;
  }
  std::optional<IpAddress> resolved;
  if (!ResolveHost(text, family, &resolved)) return false;
  *address = resolved ? *resolved : IpAddress::FromIPv4(kInvalidAddress);
  return true;
}

bool CToolThread::ResolveHost(const std::string& text, AddressFamilyChoice family,
                              std::optional<IpAddress>* address) {
  const uint32_t parsed = ParseDottedAddress(text);
  if (parsed != 0 && parsed != kInvalidAddress) {
    *address = IpAddress::FromIPv4(parsed);
    return true;
  }
  // "0.0.0.0" and "255.255.255.255" stay names, as above.
  if (const std::optional<IpAddress> literal = IpAddress::Parse(text); literal && literal->IsIPv6()) {
    *address = literal;
    return true;
  }
  const int32_t refused = owner_->RequestHostByName(threadId_, text.c_str());
  const HostEntry* entry = nullptr;
  const int32_t result = refused != 0 ? refused : AwaitHostLookup(&entry);
  if (refused != 0 || result == kResultStopped) {
    SetLastSocketError(result);
    return false;
  }
  // A silent resolver is no unknown name: the run says so.
  if (result == kWsaTryAgain) {
    SetLastSocketError(kResolverNoAnswer);
    return false;
  }
  *address = entry != nullptr ? PickAddress(*entry, family) : std::nullopt;
  return true;
}

bool CToolThread::LookupHostName(uint32_t address, std::string* name) {
  return LookupHostName(IpAddress::FromIPv4(address), name);
}

bool CToolThread::LookupHostName(const IpAddress& address, std::string* name) {
  const std::optional<TurnHeld> turn = TakeTurn(HostLookupTurn());
  if (!turn) return false;
  if (auto cached = hostNames_.find(address); cached != hostNames_.end()) {
    *name = cached->second;
    return true;
  }
  const HostEntry* entry = nullptr;
  if (!AwaitRequested(owner_->RequestHostByAddr(threadId_, address), &entry)) return false;
  *name = entry ? TrimTrailingWhiteSpace(entry->officialName) : std::string(kUnknownName);
  hostNames_[address] = *name;
  return true;
}

bool CToolThread::LookupServiceName(uint16_t port, bool tcp, std::string* name) {
  const std::optional<TurnHeld> turn = TakeTurn(ServiceLookupTurn());
  if (!turn) return false;
  const ServiceEntry* entry = nullptr;
  if (!AwaitRequested(owner_->RequestServiceByPort(threadId_, port, tcp), &entry)) return false;
  *name = entry ? TrimTrailingWhiteSpace(entry->name) : std::string(kUnknownName);
  return true;
}

}  // namespace vireo
