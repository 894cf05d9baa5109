#pragma once

#include <cstdint>

#include "net/probe_reply.h"
#include "net/probe_socket.h"
#include "net/udp_probe_socket.h"

// The route trace's probe thread sees the network only through this seam:
// its two sockets and the waiting on them. Tests script it where the lab
// cannot (a reply 5001 ms late, an exact sequence of foreign answers).
// Failures return false and leave the code as LastSocketError().
namespace vireo {

class TraceSockets {
 public:
  virtual ~TraceSockets() = default;

  // Opens both sockets and binds them to (interfaceAddress, any port): 0, or
  // the error code with both closed again.
  virtual int32_t Open(uint32_t interfaceAddress) = 0;
  // Local port of the UDP socket, host order.
  virtual uint16_t UdpLocalPort() const = 0;
  virtual bool SendEcho(uint32_t target, int ttl, uint32_t sequence, uint32_t payloadLength) = 0;
  virtual bool SendUdpProbe(uint32_t target, uint16_t port, int ttl, uint32_t length) = 0;
  // Never wait; reply.type is kNothingPending when no answer is queued.
  virtual bool ReceiveEchoReply(ProbeReply& reply) = 0;
  virtual bool ReceiveUdpError(ProbeReply& reply) = 0;
  // Blocks until an answer may be queued, wakeFd is readable or timeoutMs
  // has passed, whichever comes first.
  virtual void WaitForAnswer(int timeoutMs, int wakeFd) = 0;
  // Blocks until wakeFd is readable or timeoutMs has passed.
  virtual void Sleep(int timeoutMs, int wakeFd) = 0;
  virtual void Close() = 0;
};

// The real thing: a raw ICMP ProbeSocket and a UdpProbeSocket. The ICMP
// identifier is fixed when this object is made.
class KernelTraceSockets : public TraceSockets {
 public:
  int32_t Open(uint32_t interfaceAddress) override;
  uint16_t UdpLocalPort() const override { return udp_.LocalPort(); }
  bool SendEcho(uint32_t target, int ttl, uint32_t sequence, uint32_t payloadLength) override;
  bool SendUdpProbe(uint32_t target, uint16_t port, int ttl, uint32_t length) override;
  bool ReceiveEchoReply(ProbeReply& reply) override { return icmp_.ReceiveEchoReply(reply); }
  bool ReceiveUdpError(ProbeReply& reply) override { return icmp_.ReceiveUdpError(reply); }
  void WaitForAnswer(int timeoutMs, int wakeFd) override;
  void Sleep(int timeoutMs, int wakeFd) override;
  void Close() override;

 private:
  void DiscardUdpDatagrams();

  ProbeSocket icmp_;
  UdpProbeSocket udp_;
};

}  // namespace vireo
