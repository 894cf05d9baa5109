#include "net/socket_receive.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
// After <time.h>: it names struct timespec without including it.
#include <linux/errqueue.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/icmp6_classifier.h"
#include "net/socket_error.h"
#include "net/socket_options.h"

namespace vireo {

bool EnableReceiveTimestamps(int handle) {
  return SetIntOption(handle, SOL_SOCKET, SO_TIMESTAMPNS, 1);
}

bool ReceiveClassified(int handle, std::vector<uint8_t>& buffer, const DatagramClassifier& classify,
                       ProbeReply& reply) {
  reply = ProbeReply{};
  for (;;) {
    ReceivedDatagram datagram;
    switch (ReceiveDatagram(handle, buffer.data(), buffer.size(), false, datagram)) {
      case ReceiveOutcome::kFailed: return false;
      case ReceiveOutcome::kNothing:
        reply.type = kNothingPending;
        return true;
      case ReceiveOutcome::kTaken: break;
    }
    // A datagram longer than the buffer arrives cut and fails the length
    // test, like any other malformed one.
    if (std::optional<ProbeReply> accepted = classify(buffer.data(), datagram)) {
      reply = *accepted;
      reply.arrivalNs = datagram.arrivalNs;
      return true;
    }
  }
}

ReceiveOutcome ReceiveDatagram(int handle, uint8_t* buffer, std::size_t size, bool errorQueue,
                               ReceivedDatagram& out) {
  out = ReceivedDatagram{};
  sockaddr_storage from{};
  iovec data{buffer, size};
  alignas(cmsghdr) uint8_t control[512];
  msghdr message{};
  message.msg_name = &from;
  message.msg_namelen = sizeof from;
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t received =
      recvmsg(handle, &message, MSG_DONTWAIT | (errorQueue ? MSG_ERRQUEUE : 0));
  if (received < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReceiveOutcome::kNothing;
    FailWithErrno();
    return ReceiveOutcome::kFailed;
  }
  out.length = static_cast<std::size_t>(received);
  if (std::optional<IpAddress> peer =
          IpAddress::FromSockaddr(reinterpret_cast<const sockaddr*>(&from), message.msg_namelen)) {
    out.peer = *peer;
  }
  // Both families keep the port at the same place.
  out.peerPort = ntohs(reinterpret_cast<const sockaddr_in*>(&from)->sin_port);
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
      timespec stamp{};
      std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
      out.arrivalNs = static_cast<int64_t>(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
    } else if ((c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) ||
               (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_HOPLIMIT)) {
      int ttl = 0;
      std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
      out.ttl = ttl;
    } else if ((c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR) ||
               (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_RECVERR)) {
      sock_extended_err error{};
      std::memcpy(&error, CMSG_DATA(c), sizeof error);
      if (error.ee_origin == SO_EE_ORIGIN_ICMP) {
        out.errorType = error.ee_type;
        out.errorCode = error.ee_code;
      } else if (error.ee_origin == SO_EE_ORIGIN_ICMP6) {
        const std::optional<IcmpTypeCode> meaning = Icmp6AsIcmp(error.ee_type, error.ee_code);
        if (!meaning) continue;
        out.errorType = meaning->type;
        out.errorCode = meaning->code;
      } else {
        continue;
      }
      out.icmpError = true;
      // SO_EE_OFFENDER: the address right behind the structure, as long as
      // its family needs.
      const auto* after = CMSG_DATA(c) + sizeof error;
      const std::size_t room = c->cmsg_len - CMSG_LEN(sizeof error);
      if (c->cmsg_len > CMSG_LEN(sizeof error)) {
        sockaddr_storage offender{};
        std::memcpy(&offender, after, std::min(room, sizeof offender));
        if (std::optional<IpAddress> address = IpAddress::FromSockaddr(
                reinterpret_cast<const sockaddr*>(&offender), static_cast<socklen_t>(room))) {
          out.offender = *address;
        }
      }
    }
  }
  return ReceiveOutcome::kTaken;
}

}  // namespace vireo
