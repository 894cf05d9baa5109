#pragma once

#include <cstdint>
#include <functional>

#include "net/probe_reply.h"
#include "tools/hop_record.h"
#include "tools/trace_rules.h"
#include "net/probe_layer.h"
#include "workers/lamp_id.h"

// The probe loop of a route trace: all sending and receiving of a run, on the
// probe thread. Each hop gets attempt 0 and, if that times out, attempt 1 in
// the other protocol; the deciding probe becomes one HopRecord. Where no echo
// may be sent at all, both attempts go by UDP.
namespace vireo {

struct TraceProbeSettings {
  IpAddress target;               // either family
  IpAddress interfaceAddress;     // local address to bind; unspecified = any
  int32_t startHop = 1;           // first TTL probed
  int32_t maxHop = 64;            // last TTL that may be probed
  int32_t timeoutMs = 5000;       // one probe's wait
  int32_t protocolChoice = 0;     // 0 ICMP first, 1 UDP first
};

inline constexpr uint32_t kEchoPayloadLength = 0;
inline constexpr uint32_t kUdpProbeLength = 8;
inline constexpr int kPauseBetweenHopsMs = 100;

class TraceProbe {
 public:
  using LampSwitch = std::function<void(int lamp, bool on)>;

  TraceProbe(const TraceProbeSettings& settings, ProbeLayer& sockets, HopRecordLog& records,
             LampSwitch setLamp);

  // The whole loop; watches the calling thread's queue for the quit message.
  // 0 when the trace ended, 1 when stopped, else the error code.
  int32_t Run();

 private:
  enum class Outcome { kArrived, kRouter, kEndByError, kTimeout, kError, kStopped };

  struct AttemptResult {
    Outcome outcome = Outcome::kTimeout;
    int32_t code = 0;      // kError, kStopped: the run's exit code
    ProbeReply reply;      // the deciding answer
    uint32_t sendTick = 0;
    uint32_t receiveTick = 0;  // when the answer was taken or the timeout seen
  };

  AttemptResult ProbeHop(int32_t hop, int32_t* protocol);
  AttemptResult RunAttempt(int32_t hop, bool icmp);
  // False when a quit came during the pause.
  bool PauseBetweenHops();

  const TraceProbeSettings settings_;
  ProbeLayer& sockets_;
  HopRecordLog& records_;
  LampSwitch setLamp_;
  uint16_t localPort_ = 0;
  uint32_t probeIndex_ = 0;  // j: counts every attempt of the run
};

}  // namespace vireo
