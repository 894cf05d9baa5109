#include "net/probe_socket.h"

#include <linux/filter.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "net/icmp_packet.h"
#include "net/socket_error.h"
#include "net/socket_options.h"
#include "net/socket_receive.h"
#include "net/tick_clock.h"

namespace vireo {
namespace {

// Any nonzero value allows broadcast.
constexpr int kBroadcastOn = 255;

// Classic BPF over the datagram as the raw socket sees it (IPv4 header
// first): echo and mask replies carrying our identifier, and errors that
// quote our echo request or a UDP datagram from our UDP port (none while the
// port is 0). Everything else is dropped before it takes queue space.
std::vector<sock_filter> OwnAnswerFilter(uint16_t identifier, uint16_t udpSourcePort) {
  constexpr uint8_t kAccept = 23;
  constexpr uint8_t kDrop = 24;
  // Jumps count from the next instruction; the labels are absolute.
  auto to = [](uint8_t from, uint8_t label) { return static_cast<uint8_t>(label - from - 1); };
  // No protocol number is above 255, so port 0 lets no UDP quote through.
  const uint32_t udpProtocol = udpSourcePort != 0 ? 17 : 0x100;
  return {
      /* 0 */ BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),  // X = IPv4 header length
      /* 1 */ BPF_STMT(BPF_LD | BPF_B | BPF_IND, 0),   // ICMP type
      /* 2 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kIcmpEchoReply, to(2, 7), 0),
      /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kIcmpMaskReply, to(3, 7), 0),
      /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kIcmpDestinationUnreachable, to(4, 9), 0),
      /* 5 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kIcmpTimeExceeded, to(5, 9), 0),
      /* 6 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kIcmpParameterProblem, to(6, 9), to(6, kDrop)),
      /* 7 */ BPF_STMT(BPF_LD | BPF_H | BPF_IND, 4),  // the reply's identifier
      /* 8 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, identifier, to(8, kAccept), to(8, kDrop)),
      /* 9 */ BPF_STMT(BPF_LD | BPF_B | BPF_IND, 8 + 9),  // the quoted datagram's protocol
      /* 10 */ BPF_STMT(BPF_ST, 0),
      /* 11 */ BPF_STMT(BPF_LD | BPF_B | BPF_IND, 8),  // its header length, then X past it
      /* 12 */ BPF_STMT(BPF_ALU | BPF_AND | BPF_K, 0x0F),
      /* 13 */ BPF_STMT(BPF_ALU | BPF_LSH | BPF_K, 2),
      /* 14 */ BPF_STMT(BPF_ALU | BPF_ADD | BPF_X, 0),
      /* 15 */ BPF_STMT(BPF_MISC | BPF_TAX, 0),
      /* 16 */ BPF_STMT(BPF_LD | BPF_MEM, 0),
      /* 17 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 0, to(17, 20)),
      /* 18 */ BPF_STMT(BPF_LD | BPF_H | BPF_IND, 8 + 4),  // the quoted echo's identifier
      /* 19 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, identifier, to(19, kAccept), to(19, kDrop)),
      /* 20 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, udpProtocol, 0, to(20, kDrop)),
      /* 21 */ BPF_STMT(BPF_LD | BPF_H | BPF_IND, 8),  // the quoted UDP source port
      /* 22 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, udpSourcePort, to(22, kAccept), to(22, kDrop)),
      /* 23 */ BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFF),
      /* 24 */ BPF_STMT(BPF_RET | BPF_K, 0),
  };
}

}  // namespace

ProbeSocket::ProbeSocket()
    : identifier_(static_cast<uint16_t>((TickCount() & 0xFFFF) / 50)),
      receiveBuffer_(kReceiveBufferSize) {}

ProbeSocket::~ProbeSocket() { Close(); }

bool ProbeSocket::Open() {
  Close();  // a second Open must not leak the first handle
  if (!OpenIpv4Socket(handle_, SOCK_RAW, IPPROTO_ICMP) ||
      !SetTimeoutOption(handle_, SO_RCVTIMEO, 1000) ||
      !SetTimeoutOption(handle_, SO_SNDTIMEO, 1000) || !SetRawProbeBuffers(handle_)) {
    return false;
  }
  // Every raw ICMP socket sees every ICMP datagram of the host; let the
  // kernel keep back what can never be ours, so a flood of other traffic
  // cannot crowd our answers out of the queue.
  icmp_filter types{};
  types.data = ~((1u << kIcmpEchoReply) | (1u << kIcmpDestinationUnreachable) |
                 (1u << kIcmpTimeExceeded) | (1u << kIcmpParameterProblem) |
                 (1u << kIcmpMaskReply));
  if (setsockopt(handle_, SOL_RAW, ICMP_FILTER, &types, sizeof types) < 0) {
    return FailWithErrno();
  }
  return EnableReceiveTimestamps(handle_) && FilterUdpErrors(0);
}

bool ProbeSocket::FilterUdpErrors(uint16_t sourcePort) {
  const std::vector<sock_filter> program = OwnAnswerFilter(identifier_, sourcePort);
  sock_fprog attached{static_cast<unsigned short>(program.size()),
                      const_cast<sock_filter*>(program.data())};
  if (setsockopt(handle_, SOL_SOCKET, SO_ATTACH_FILTER, &attached, sizeof attached) < 0) {
    return FailWithErrno();
  }
  return true;
}

bool ProbeSocket::Bind(uint32_t localAddress, uint16_t port) {
  return BindIpv4(handle_, localAddress, port);
}

bool ProbeSocket::SetTtl(int ttl) {
  return SetIntOption(handle_, IPPROTO_IP, IP_TTL, ttl);
}

bool ProbeSocket::SendTo(uint32_t destination,
                         const std::vector<uint8_t>& message, SendStamp* sent) {
  return SendToIpv4(handle_, message.data(), message.size(), destination, 0, sent);
}

bool ProbeSocket::SendEcho(uint32_t destination, int ttl, uint32_t sequence,
                           uint32_t payloadLength, SendStamp* sent) {
  if (!SetTtl(ttl)) return false;
  // The send buffer holds no more; refuse rather than send something else.
  if (payloadLength > kMaxEchoPayload) {
    SetLastSocketError(WinsockCodeFromErrno(EMSGSIZE));
    return false;
  }
  return SendTo(destination,
                BuildEchoRequest(identifier_, static_cast<uint16_t>(sequence),
                                 payloadLength),
                sent);
}

bool ProbeSocket::SendMaskRequest(uint32_t destination, uint16_t sequence, SendStamp* sent,
                                  bool broadcast) {
  if (!SetTtl(kMaxTtl) ||
      !SetIntOption(handle_, SOL_SOCKET, SO_BROADCAST, broadcast ? kBroadcastOn : 0)) {
    return false;
  }
  return SendTo(destination, BuildMaskRequest(identifier_, sequence), sent);
}

bool ProbeSocket::ReceiveEchoReply(ProbeReply& reply) {
  return Receive(ClassifyMode::kEcho, reply);
}

bool ProbeSocket::ReceiveMaskReply(ProbeReply& reply) {
  return Receive(ClassifyMode::kMask, reply);
}

bool ProbeSocket::ReceiveUdpError(ProbeReply& reply) {
  return Receive(ClassifyMode::kUdpError, reply);
}

bool ProbeSocket::Receive(ClassifyMode mode, ProbeReply& reply) {
  return ReceiveClassified(
      handle_, receiveBuffer_,
      [&](const uint8_t* bytes, const ReceivedDatagram& datagram) {
        return ClassifyDatagram(bytes, datagram.length, datagram.peer.ipv4(), identifier_, mode);
      },
      reply);
}

void ProbeSocket::Close() { CloseKeepingLastError(handle_); }

}  // namespace vireo
