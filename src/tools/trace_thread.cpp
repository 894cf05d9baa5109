#include "tools/trace_thread.h"

#include <poll.h>

#include <algorithm>
#include <utility>

#include "net/icmp_packet.h"
#include "net/ipv4_address.h"
#include "net/result_code.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "tools/trace_row_format.h"

namespace vireo {
namespace {

// No TTL beyond the largest can be sent, so no run records more hops.
constexpr int32_t kMostRecordedHops = kMaxTtl;

}  // namespace

TraceThread::TraceThread(const SettingsStore& settings, std::string target,
                         const IpAddress& interfaceAddress)
    : TraceThread(settings, std::move(target), interfaceAddress,
                  MakeProbeLayer()) {}

TraceThread::TraceThread(const SettingsStore& settings, std::string target,
                         const IpAddress& interfaceAddress, std::unique_ptr<ProbeLayer> sockets)
    : hostText_(std::move(target)), sockets_(std::move(sockets)) {
  probeSettings_.interfaceAddress = interfaceAddress;
  using namespace troute_settings;
  probeSettings_.startHop = settings.Read(kStartHop);
  probeSettings_.maxHop = settings.Read(kMaxHop);
  probeSettings_.timeoutMs = SecondsToMilliseconds(settings.Read(kTimeout));
  probeSettings_.protocolChoice = settings.Read(kProtocol);
  showNames_ = settings.Read(kNsLookup) != 0;
  family_ = FamilyForSource(AddressFamilyFromSetting(settings.Read(kAddressFamily)), interfaceAddress);
}

TraceThread::~TraceThread() = default;

int32_t TraceThread::RunTool() {
  formatted_ = 0;
  IpAddress target;
  if (!ResolveProbeTarget(hostText_, &target, family_)) return LastSocketError();
  if (const int32_t rejected = CheckProbeTarget(target)) return rejected;
  if (const int32_t rejected = CheckSourceFamily(probeSettings_.interfaceAddress, target)) {
    return rejected;
  }
  probeSettings_.target = target;

  // Room for every hop a run can record, at least one: a start hop above the
  // max hop still probes that one hop.
  records_ = HopRecordLog::Create(std::clamp(probeSettings_.maxHop, 1, kMostRecordedHops));
  if (!records_) return kResultOutOfMemory;
  WorkerThread probeThread([this] {
    return TraceProbe(probeSettings_, *sockets_, *records_,
                      [this](int lamp, bool on) { SetLamp(lamp, on); })
        .Run();
  });
  if (!probeThread.Start()) return kResultOutOfMemory;

  pollfd quitWait{CurrentThreadQueue().WakeFd(), POLLIN, 0};
  int32_t result = 0;
  bool waitingLamp = false;
  for (;;) {
    if (QuitRequested()) {
      result = kResultStopped;
      break;
    }
    // After a failure the hops recorded before it are still shown.
    if (probeThread.Ended() && formatted_ == records_->Count()) {
      result = probeThread.Join();
      break;
    }
    const bool waiting = records_->Count() > formatted_;
    if (waiting != waitingLamp) {
      SetLamp(kLampWaitingData, waiting);
      waitingLamp = waiting;
    }
    const int32_t formatResult = FormatNextRecord();
    if (formatResult != 0) {
      result = formatResult;
      break;
    }
    // Only a stop cuts the pass short: a lookup's completion can leave a
    // wake-up behind, which must not skip the pause.
    poll(&quitWait, 1, kRowPaceMs);
  }
  SetLamp(kLampWaitingData, false);
  probeThread.PostQuit();
  probeThread.Join();
  records_.reset();
  return result;
}

int32_t TraceThread::FormatNextRecord() {
  if (formatted_ >= records_->Count()) return 0;
  const HopRecord& record = records_->At(formatted_);
  std::string name;
  if (record.type != kHopTimedOut && showNames_) {
    if (!LookupHostName(record.responder, &name)) return LastSocketError();
  }
  const TraceRow row = FormatTraceRow(record, name);
  if (!PostResultRow(row.state, {row.number, row.address, row.name, row.time, row.status, {}},
                     row.rttMicroseconds)) {
    return kResultOutOfMemory;
  }
  ++formatted_;
  return 0;
}

}  // namespace vireo
