#include "tools/ping_thread.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "net/ip_address.h"
#include "net/ipv4_address.h"
#include "net/local_interfaces.h"
#include "net/result_code.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "tools/ipv6_range.h"
#include "tools/mask_query.h"
#include "tools/subnet_plan.h"
#include "workers/probe_total.h"
#include "workers/row_state.h"
#include "workers/worker_thread.h"

namespace vireo {
namespace {

// Beyond 65536 probes the 16-bit sequence no longer tells probes apart.
constexpr int32_t kMaxProbes = 65536;

constexpr int32_t kHostSearchIntervalMs = 100;
constexpr int kHostSearchTtl = 225;

// The neighbour table counts in clock ticks of 10 ms; an answer in the tick
// of the send is not to look older than the send.
constexpr int32_t kNeighbourClockSlackMs = 20;

}  // namespace

PingThread::PingThread(const SettingsStore& settings, std::string target,
                       const IpAddress& interfaceAddress, int hostSearch, uint32_t subnetMask)
    : settings_(settings),
      hostText_(std::move(target)),
      interface_(interfaceAddress),
      subnetMask_(subnetMask),
      hostSearch_(hostSearch != 0),
      layer_(MakeProbeLayer()) {}

PingThread::~PingThread() = default;

int32_t PingThread::RunTool() {
  const int32_t rejected = hostSearch_ ? PrepareHostSearch() : PrepareConnectionTest();
  if (rejected != 0) return rejected;
  return Probe();
}

int32_t PingThread::PrepareConnectionTest() {
  using namespace ping_settings;
  const auto family =
      FamilyForSource(AddressFamilyFromSetting(settings_.Read(kAddressFamily)), interface_);
  if (!ResolveProbeTarget(hostText_, &connectionTarget_, family)) return LastSocketError();
  if (const int32_t rejected = CheckProbeTarget(connectionTarget_)) return rejected;
  if (const int32_t rejected = CheckSourceFamily(interface_, connectionTarget_)) return rejected;

  run_.probeTotal = settings_.Read(kTestCount);
  run_.intervalMs = settings_.Read(kTestDelay);
  run_.ttl = settings_.Read(kTtl) & 0xFF;
  run_.payloadLength = static_cast<uint32_t>(settings_.Read(kPacketSize)) & 0xFFFF;
  run_.timeoutMs = SecondsToMilliseconds(settings_.Read(kTimeout));
  run_.display.showNames = settings_.Read(kNsLookup) != 0;
  run_.display.showTimeouts = true;
  run_.display.showErrors = true;
  ProbeTotal.store(run_.probeTotal);
  return 0;
}

int32_t PingThread::PrepareHostSearch() {
  using namespace mlt_ping_settings;
  // "ADDRESS/PREFIX": the prefix is the mask of this run, whatever the list says.
  std::string host = hostText_;
  std::optional<std::string> prefixText;
  if (const std::size_t slash = hostText_.find('/'); slash != std::string::npos) {
    host = hostText_.substr(0, slash);
    prefixText = hostText_.substr(slash + 1);
  }
  IpAddress target = IpAddress::FromIPv4(kInvalidAddress);
  if (host.empty()) {
  } else if (settings_.Read(kHostForm) == 0) {
    // The network address itself: an address only, never a lookup.
    if (const std::optional<std::string> literal = IPv6LiteralText(host)) {
      target = IpAddress::Parse(*literal).value_or(IpAddress::FromIPv6({})).Unmapped();
    } else {
      target = IpAddress::FromIPv4(ParseDottedAddress(host));
    }
  } else if (!ResolveProbeTarget(host, &target,
                                 FamilyForSource(AddressFamilyFromSetting(settings_.Read(kAddressFamily)),
                                                 interface_))) {
    return LastSocketError();
  }
  if (target.IsIPv6()) {
    return PrepareIPv6HostSearch(
        target, prefixText ? std::optional<int>(ParseIPv6Prefix(*prefixText)) : std::nullopt);
  }
  target_ = target.ipv4();
  // A target that is no address says so before a chosen IPv6 address is refused.
  if (CheckProbeTarget(target_) == 0) {
    if (const int32_t rejected = CheckSourceFamily(interface_, target)) return rejected;
  }
  const uint32_t interface = interface_.ipv4();

  SubnetRequest request{subnetMask_};
  if (std::optional<SlashForm> form = SplitSlashForm(hostText_)) {
    request = {TypedPrefixMask(form->prefix), true};
  }
  const SubnetPlan plan = PlanSubnet(
      target_, request,
      [this, interface](uint32_t target, uint32_t* mask) {
        return QueryAddressMask(target, interface, CurrentThreadQueue(),
                                [this](bool on) { SetLamp(kLampReceive, on); }, mask);
      },
      [interface](uint32_t target) { return LocalNetworkOf(target, interface); });
  if (plan.result == 0 || plan.result == kSubnetTooLarge || plan.result == kMaskDoesNotFitClass) {
    ProbeTotal.store(static_cast<int32_t>(plan.probeTotal));
  }
  if (plan.result != 0) return plan.result;
  subnetMask_ = plan.mask;
  if (plan.source == MaskSource::kInterface) {
    maskNote_ = "サブネットマスク " + FormatDottedAddress(plan.mask) + " はインタフェース " +
                plan.interfaceName + " から";
  }
  run_.probeTotal = static_cast<int32_t>(plan.probeTotal);
  ReadHostSearchSettings();
  return 0;
}

// The mask list and the address mask query are IPv4's: an IPv6 range comes
// with its prefix, a group with its interface.
int32_t PingThread::PrepareIPv6HostSearch(const IpAddress& target, std::optional<int> prefix) {
  ipv6_ = true;
  ipv6Range_ = PlanIPv6Range(target, prefix, GroupInterface());
  if (ipv6Range_.result != 0) return ipv6Range_.result;
  if (ipv6Range_.group && interface_.IsIPv4()) {
    // An IPv4 choice names the link the group is asked on; the echoes leave
    // from that link's own IPv6 address.
    interface_ = IpAddress::FromIPv6({});
  } else if (const int32_t rejected = CheckSourceFamily(interface_, target)) {
    return rejected;
  }
  run_.probeTotal = static_cast<int32_t>(ipv6Range_.probeTotal);
  ReadHostSearchSettings();
  if (ipv6Range_.group) {
    // One row per member, numbered as they answer; nobody is known to be silent.
    run_.intervalMs = kGroupEchoIntervalMs;
    run_.display.showTimeouts = false;
    ProbeTotal.store(0);
  } else {
    // HOST is the address's offset in its range, as in IPv4, where the
    // network address itself is not probed.
    run_.display.firstNumber = 0;
    ProbeTotal.store(run_.probeTotal);
  }
  return 0;
}

uint32_t PingThread::GroupInterface() const {
  const std::optional<InterfaceAddress> local = InterfaceHolding(interface_);
  return local ? local->index : 0;
}

void PingThread::ReadHostSearchSettings() {
  using namespace mlt_ping_settings;
  run_.intervalMs = kHostSearchIntervalMs;
  run_.ttl = kHostSearchTtl;
  run_.payloadLength = 0;
  run_.timeoutMs = SecondsToMilliseconds(settings_.Read(kTimeout));
  run_.display.showErrors = settings_.Read(kErrorDisplay) != 0;
  run_.display.showTimeouts = settings_.Read(kTimeoutDisplay) != 0;
  run_.display.showNames = settings_.Read(kNsLookup) != 0;
}

IpAddress PingThread::Destination(int32_t probe) const {
  if (!hostSearch_) return connectionTarget_;
  if (ipv6_) return IPv6RangeDestination(ipv6Range_, static_cast<uint32_t>(probe));
  return SubnetDestination(target_, subnetMask_, static_cast<uint32_t>(probe));
}

int32_t PingThread::Probe() {
  formatted_ = 0;
  if (run_.probeTotal > kMaxProbes) return kResultOutOfMemory;
  std::unique_ptr<WorkerThread> sendReceive;
  try {
    ledger_ = std::make_unique<ProbeLedger>(run_.probeTotal, run_.intervalMs, run_.timeoutMs,
                                            queue_, ipv6Range_.group);
    sendReceive = std::make_unique<WorkerThread>([this] { return SendReceive(); });
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  if (!sendReceive->Start()) return kResultOutOfMemory;

  pollfd quitWait{CurrentThreadQueue().WakeFd(), POLLIN, 0};
  bool running = true;
  bool waitingLamp = false;
  int32_t probeResult = 0;
  int32_t result = 0;
  for (;;) {
    // After a failed send the answers queued before it are still shown.
    if (!running && formatted_ == queue_.Count()) {
      result = probeResult;
      break;
    }
    if (QuitRequested()) {
      result = kResultStopped;
      break;
    }
    if (running && sendReceive->Ended()) {
      running = false;
      probeResult = sendReceive->Join();
    }
    const bool waiting = queue_.Count() - formatted_ > 0;
    if (waiting != waitingLamp) {
      SetLamp(kLampWaitingData, waiting);
      waitingLamp = waiting;
    }
    result = FormatNextEntry();
    if (result != 0) break;
    // The pass's pause; a stop cuts it short.
    poll(&quitWait, 1, kRowPaceMs);
  }
  SetLamp(kLampWaitingData, false);
  sendReceive->PostQuit();
  sendReceive->Join();
  if (result == kResultStopped) {
    // A stop, also one while a name was pending, keeps what was answered:
    // the rows still queued go out with their address and no name.
    while (formatted_ < queue_.Count() && FormatNextEntry(false) == 0) {
    }
  }
  return result;
}

void PingThread::AddRunNote(const std::string& text) {
  runNote_ += (runNote_.empty() ? "" : "  ") + text;
  Owner()->PostToolStatus(ThreadId(), runNote_);
}

void PingThread::AddLinkColumns(PingRow& row, const IpAddress& host) {
  const std::optional<HardwareAddress> hardware = links_.HardwareAddressOf(host);
  if (!hardware) return;
  row.hardwareAddress = hardware->ToString();
  row.maker = MakerText(*hardware);
}

int32_t PingThread::FormatNextEntry(bool withNames) {
  if (formatted_ >= queue_.Count()) return 0;
  TimedReply entry = queue_.At(formatted_);
  const ProbeSlot& slot = ledger_->Slot(entry.reply.sequence);
  if (hostSearch_ && !ipv6Range_.group && entry.reply.type == kTimeoutEntry) {
    // A host that ignores the echo still answered the kernel's ARP or
    // neighbour solicitation that went before it.
    const int32_t since = TicksBetween(slot.sendTick, TickCount()) + kNeighbourClockSlackMs;
    if (links_.AnsweredWithin(slot.destination, static_cast<uint32_t>(std::max(since, 0)))) {
      entry.reply.type = kLinkAnswerEntry;
      entry.reply.responder = slot.destination;
    }
  }
  std::optional<PingRow> row = FormatPingRow(entry, slot, run_.display);
  if (row && hostSearch_ && !row->address.empty()) AddLinkColumns(*row, entry.reply.responder);
  if (row && !hostSearch_ && row->state == kRowOk && !linkNoted_) {
    linkNoted_ = true;
    PingRow target;
    AddLinkColumns(target, connectionTarget_);
    if (!target.hardwareAddress.empty()) {
      AddRunNote("MACアドレス " + target.hardwareAddress +
                 (target.maker.empty() ? "" : " ( " + target.maker + " )"));
    }
  }
  if (row && ipv6Range_.group && row->state == kRowOk) {
    // Each member once, numbered in the order they first answered.
    if (groupMembers_.insert(entry.reply.responder).second) {
      row->number = PingNumberText(static_cast<int32_t>(groupMembers_.size()));
      ProbeTotal.store(static_cast<int32_t>(groupMembers_.size()));
    } else {
      row.reset();
    }
  }
  if (row) {
    std::string name;
    if (withNames && row->wantsName && !LookupHostName(entry.reply.responder, &name)) {
      // The entry is formatted again, nameless, after a stop: the member is new then too.
      if (ipv6Range_.group) groupMembers_.erase(entry.reply.responder);
      return LastSocketError();
    }
    const std::optional<IpAddress> probed =
        hostSearch_ ? std::optional<IpAddress>(ledger_->Slot(entry.reply.sequence).destination) : std::nullopt;
    if (!PostResultRow(row->state,
                       {row->number, row->address, name, row->time, row->ttl, row->status,
                        row->hardwareAddress, row->maker},
                       row->rttMicroseconds, probed)) {
      return kResultOutOfMemory;
    }
  }
  ++formatted_;
  return 0;
}

int32_t PingThread::SendReceive() {
  if (const int32_t code = layer_->Open(ProbeUse::kEcho, BindAddressFor(interface_, Destination(0)))) {
    if (code == kWsaAccessDenied && SweepableWithoutEcho()) {
      if (!maskNote_.empty()) AddRunNote(maskNote_);
      return SweepLink();
    }
    return code;
  }
  if (!maskNote_.empty()) AddRunNote(maskNote_);
  SetLamp(kLampSend, true);
  SetLamp(kLampReceive, true);
  const int32_t code = ledger_->Total() > 0 ? SendReceiveLoop() : 0;
  SetLamp(kLampSend, false);
  SetLamp(kLampReceive, false);
  layer_->Close();
  return code;
}

// Each pass: send when due, take at most one answer, retire at most the
// oldest probe. A pass that changed nothing sleeps in poll() until a datagram
// arrives, the next send or timeout is due, or a quit is posted.
int32_t PingThread::SendReceiveLoop() {
  ProbeLedger& ledger = *ledger_;
  const int wakeFd = CurrentThreadQueue().WakeFd();
  for (;;) {
    if (QuitRequested()) return kResultStopped;
    bool progressed = false;

    if (ledger.SendDue(TickCount())) {
      const int32_t probe = ledger.Sent();
      const IpAddress destination = Destination(probe);
      if (!layer_->SendEcho(destination, run_.ttl, static_cast<uint16_t>(probe),
                            run_.payloadLength)) {
        return LastSocketError();
      }
      ledger.RecordSend(destination, TickCount());
      if (ledger.AllSent()) SetLamp(kLampSend, false);
      progressed = true;
    }

    const uint32_t receiveTick = TickCount();
    ProbeReply reply;
    if (!layer_->Receive(ClassifyMode::kEcho, reply)) return LastSocketError();
    const ProbeLedger::Outcome accepted = ledger.Accept(receiveTick, reply);
    if (accepted == ProbeLedger::Outcome::kOutOfMemory) return kResultOutOfMemory;
    if (accepted != ProbeLedger::Outcome::kNothing) progressed = true;

    const ProbeLedger::Outcome retired = ledger.RetireOldest(TickCount());
    if (retired == ProbeLedger::Outcome::kOutOfMemory) return kResultOutOfMemory;
    if (retired == ProbeLedger::Outcome::kRetired) {
      progressed = true;
      if (ledger.AllRetired()) SetLamp(kLampReceive, false);
    }
    if (ledger.AllRetired()) return 0;
    if (progressed) continue;

    layer_->WaitForAnswer(ledger.MillisecondsToNextEvent(TickCount()), wakeFd);
  }
}

}  // namespace vireo
