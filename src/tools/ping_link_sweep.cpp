// The host search where no ICMP socket may be opened: the hosts of a
// directly connected network found through the kernel's address resolution,
// which any user may set off and read.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <map>
#include <vector>

#include "net/local_interfaces.h"
#include "net/result_code.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "tools/ping_thread.h"
#include "workers/address_family.h"
#include "workers/lamp_id.h"

namespace vireo {
namespace {

// A datagram to the discard service asks nothing of the host; the kernel
// resolves its hardware address to send it.
constexpr uint16_t kDiscardPort = 9;

// The longest the kernel takes to decide on a neighbour with Linux's
// defaults: a stale entry's 5 s delay, then 3 probes 1 s apart.
constexpr int32_t kVerifyLimitMs = 9000;

// Send errors that only say the host did not resolve (an earlier datagram
// to it failed) or refused: it is absent, or answers in the table.
bool HostSideError(int error) {
  return error == EHOSTUNREACH || error == EHOSTDOWN || error == ENETUNREACH ||
         error == ECONNREFUSED || error == EAGAIN || error == ENOBUFS;
}

class DatagramSocket {
 public:
  ~DatagramSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Open(const IpAddress& local) {
    fd_ = ::socket(local.SocketFamily(), SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return Fail();
    const SocketAddress bound = local.ToSockaddr(0);
    if (::bind(fd_, bound.get(), bound.length) < 0) return Fail();
    return true;
  }
  bool Send(const IpAddress& host) {
    const SocketAddress to = host.ToSockaddr(kDiscardPort);
    if (::sendto(fd_, "", 0, MSG_DONTWAIT, to.get(), to.length) >= 0) return true;
    return HostSideError(errno) || Fail();
  }

 private:
  bool Fail() {
    SetLastSocketError(WinsockCodeFromErrno(errno));
    return false;
  }
  int fd_ = -1;
};

}  // namespace

bool PingThread::SweepableWithoutEcho() {
  if (!hostSearch_ || ipv6Range_.group || run_.probeTotal <= 0) return false;
  LinkHosts links;
  for (int32_t probe = 0; probe < run_.probeTotal; ++probe) {
    if (!links.OnLink(Destination(probe))) return false;
  }
  return true;
}

// As the echo sweep: one address every interval, retired in order. An
// address is answered once the kernel announces its neighbour entry
// reachable (or finds it so right after the send). One the kernel is still
// resolving, or checking again after a stale entry's delay, is waited for
// past the timeout until the kernel decides, within kVerifyLimitMs.
int32_t PingThread::SweepLink() {
  DatagramSocket socket;
  NeighbourWatch watch;
  if (!socket.Open(BindAddressFor(interface_, Destination(0))) || !watch.Open()) {
    return LastSocketError();
  }
  AddRunNote("ICMP を使えないため、リンク上のホストをアドレス解決で検索 ( エコーなし )");
  ProbeLedger& ledger = *ledger_;
  LinkHosts links;
  std::map<IpAddress, int32_t> probeOf;
  std::vector<bool> answered(static_cast<std::size_t>(ledger.Total()), false);
  const auto answer = [&](int32_t probe, uint32_t tick) {
    if (probe < ledger.Oldest() || probe >= ledger.Sent() || answered[probe]) return true;
    ProbeReply reply;
    reply.type = kLinkAnswerEntry;
    reply.responder = ledger.Slot(probe).destination;
    reply.sequence = static_cast<uint16_t>(probe);
    // Accepted as arriving within the probe's time, however long the kernel took.
    const uint32_t within = std::min<uint32_t>(
        static_cast<uint32_t>(TicksBetween(ledger.Slot(probe).sendTick, tick)),
        static_cast<uint32_t>(std::max(run_.timeoutMs - 1, 0)));
    const ProbeLedger::Outcome outcome = ledger.Accept(ledger.Slot(probe).sendTick + within, reply);
    answered[probe] = outcome == ProbeLedger::Outcome::kQueued;
    return outcome != ProbeLedger::Outcome::kOutOfMemory;
  };

  SetLamp(kLampSend, true);
  SetLamp(kLampReceive, true);
  const int wakeFd = CurrentThreadQueue().WakeFd();
  int32_t code = 0;
  std::vector<NeighbourEntry> changes;
  while (!ledger.AllRetired()) {
    if (QuitRequested()) {
      code = kResultStopped;
      break;
    }
    bool fine = true;
    if (ledger.SendDue(TickCount())) {
      const int32_t probe = ledger.Sent();
      const IpAddress destination = Destination(probe);
      // This machine's own address resolves nothing: it is there.
      const bool own = InterfaceHolding(destination).has_value();
      if (!own && !socket.Send(destination)) {
        code = LastSocketError();
        break;
      }
      ledger.RecordSend(destination, TickCount());
      probeOf[destination] = probe;
      // A neighbour confirmed a moment ago is sent to at once, and no change
      // of its entry will be announced.
      if (own || links.AnsweredWithin(destination, 0)) fine = answer(probe, TickCount());
      if (ledger.AllSent()) SetLamp(kLampSend, false);
    }

    changes.clear();
    if (!watch.TakeChanges(changes)) {
      code = LastSocketError();
      break;
    }
    for (const NeighbourEntry& change : changes) {
      const auto found = probeOf.find(change.address);
      if (fine && found != probeOf.end() && change.AnsweredWithin(0)) fine = answer(found->second, TickCount());
    }

    // Retire what is due; the oldest may be held while the kernel decides.
    int32_t holdMs = -1;
    while (fine && !ledger.AllRetired() && ledger.Oldest() < ledger.Sent()) {
      const int32_t oldest = ledger.Oldest();
      const ProbeSlot& slot = ledger.Slot(oldest);
      const uint32_t now = TickCount();
      if (!answered[oldest] && TimedOut(slot.sendTick, now, run_.timeoutMs) &&
          !TimedOut(slot.sendTick, now, kVerifyLimitMs) && links.Verifying(slot.destination)) {
        holdMs = kVerifyLimitMs - TicksBetween(slot.sendTick, now);
        break;
      }
      const ProbeLedger::Outcome retired = ledger.RetireOldest(now);
      if (retired == ProbeLedger::Outcome::kOutOfMemory) fine = false;
      if (retired != ProbeLedger::Outcome::kRetired) break;
    }
    if (!fine) {
      code = kResultOutOfMemory;
      break;
    }
    if (ledger.AllRetired()) break;

    // Until the next send or timeout, or while holding until the next send,
    // an announcement or the limit.
    int32_t wait = ledger.MillisecondsToNextEvent(TickCount());
    if (holdMs >= 0) {
      wait = ledger.AllSent() ? holdMs
                              : std::min(holdMs, std::max(TicksBetween(TickCount(), ledger.NextSendTick()), 0));
    }
    pollfd waits[2] = {{watch.Fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (wait != 0) ::poll(waits, 2, wait);
  }
  SetLamp(kLampSend, false);
  SetLamp(kLampReceive, false);
  return code;
}

}  // namespace vireo
