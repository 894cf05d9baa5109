#include "net/probe_layer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "net/helper_channel.h"
#include "net/icmp6_socket.h"
#include "net/icmp_datagram_socket.h"
#include "net/probe_socket.h"
#include "net/round_trip.h"
#include "net/socket_error.h"
#include "net/socket_options.h"
#include "net/udp_probe_socket.h"

namespace vireo {
namespace {

// Keys of the send book: which probe an answer names.
constexpr uint32_t kEchoKey = 0;
constexpr uint32_t kMaskKey = 0x10000;
constexpr uint32_t kUdpKey = 0x20000;

class KernelProbeLayer : public ProbeLayer {
 public:
  int32_t Open(ProbeUse use, const IpAddress& localAddress) override;
  ProbeWay Way() const override { return way_; }
  uint16_t UdpLocalPort() const override { return udpPort_; }
  bool SendEcho(const IpAddress& target, int ttl, uint16_t sequence,
                uint32_t payloadLength) override;
  bool SendMaskRequest(uint32_t target, uint16_t sequence) override;
  bool SendUdpProbe(const IpAddress& target, uint16_t port, int ttl, uint32_t length) override;
  bool Receive(ClassifyMode mode, ProbeReply& reply) override;
  void WaitForAnswer(int timeoutMs, int wakeFd) override;
  void Sleep(int timeoutMs, int wakeFd) override;
  void Close() override;

 private:
  int32_t OpenIcmp(ProbeUse use, const IpAddress& localAddress);
  bool WrongFamily(const IpAddress& target) const;
  int32_t Fail(int32_t code) {
    Close();
    SetLastSocketError(code);
    return code;
  }
  bool ReceiveFromSockets(ClassifyMode mode, ProbeReply& reply);
  // Drops every queued answer of the socket that does not serve `mode`.
  bool DropOtherAnswers(ClassifyMode mode);
  void Book(uint32_t key, const SendStamp& stamp) { sent_[key] = stamp; }

  ProbeWay way_ = ProbeWay::kRaw;
  bool ipv6_ = false;  // the family chosen at Open
  ProbeSocket raw_;  // its identifier is fixed when the layer is made
  IcmpDatagramSocket datagram_;
  HelperChannel helper_;  // the helper's raw socket in place of raw_ or icmp6_
  Icmp6Socket icmp6_;  // in place of raw_ for IPv6
  UdpProbeSocket udp_;
  uint16_t udpPort_ = 0;
  std::unordered_map<uint32_t, SendStamp> sent_;
};

// Raw first; when that is refused, the helper's raw socket (where it is
// installed with the capability); then the datagram socket (never for the
// mask request, which Linux lets no datagram socket send, and which IPv6
// does not have); when that is refused too, UDP alone for the uses that can
// live without echo. The same order in IPv6, with ICMPv6 sockets.
int32_t KernelProbeLayer::OpenIcmp(ProbeUse use, const IpAddress& localAddress) {
  if (ipv6_ && use == ProbeUse::kMask) return kWsaAddressFamilyNotSupported;
  if (ipv6_ ? icmp6_.Open() : raw_.Open()) {
    way_ = ProbeWay::kRaw;
    return 0;
  }
  const int32_t rawCode = LastFailureCode();
  raw_.Close();
  icmp6_.Close();
  if (rawCode != kWsaAccessDenied) return rawCode;
  // The UDP service search needs no ICMP socket of its own.
  if (use != ProbeUse::kUdp) {
    const int32_t helperCode = helper_.Open(localAddress);
    if (helperCode == 0) {
      way_ = ProbeWay::kHelper;
      return 0;
    }
    // Refused as the raw socket was (no capability), or no helper: the
    // unprivileged ways; anything else (a bind that fails) fails here too.
    if (helperCode != kWsaAccessDenied && helperCode != kHelperUnavailable) return helperCode;
  }
  if (use == ProbeUse::kMask) return rawCode;
  if (use == ProbeUse::kUdp) {
    way_ = ProbeWay::kUdpOnly;
    return 0;
  }
  if (datagram_.Open(ipv6_ ? AF_INET6 : AF_INET)) {
    way_ = ProbeWay::kDatagram;
    return 0;
  }
  const int32_t datagramCode = LastFailureCode();
  datagram_.Close();
  if (datagramCode != kWsaAccessDenied || use == ProbeUse::kEcho) return datagramCode;
  way_ = ProbeWay::kUdpOnly;
  return 0;
}

int32_t KernelProbeLayer::Open(ProbeUse use, const IpAddress& localAddress) {
  Close();
  sent_.clear();
  ipv6_ = localAddress.IsIPv6();
  if (const int32_t code = OpenIcmp(use, localAddress)) return Fail(code);
  const bool udp = use == ProbeUse::kEchoAndUdp || use == ProbeUse::kUdp;
  if (udp) {
    // A raw ICMPv6 socket sees the errors about UDP probes too, but in IPv6
    // the UDP socket's error queue gives them in every way.
    if (!udp_.Open(localAddress.SocketFamily()) ||
        ((way_ != ProbeWay::kRaw || ipv6_) && !udp_.EnableErrorQueue())) {
      return Fail(LastFailureCode());
    }
    // The port probes of a service search come and go by the dozen.
    if (use == ProbeUse::kUdp &&
        (!SetIntOption(udp_.Handle(), SOL_SOCKET, SO_REUSEADDR, 1) ||
         (way_ == ProbeWay::kRaw && raw_.Handle() >= 0 &&
          !SetIntOption(raw_.Handle(), SOL_SOCKET, SO_REUSEADDR, 1)))) {
      return Fail(LastFailureCode());
    }
    if (!udp_.Bind(localAddress, 0)) return Fail(LastFailureCode());
    udpPort_ = udp_.LocalPort();
  }
  switch (way_) {
    case ProbeWay::kRaw:
      if (ipv6_) {
        if (!icmp6_.Bind(localAddress)) return Fail(LastFailureCode());
      } else if (!raw_.Bind(localAddress.ipv4(), 0) || (udp && !raw_.FilterUdpErrors(udpPort_))) {
        return Fail(LastFailureCode());
      }
      break;
    case ProbeWay::kDatagram:
      if (!datagram_.Bind(localAddress)) return Fail(LastFailureCode());
      break;
    case ProbeWay::kHelper:  // bound by the helper
    case ProbeWay::kUdpOnly:
      break;
  }
  return 0;
}

bool KernelProbeLayer::WrongFamily(const IpAddress& target) const {
  if (target.IsIPv6() == ipv6_) return false;
  SetLastSocketError(kWsaAddressFamilyNotSupported);
  return true;
}

bool KernelProbeLayer::SendEcho(const IpAddress& target, int ttl, uint16_t sequence,
                                uint32_t payloadLength) {
  if (WrongFamily(target)) return false;
  SendStamp stamp;
  bool sent = false;
  if (way_ == ProbeWay::kUdpOnly) {
    SetLastSocketError(kWsaAccessDenied);
  } else if (way_ == ProbeWay::kDatagram) {
    sent = datagram_.SendEcho(target, ttl, sequence, payloadLength, &stamp);
  } else if (way_ == ProbeWay::kHelper) {
    // The helper times its own probes.
    return helper_.SendEcho(target, ttl, sequence, payloadLength);
  } else if (ipv6_) {
    sent = icmp6_.SendEcho(target, ttl, sequence, payloadLength, &stamp);
  } else {
    sent = raw_.SendEcho(target.ipv4(), ttl, sequence, payloadLength, &stamp);
  }
  if (sent) Book(kEchoKey | sequence, stamp);
  return sent;
}

bool KernelProbeLayer::SendMaskRequest(uint32_t target, uint16_t sequence) {
  if (ipv6_) {
    SetLastSocketError(kWsaAddressFamilyNotSupported);
    return false;
  }
  if (way_ == ProbeWay::kHelper) return helper_.SendMaskRequest(target, sequence);
  if (way_ != ProbeWay::kRaw) {
    SetLastSocketError(kWsaAccessDenied);
    return false;
  }
  SendStamp stamp;
  if (!raw_.SendMaskRequest(target, sequence, &stamp)) return false;
  Book(kMaskKey | sequence, stamp);
  return true;
}

bool KernelProbeLayer::SendUdpProbe(const IpAddress& target, uint16_t port, int ttl,
                                    uint32_t length) {
  if (WrongFamily(target)) return false;
  SendStamp stamp;
  if (!udp_.SendUdpProbe(target, port, ttl, length, &stamp)) return false;
  Book(kUdpKey | port, stamp);
  return true;
}

bool KernelProbeLayer::DropOtherAnswers(ClassifyMode mode) {
  ProbeReply dropped;
  if (mode != ClassifyMode::kUdpError && udp_.Handle() >= 0) {
    do {
      if (!udp_.ReceiveError(dropped)) return false;
    } while (dropped.type != kNothingPending);
  }
  if (mode != ClassifyMode::kEcho && datagram_.Handle() >= 0) {
    do {
      if (!datagram_.ReceiveEcho(dropped)) return false;
    } while (dropped.type != kNothingPending);
  }
  if (mode == ClassifyMode::kUdpError && helper_.Handle() >= 0) {
    do {
      if (!helper_.Receive(ClassifyMode::kEcho, dropped)) return false;
    } while (dropped.type != kNothingPending);
  }
  if (mode != ClassifyMode::kEcho && icmp6_.Handle() >= 0) {
    do {
      if (!icmp6_.Receive(ClassifyMode::kEcho, dropped)) return false;
    } while (dropped.type != kNothingPending);
  }
  return true;
}

bool KernelProbeLayer::ReceiveFromSockets(ClassifyMode mode, ProbeReply& reply) {
  reply = ProbeReply{};
  if (way_ == ProbeWay::kRaw && ipv6_ && mode == ClassifyMode::kEcho) {
    return DropOtherAnswers(mode) && icmp6_.Receive(mode, reply);
  }
  if (way_ == ProbeWay::kRaw && !ipv6_) {
    switch (mode) {
      case ClassifyMode::kEcho: return raw_.ReceiveEchoReply(reply);
      case ClassifyMode::kMask: return raw_.ReceiveMaskReply(reply);
      case ClassifyMode::kUdpError: return raw_.ReceiveUdpError(reply);
    }
  }
  if (!DropOtherAnswers(mode)) return false;
  if (mode == ClassifyMode::kUdpError) return udp_.ReceiveError(reply);
  if (way_ == ProbeWay::kHelper) return helper_.Receive(mode, reply);
  if (mode == ClassifyMode::kEcho && way_ == ProbeWay::kDatagram) {
    return datagram_.ReceiveEcho(reply);
  }
  reply.type = kNothingPending;
  return true;
}

bool KernelProbeLayer::Receive(ClassifyMode mode, ProbeReply& reply) {
  if (!ReceiveFromSockets(mode, reply)) return false;
  if (reply.type == kNothingPending) return true;
  // The helper's answers carry the round trip it measured.
  if (way_ == ProbeWay::kHelper && mode != ClassifyMode::kUdpError) return true;
  uint32_t key = 0;
  switch (mode) {
    case ClassifyMode::kEcho: key = kEchoKey | reply.sequence; break;
    case ClassifyMode::kMask: key = kMaskKey | reply.sequence; break;
    case ClassifyMode::kUdpError:
      if (reply.sequence != udpPort_) return true;  // quotes another socket's datagram
      key = kUdpKey | (reply.extra & 0xFFFF);
      break;
  }
  const auto found = sent_.find(key);
  if (found != sent_.end()) {
    reply.rttUs = RoundTripUs(found->second, reply.arrivalNs, MonotonicNowNs());
  }
  return true;
}

void KernelProbeLayer::WaitForAnswer(int timeoutMs, int wakeFd) {
  if (helper_.HasQueuedAnswers()) return;
  std::array<pollfd, 6> watched{{
      {raw_.Handle(), POLLIN, 0},
      {datagram_.Handle(), POLLIN, 0},
      {udp_.Handle(), POLLIN, 0},
      {wakeFd, POLLIN, 0},
      {icmp6_.Handle(), POLLIN, 0},
      {helper_.Handle(), POLLIN, 0},
  }};
  while (poll(watched.data(), watched.size(), timeoutMs < 0 ? -1 : timeoutMs) < 0 &&
         errno == EINTR) {
  }
  // Answers to UDP probes are ICMP errors (on the raw socket or this
  // socket's error queue); a datagram that reaches the UDP socket itself
  // answers nothing we asked.
  if ((watched[2].revents & POLLIN) != 0) udp_.DiscardDatagrams();
}

void KernelProbeLayer::Sleep(int timeoutMs, int wakeFd) {
  pollfd watched{wakeFd, POLLIN, 0};
  while (poll(&watched, 1, timeoutMs < 0 ? 0 : timeoutMs) < 0 && errno == EINTR) {
  }
}

void KernelProbeLayer::Close() {
  helper_.Close();
  udp_.Close();
  icmp6_.Close();
  datagram_.Close();
  raw_.Close();
  udpPort_ = 0;
}

std::mutex factoryMutex;
ProbeLayerFactory& Factory() {
  static ProbeLayerFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<ProbeLayer> MakeProbeLayer() {
  {
    std::lock_guard lock(factoryMutex);
    if (Factory()) return Factory()();
  }
  return std::make_unique<KernelProbeLayer>();
}

void SetProbeLayerFactoryForTesting(ProbeLayerFactory factory) {
  std::lock_guard lock(factoryMutex);
  Factory() = std::move(factory);
}

}  // namespace vireo
