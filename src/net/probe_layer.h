#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "net/datagram_classifier.h"
#include "net/ip_address.h"
#include "net/probe_reply.h"

// The one way every engine reaches the network to probe: send an echo, an
// address mask request or a UDP datagram with a given TTL, and take the
// classified answers with their round-trip times. Beneath it, one of three
// ways chosen when it opens: raw sockets when the process may open them,
// else vireo-probe when it is installed with CAP_NET_RAW (the program
// itself never holds a right), else what Linux allows anyone (ICMP datagram
// sockets where net.ipv4.ping_group_range admits the user, UDP with
// IP_RECVERR always).
// The same ways serve IPv6 (ICMPv6 raw or datagram sockets, UDP with
// IPV6_RECVERR); the local address given to Open decides the family.
// Sends and receives never wait; WaitForAnswer and Sleep do, and a
// readable wake descriptor (a quit) cuts them short. Used by one thread;
// failures return false and leave the Winsock code as LastSocketError().
namespace vireo {

enum class ProbeWay {
  kRaw,       // raw ICMP socket (root or CAP_NET_RAW), plus UDP when asked
  kHelper,    // vireo-probe's raw ICMP socket, plus UDP with IP_RECVERR when asked
  kDatagram,  // ICMP datagram socket, plus UDP with IP_RECVERR when asked
  kUdpOnly,   // UDP with IP_RECVERR alone: no echo can be sent
};

// What an engine needs the layer for.
enum class ProbeUse {
  kEcho,        // echo requests; refused when no ICMP socket may be opened
  kMask,        // address mask requests: raw sockets (or the helper's) only
  kEchoAndUdp,  // echo where allowed, and UDP probes (the route trace)
  kUdp,         // UDP probes and their errors (the UDP service search)
};

class ProbeLayer {
 public:
  virtual ~ProbeLayer() = default;

  // Opens what `use` needs, bound to (localAddress, any port), for targets
  // of the local address's family (0.0.0.0 or ::, any interface): 0, or the
  // error code with everything closed again. A refusal of every way that
  // would serve is 10013; the mask request in IPv6 is 10047.
  virtual int32_t Open(ProbeUse use, const IpAddress& localAddress) = 0;
  virtual ProbeWay Way() const = 0;
  bool CanSendEcho() const { return Way() != ProbeWay::kUdpOnly; }
  // Local port of the UDP socket, host order.
  virtual uint16_t UdpLocalPort() const = 0;

  // ttl is the hop limit for IPv6. A target of the other family than the
  // layer was opened for fails with 10047.
  virtual bool SendEcho(const IpAddress& target, int ttl, uint16_t sequence,
                        uint32_t payloadLength) = 0;
  virtual bool SendMaskRequest(uint32_t target, uint16_t sequence) = 0;
  virtual bool SendUdpProbe(const IpAddress& target, uint16_t port, int ttl, uint32_t length) = 0;
  // The first queued answer of this mode; answers of the other modes met on
  // the way are dropped. reply.type is kNothingPending when none is queued.
  // reply.rttUs is the answered probe's round trip in microseconds.
  virtual bool Receive(ClassifyMode mode, ProbeReply& reply) = 0;

  // Blocks until an answer may be queued, wakeFd is readable or timeoutMs
  // has passed (negative: no limit), whichever comes first.
  virtual void WaitForAnswer(int timeoutMs, int wakeFd) = 0;
  // Blocks until wakeFd is readable or timeoutMs has passed.
  virtual void Sleep(int timeoutMs, int wakeFd) = 0;
  virtual void Close() = 0;
};

// A layer on the kernel's sockets, or whatever the test factory makes.
std::unique_ptr<ProbeLayer> MakeProbeLayer();

// Tests replace what MakeProbeLayer makes (an empty function restores the
// kernel's layer).
using ProbeLayerFactory = std::function<std::unique_ptr<ProbeLayer>()>;
void SetProbeLayerFactoryForTesting(ProbeLayerFactory factory);

}  // namespace vireo
