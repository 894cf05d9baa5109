#include "net/icmp6_socket.h"

#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "net/icmp6_classifier.h"
#include "net/icmp_packet.h"
#include "net/socket_error.h"
#include "net/socket_options.h"
#include "net/socket_receive.h"
#include "net/tick_clock.h"

namespace vireo {

Icmp6Socket::Icmp6Socket()
    : identifier_(static_cast<uint16_t>((TickCount() & 0xFFFF) / 50)),
      receiveBuffer_(kReceiveBufferSize) {}

Icmp6Socket::~Icmp6Socket() { Close(); }

bool Icmp6Socket::Open() {
  Close();
  if (!OpenSocket(handle_, AF_INET6, SOCK_RAW, IPPROTO_ICMPV6)) return false;
  // Every raw ICMPv6 socket sees all of the host's ICMPv6, neighbour
  // discovery included; only replies and errors can be ours.
  icmp6_filter types;
  ICMP6_FILTER_SETBLOCKALL(&types);
  for (const int type : {kIcmp6EchoReply, kIcmp6DestinationUnreachable, kIcmp6PacketTooBig,
                         kIcmp6TimeExceeded, kIcmp6ParameterProblem}) {
    ICMP6_FILTER_SETPASS(type, &types);
  }
  if (setsockopt(handle_, IPPROTO_ICMPV6, ICMP6_FILTER, &types, sizeof types) < 0) {
    return FailWithErrno();
  }
  return SetRawProbeBuffers(handle_) &&
         SetTimeoutOption(handle_, SO_RCVTIMEO, 1000) &&
         SetTimeoutOption(handle_, SO_SNDTIMEO, 1000) &&
         SetIntOption(handle_, IPPROTO_IPV6, IPV6_RECVHOPLIMIT, 1) &&
         EnableReceiveTimestamps(handle_);
}

bool Icmp6Socket::Bind(const IpAddress& local) { return BindAddress(handle_, local, 0); }

bool Icmp6Socket::SendEcho(const IpAddress& destination, int hopLimit, uint16_t sequence,
                           uint32_t payloadLength, SendStamp* sent) {
  if (!SetHopLimit(handle_, destination, hopLimit)) return false;
  if (payloadLength > kMaxEchoPayload) {
    SetLastSocketError(WinsockCodeFromErrno(EMSGSIZE));
    return false;
  }
  const std::vector<uint8_t> request = BuildEcho6Request(identifier_, sequence, payloadLength);
  return SendToAddress(handle_, request.data(), request.size(), destination, 0, sent);
}

bool Icmp6Socket::Receive(ClassifyMode mode, ProbeReply& reply) {
  return ReceiveClassified(
      handle_, receiveBuffer_,
      [&](const uint8_t* bytes, const ReceivedDatagram& datagram) {
        return ClassifyIcmp6Message(bytes, datagram.length, datagram.peer, datagram.ttl,
                                    identifier_, mode);
      },
      reply);
}

void Icmp6Socket::Close() { CloseKeepingLastError(handle_); }

}  // namespace vireo
