#include "tools/trace_probe.h"

#include "net/result_code.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "workers/address_family.h"
#include "workers/thread_queue.h"

namespace vireo {

TraceProbe::TraceProbe(const TraceProbeSettings& settings, ProbeLayer& sockets,
                       HopRecordLog& records, LampSwitch setLamp)
    : settings_(settings), sockets_(sockets), records_(records), setLamp_(std::move(setLamp)) {}

int32_t TraceProbe::Run() {
  const int32_t openCode = sockets_.Open(
      ProbeUse::kEchoAndUdp, BindAddressFor(settings_.interfaceAddress, settings_.target));
  if (openCode != 0) return openCode;
  localPort_ = sockets_.UdpLocalPort();

  int32_t exitCode = 0;
  for (int32_t hop = settings_.startHop;; ++hop) {
    setLamp_(kLampSend, true);
    setLamp_(kLampReceive, true);
    int32_t protocol = 0;
    const AttemptResult result = ProbeHop(hop, &protocol);
    bool recorded = true;
    switch (result.outcome) {
      case Outcome::kTimeout:
        recorded = records_.Append(HopRecord{kHopTimedOut, 0, 0, hop, result.sendTick,
                                             result.receiveTick, 0, -1});
        break;
      case Outcome::kArrived:
      case Outcome::kRouter:
      case Outcome::kEndByError:
        recorded = records_.Append(HopRecord{
            result.outcome == Outcome::kArrived ? 0 : result.reply.type, result.reply.code,
            result.reply.responder, hop, result.sendTick, result.receiveTick, protocol,
            result.reply.rttUs});
        break;
      case Outcome::kError:
      case Outcome::kStopped:
        exitCode = result.code;
        break;
    }
    setLamp_(kLampSend, false);
    setLamp_(kLampReceive, false);
    if (!recorded) {
      exitCode = kResultOutOfMemory;  // cannot happen: the log holds every hop a run can probe
      break;
    }
    const bool goOn = result.outcome == Outcome::kRouter || result.outcome == Outcome::kTimeout;
    if (!goOn || hop >= settings_.maxHop) break;
    if (!PauseBetweenHops()) {
      exitCode = kResultStopped;
      break;
    }
  }
  sockets_.Close();
  return exitCode;
}

TraceProbe::AttemptResult TraceProbe::ProbeHop(int32_t hop, int32_t* protocol) {
  AttemptResult result;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool icmp = IsIcmpAttempt(settings_.protocolChoice, attempt) && sockets_.CanSendEcho();
    result = RunAttempt(hop, icmp);
    ++probeIndex_;
    *protocol = icmp ? kProtocolIcmp : kProtocolUdp;
    if (result.outcome != Outcome::kTimeout) break;
  }
  return result;
}

TraceProbe::AttemptResult TraceProbe::RunAttempt(int32_t hop, bool icmp) {
  const uint32_t j = probeIndex_;
  AttemptResult result;
  const bool sent =
      icmp ? sockets_.SendEcho(settings_.target, hop, static_cast<uint16_t>(j), kEchoPayloadLength)
           : sockets_.SendUdpProbe(settings_.target, UdpProbePort(j), hop, kUdpProbeLength);
  if (!sent) {
    result.outcome = Outcome::kError;
    result.code = LastFailureCode();
    return result;
  }
  result.sendTick = TickCount();
  ThreadQueue& queue = CurrentThreadQueue();
  for (;;) {
    if (queue.TakeQuit()) {
      result.outcome = Outcome::kStopped;
      result.code = kResultStopped;
      return result;
    }
    const uint32_t now = TickCount();
    ProbeReply reply;
    const bool received =
        sockets_.Receive(icmp ? ClassifyMode::kEcho : ClassifyMode::kUdpError, reply);
    if (!received) {
      result.outcome = Outcome::kError;
      result.code = LastFailureCode();
      return result;
    }
    if (reply.type != kNothingPending) {
      const AnswerVerdict verdict = icmp ? JudgeEchoAnswer(reply, j, settings_.target)
                                         : JudgeUdpAnswer(reply, localPort_, j, settings_.target);
      if (verdict == AnswerVerdict::kIgnore) continue;  // more may be queued behind it
      result.outcome = verdict == AnswerVerdict::kArrived  ? Outcome::kArrived
                       : verdict == AnswerVerdict::kRouter ? Outcome::kRouter
                                                           : Outcome::kEndByError;
      result.reply = reply;
      result.receiveTick = now;
      return result;
    }
    const int32_t elapsed = TicksBetween(result.sendTick, now);
    if (elapsed >= settings_.timeoutMs) {
      result.outcome = Outcome::kTimeout;
      result.receiveTick = now;
      return result;
    }
    sockets_.WaitForAnswer(settings_.timeoutMs - elapsed, queue.WakeFd());
  }
}

bool TraceProbe::PauseBetweenHops() {
  ThreadQueue& queue = CurrentThreadQueue();
  const uint32_t start = TickCount();
  for (;;) {
    if (queue.TakeQuit()) return false;
    const int32_t elapsed = TicksBetween(start, TickCount());
    if (elapsed >= kPauseBetweenHopsMs) return true;
    sockets_.Sleep(kPauseBetweenHopsMs - elapsed, queue.WakeFd());
  }
}

}  // namespace vireo
