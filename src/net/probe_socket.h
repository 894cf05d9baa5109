#pragma once

#include <cstdint>
#include <vector>

#include "net/datagram_classifier.h"
#include "net/probe_reply.h"
#include "net/round_trip.h"

namespace vireo {

// A raw ICMP socket that sends echo and address mask requests and fetches
// the datagrams that answer them. Receive calls never wait: engines wait on
// Handle() with poll() and drain afterwards. Used by one thread only.
// Every operation returns false on failure and leaves the Winsock-numbered
// code as the thread's LastSocketError().
class ProbeSocket {
 public:
  // The identifier comes from the tick clock at this moment.
  ProbeSocket();
  ~ProbeSocket();
  ProbeSocket(const ProbeSocket&) = delete;
  ProbeSocket& operator=(const ProbeSocket&) = delete;

  // Raw socket, then the 1 s time-outs, a 20480-byte send buffer, a receive
  // queue that holds a burst, kernel receive times, and a kernel filter
  // that keeps only answers to this socket's identifier. A handle whose
  // options failed stays open until Close.
  bool Open();
  // Also keep the errors that quote a UDP datagram sent from this local
  // port (host order; 0 keeps none).
  bool FilterUdpErrors(uint16_t sourcePort);
  // Local address in network order (0: any interface), port in host order.
  bool Bind(uint32_t localAddress, uint16_t port);
  // Echo request of 8 + payloadLength zero-padded bytes with this TTL.
  // `sent`, when given, gets the time taken right before the send call.
  bool SendEcho(uint32_t destination, int ttl, uint32_t sequence,
                uint32_t payloadLength, SendStamp* sent = nullptr);
  // Address mask request, TTL 255, broadcast allowed unless `broadcast` is
  // false (the kernel then refuses a broadcast target).
  bool SendMaskRequest(uint32_t destination, uint16_t sequence, SendStamp* sent = nullptr,
                       bool broadcast = true);
  // Drain queued datagrams up to the first that answers this socket in the
  // call's mode; reply.type is kNothingPending when none does. The reply
  // carries the kernel's receive time.
  bool ReceiveEchoReply(ProbeReply& reply);
  bool ReceiveMaskReply(ProbeReply& reply);
  bool ReceiveUdpError(ProbeReply& reply);
  // Closes if open, keeping the caller's last socket error.
  void Close();

  int Handle() const { return handle_; }
  uint16_t Identifier() const { return identifier_; }

 private:
  bool Receive(ClassifyMode mode, ProbeReply& reply);
  bool SetTtl(int ttl);
  bool SendTo(uint32_t destination, const std::vector<uint8_t>& message, SendStamp* sent);

  int handle_ = -1;
  const uint16_t identifier_;
  std::vector<uint8_t> receiveBuffer_;
};

}  // namespace vireo
