#include "helper/probe_helper.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "net/datagram_classifier.h"
#include "net/icmp6_classifier.h"
#include "net/icmp_packet.h"
#include "net/socket_error.h"
#include "net/socket_receive.h"

namespace vireo {
namespace {

using probe_protocol::Refusal;
using probe_protocol::Request;
using probe_protocol::RequestKind;

constexpr uint32_t kEchoKey = 0;
constexpr uint32_t kMaskKey = 0x10000;

// The code a refused request fails with: what the kernel gives the raw way
// for the same ask where there is one.
int32_t RefusalCode(Refusal refusal) {
  switch (refusal) {
    case Refusal::kAccepted: return 0;
    case Refusal::kTarget: return kWsaAccessDenied;  // as sendto() to a broadcast
    case Refusal::kPayload: return WinsockCodeFromErrno(EMSGSIZE);
    case Refusal::kFamily:
    case Refusal::kMaskFamily: return kWsaAddressFamilyNotSupported;
    default: return WinsockCodeFromErrno(EINVAL);
  }
}

}  // namespace

ProbeHelper::ProbeHelper(int controlFd)
    : control_(controlFd), receiveBuffer_(kReceiveBufferSize), tokensAtNs_(MonotonicNowNs()) {}

int ProbeHelper::Serve() {
  std::array<uint8_t, probe_protocol::kRequestSize + 1> request{};
  for (;;) {
    std::array<pollfd, 2> watched{{{control_, POLLIN, 0}, {RawHandle(), POLLIN, 0}}};
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if ((watched[1].revents & POLLIN) != 0 && !ForwardAnswers()) return 0;
    if ((watched[1].revents & POLLERR) != 0) {
      // Read, a pending socket error no longer wakes every poll.
      int error = 0;
      socklen_t length = sizeof error;
      getsockopt(RawHandle(), SOL_SOCKET, SO_ERROR, &error, &length);
    }
    if (watched[0].revents == 0) continue;
    // No room for ancillary data: descriptors sent along are closed unseen.
    iovec data{request.data(), request.size()};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    const ssize_t received = recvmsg(control_, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (received == 0) return 0;  // the program's end closed
    if (received < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return errno == ECONNRESET ? 0 : 1;
    }
    const bool cut = (message.msg_flags & MSG_TRUNC) != 0;
    HandleRequest(request.data(), cut ? request.size() : static_cast<std::size_t>(received));
  }
}

void ProbeHelper::HandleRequest(const uint8_t* bytes, std::size_t size) {
  Request request;
  probe_protocol::Done done;
  done.refusal = probe_protocol::DecodeRequest(bytes, size, request);
  done.requestId = request.requestId;
  if (done.refusal != Refusal::kAccepted) {
    done.code = RefusalCode(done.refusal);
  } else if (request.kind == RequestKind::kOpen) {
    done.code = Open(request);
  } else {
    done.code = SendProbe(request);
  }
  const auto reply = probe_protocol::EncodeDone(done);
  SendToProgram(reply.data(), reply.size());
}

int32_t ProbeHelper::Open(const Request& request) {
  raw_.Close();
  icmp6_.Close();
  sent_.clear();
  open_ = false;
  ipv6_ = request.address.IsIPv6();
  const bool opened = ipv6_ ? icmp6_.Open() && icmp6_.Bind(request.address)
                            : raw_.Open() && raw_.Bind(request.address.ipv4(), 0);
  if (!opened) {
    const int32_t code = LastFailureCode();
    raw_.Close();
    icmp6_.Close();
    return code;
  }
  open_ = true;
  return 0;
}

int32_t ProbeHelper::SendProbe(const Request& request) {
  if (!open_) return WinsockCodeFromErrno(EINVAL);
  if (request.address.IsIPv6() != ipv6_) return kWsaAddressFamilyNotSupported;
  WaitForSendSlot();
  SendStamp stamp;
  bool sent = false;
  uint32_t key = 0;
  if (request.kind == RequestKind::kMask) {
    key = kMaskKey | request.sequence;
    sent = raw_.SendMaskRequest(request.address.ipv4(), request.sequence, &stamp, false);
  } else {
    key = kEchoKey | request.sequence;
    sent = ipv6_ ? icmp6_.SendEcho(request.address, request.ttl, request.sequence,
                                   request.payloadLength, &stamp)
                 : raw_.SendEcho(request.address.ipv4(), request.ttl, request.sequence,
                                 request.payloadLength, &stamp);
  }
  if (!sent) return LastFailureCode();
  sent_[key] = stamp;
  return 0;
}

void ProbeHelper::WaitForSendSlot() {
  const int64_t now = MonotonicNowNs();
  sendTokens_ = std::min<double>(kBurst, sendTokens_ + (now - tokensAtNs_) * 1e-9 * kPerSecond);
  tokensAtNs_ = now;
  if (sendTokens_ < 1) {
    const int64_t waitNs = static_cast<int64_t>((1 - sendTokens_) * 1e9 / kPerSecond) + 1;
    timespec pause{0, static_cast<long>(waitNs)};
    while (nanosleep(&pause, &pause) < 0 && errno == EINTR) {
    }
    sendTokens_ = 1;
    tokensAtNs_ = MonotonicNowNs();
  }
  sendTokens_ -= 1;
}

bool ProbeHelper::ForwardAnswers() {
  if (!open_) return true;
  for (;;) {
    probe_protocol::Answer answer;
    std::optional<SendStamp> stamp;
    // Each datagram in every mode it could answer; it passes only when this
    // helper sent the probe it names.
    auto classify = [&](const uint8_t* bytes,
                        const ReceivedDatagram& datagram) -> std::optional<ProbeReply> {
      for (const ClassifyMode mode : {ClassifyMode::kEcho, ClassifyMode::kMask}) {
        std::optional<ProbeReply> reply =
            ipv6_ ? ClassifyIcmp6Message(bytes, datagram.length, datagram.peer, datagram.ttl,
                                         icmp6_.Identifier(), mode)
                  : ClassifyDatagram(bytes, datagram.length, datagram.peer.ipv4(),
                                     raw_.Identifier(), mode);
        if (!reply) continue;
        const auto found =
            sent_.find((mode == ClassifyMode::kMask ? kMaskKey : kEchoKey) | reply->sequence);
        if (found == sent_.end()) continue;
        answer.mode = mode;
        stamp = found->second;
        return reply;
      }
      return std::nullopt;
    };
    ProbeReply reply;
    if (!ReceiveClassified(RawHandle(), receiveBuffer_, classify, reply)) return true;
    if (reply.type == kNothingPending) return true;
    reply.rttUs = RoundTripUs(*stamp, reply.arrivalNs, MonotonicNowNs());
    answer.reply = reply;
    const auto bytes = probe_protocol::EncodeAnswer(answer);
    if (!SendToProgram(bytes.data(), bytes.size())) return false;
  }
}

bool ProbeHelper::SendToProgram(const uint8_t* bytes, std::size_t size) {
  for (;;) {
    if (send(control_, bytes, size, MSG_NOSIGNAL) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace vireo
