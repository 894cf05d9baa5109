#include "net/socket_receive.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
// After <time.h>: it names struct timespec without including it.
#include <linux/errqueue.h>

#include <cerrno>
#include <cstring>

#include "net/socket_error.h"
#include "net/socket_options.h"

namespace vireo {

bool EnableReceiveTimestamps(int handle) {
  return SetIntOption(handle, SOL_SOCKET, SO_TIMESTAMPNS, 1);
}

ReceiveOutcome ReceiveDatagram(int handle, uint8_t* buffer, std::size_t size, bool errorQueue,
                               ReceivedDatagram& out) {
  out = ReceivedDatagram{};
  sockaddr_in from{};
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
  out.peer = from.sin_addr.s_addr;
  out.peerPort = ntohs(from.sin_port);
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
      timespec stamp{};
      std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
      out.arrivalNs = static_cast<int64_t>(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
    } else if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) {
      int ttl = 0;
      std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
      out.ttl = ttl;
    } else if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR) {
      sock_extended_err error{};
      std::memcpy(&error, CMSG_DATA(c), sizeof error);
      if (error.ee_origin != SO_EE_ORIGIN_ICMP) continue;
      out.icmpError = true;
      out.errorType = error.ee_type;
      out.errorCode = error.ee_code;
      // SO_EE_OFFENDER: the address right behind the structure.
      sockaddr_in offender{};
      const auto* after = CMSG_DATA(c) + sizeof error;
      if (c->cmsg_len >= CMSG_LEN(sizeof error + sizeof offender)) {
        std::memcpy(&offender, after, sizeof offender);
        out.offender = offender.sin_addr.s_addr;
      }
    }
  }
  return ReceiveOutcome::kTaken;
}

}  // namespace vireo
