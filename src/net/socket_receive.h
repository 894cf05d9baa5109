#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "net/ip_address.h"
#include "net/probe_reply.h"

// One datagram (or one queued ICMP error) taken without waiting, with what
// the kernel says about it in control messages.
namespace vireo {

struct ReceivedDatagram {
  std::size_t length = 0;   // bytes placed in the buffer (a longer datagram is cut)
  IpAddress peer;           // msg_name address; for an error: the probe's destination
  uint16_t peerPort = 0;    // msg_name port, host order; for an error: the probe's destination port
  int64_t arrivalNs = 0;    // kernel receive time (CLOCK_REALTIME); 0 when none was given
  int ttl = -1;             // IP_TTL or IPV6_HOPLIMIT control message, -1 when none
  // Error-queue entries only: an ICMP error about one of our datagrams, an
  // ICMPv6 one in ICMPv4 numbering (Icmp6AsIcmp).
  bool icmpError = false;
  uint8_t errorType = 0;
  uint8_t errorCode = 0;
  IpAddress offender;       // the ICMP error's sender
};

// Room for one datagram in a probe socket's receive buffer.
inline constexpr std::size_t kReceiveBufferSize = 10240;

enum class ReceiveOutcome { kTaken, kNothing, kFailed };

// recvmsg(MSG_DONTWAIT), from the error queue when errorQueue is set.
// kFailed leaves the Winsock code as LastSocketError(). Error-queue entries
// that are not ICMP errors (local send errors) come back with icmpError false.
ReceiveOutcome ReceiveDatagram(int handle, uint8_t* buffer, std::size_t size, bool errorQueue,
                               ReceivedDatagram& out);

// Takes datagrams without waiting, dropping those `classify` refuses, until
// one is accepted (it comes back with its arrival time) or none is left
// (reply.type kNothingPending). False when a receive fails.
using DatagramClassifier =
    std::function<std::optional<ProbeReply>(const uint8_t* bytes, const ReceivedDatagram&)>;
bool ReceiveClassified(int handle, std::vector<uint8_t>& buffer, const DatagramClassifier& classify,
                       ProbeReply& reply);

// SO_TIMESTAMPNS on: every datagram then carries its kernel receive time.
bool EnableReceiveTimestamps(int handle);

}  // namespace vireo
