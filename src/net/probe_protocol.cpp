#include "net/probe_protocol.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace vireo::probe_protocol {
namespace {

template <typename T>
void Put(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

template <typename T>
T Get(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

bool AllZero(const uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

void PutAddress(uint8_t* at, const IpAddress& address) {
  if (address.IsIPv4()) {
    Put(at, address.ipv4());
  } else {
    const IpAddress::Bytes16 bytes = address.ipv6();
    std::memcpy(at, bytes.data(), bytes.size());
  }
  Put(at + 16, address.scopeId());
}

// ff02::1, the link's all-nodes group: the one group the host search asks.
bool IsAllNodes(const IpAddress::Bytes16& bytes) {
  static constexpr IpAddress::Bytes16 kAllNodes = {0xff, 0x02, 0, 0, 0, 0, 0, 0,
                                                   0,    0,    0, 0, 0, 0, 0, 1};
  return bytes == kAllNodes;
}

// A target the helper may send to. IPv4: no this-network, limited broadcast,
// multicast or reserved (class E) address; the kernel refuses a local
// subnet's broadcast itself, as the helper never sets SO_BROADCAST (the
// host search counts only a mask reply from the target itself, so a
// broadcast mask request could never be answered). IPv6: unicast, or
// ff02::1.
Refusal CheckTarget(const IpAddress& target) {
  if (target.IsIPv4()) {
    const uint8_t first = static_cast<uint8_t>(ntohl(target.ipv4()) >> 24);
    if (first == 0 || first >= 224) return Refusal::kTarget;
    return target.scopeId() == 0 ? Refusal::kAccepted : Refusal::kScope;
  }
  const IpAddress::Bytes16 bytes = target.ipv6();
  if (target.IsUnspecified() || target.IsV4Mapped()) return Refusal::kTarget;
  if (target.IsMulticast() && !IsAllNodes(bytes)) return Refusal::kTarget;
  // A missing or needless scope the kernel judges, as it does on the raw way.
  return Refusal::kAccepted;
}

// Where the raw socket is bound: any address, or a unicast one.
Refusal CheckLocal(const IpAddress& local) {
  if (local.IsUnspecified()) return Refusal::kAccepted;
  if (CheckTarget(local) != Refusal::kAccepted || local.IsMulticast()) return Refusal::kLocal;
  return Refusal::kAccepted;
}

}  // namespace

RequestBytes EncodeRequest(const Request& request) {
  RequestBytes bytes{};
  const bool ipv6 = request.address.IsIPv6();
  bytes[0] = kVersion;
  bytes[1] = static_cast<uint8_t>(request.kind);
  bytes[2] = static_cast<uint8_t>(ipv6 ? AF_INET6 : AF_INET);
  bytes[3] = static_cast<uint8_t>(ipv6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP});
  Put(&bytes[4], request.requestId);
  bytes[8] = request.ttl;
  Put(&bytes[10], request.sequence);
  Put(&bytes[12], request.payloadLength);
  PutAddress(&bytes[16], request.address);
  return bytes;
}

Refusal DecodeRequest(const uint8_t* bytes, std::size_t size, Request& out) {
  out = Request{};
  if (bytes == nullptr || size != kRequestSize) return Refusal::kSize;
  if (bytes[0] != kVersion) return Refusal::kVersion;
  const uint8_t kind = bytes[1];
  if (kind < static_cast<uint8_t>(RequestKind::kOpen) ||
      kind > static_cast<uint8_t>(RequestKind::kMask)) {
    return Refusal::kKind;
  }
  out.kind = static_cast<RequestKind>(kind);
  out.requestId = Get<uint32_t>(bytes + 4);
  const uint8_t family = bytes[2];
  if (family != AF_INET && family != AF_INET6) return Refusal::kFamily;
  const bool ipv6 = family == AF_INET6;
  if (bytes[3] != (ipv6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP})) return Refusal::kProtocol;
  if (bytes[9] != 0 || !AllZero(bytes + 36, 4) || (!ipv6 && !AllZero(bytes + 20, 12))) {
    return Refusal::kReserved;
  }
  out.ttl = bytes[8];
  out.sequence = Get<uint16_t>(bytes + 10);
  out.payloadLength = Get<uint32_t>(bytes + 12);
  const uint32_t scope = Get<uint32_t>(bytes + 32);
  if (ipv6) {
    IpAddress::Bytes16 address;
    std::memcpy(address.data(), bytes + 16, address.size());
    out.address = IpAddress::FromIPv6(address, scope);
  } else {
    if (scope != 0) return Refusal::kScope;
    out.address = IpAddress::FromIPv4(Get<uint32_t>(bytes + 16));
  }

  switch (out.kind) {
    case RequestKind::kOpen:
      if (out.ttl != 0) return Refusal::kTtl;
      if (out.payloadLength != 0) return Refusal::kPayload;
      if (out.sequence != 0) return Refusal::kReserved;
      return CheckLocal(out.address);
    case RequestKind::kEcho:
      if (out.ttl == 0) return Refusal::kTtl;
      if (out.payloadLength > kMaxPayload) return Refusal::kPayload;
      return CheckTarget(out.address);
    case RequestKind::kMask:
      if (ipv6) return Refusal::kMaskFamily;
      if (out.ttl != 0) return Refusal::kTtl;
      if (out.payloadLength != 0) return Refusal::kPayload;
      return CheckTarget(out.address);
  }
  return Refusal::kKind;
}

const char* RefusalName(Refusal refusal) {
  switch (refusal) {
    case Refusal::kAccepted: return "accepted";
    case Refusal::kSize: return "wrong size";
    case Refusal::kVersion: return "other version";
    case Refusal::kKind: return "no such request";
    case Refusal::kFamily: return "not IPv4 or IPv6";
    case Refusal::kProtocol: return "not ICMP";
    case Refusal::kReserved: return "reserved field set";
    case Refusal::kTtl: return "TTL out of range";
    case Refusal::kPayload: return "payload out of range";
    case Refusal::kTarget: return "not a unicast target";
    case Refusal::kLocal: return "not a unicast local address";
    case Refusal::kScope: return "wrong scope";
    case Refusal::kMaskFamily: return "mask request in IPv6";
  }
  return "?";
}

std::array<uint8_t, kDoneSize> EncodeDone(const Done& done) {
  std::array<uint8_t, kDoneSize> bytes{};
  bytes[0] = kVersion;
  bytes[1] = static_cast<uint8_t>(ReplyKind::kDone);
  bytes[2] = static_cast<uint8_t>(done.refusal);
  Put(&bytes[4], done.requestId);
  Put(&bytes[8], done.code);
  return bytes;
}

std::array<uint8_t, kAnswerSize> EncodeAnswer(const Answer& answer) {
  std::array<uint8_t, kAnswerSize> bytes{};
  const ProbeReply& reply = answer.reply;
  bytes[0] = kVersion;
  bytes[1] = static_cast<uint8_t>(ReplyKind::kAnswer);
  bytes[2] = static_cast<uint8_t>(answer.mode);
  bytes[3] = reply.responder.IsIPv6() ? AF_INET6 : AF_INET;
  bytes[4] = static_cast<uint8_t>(reply.type);
  bytes[5] = reply.code;
  bytes[6] = reply.ttl;
  Put(&bytes[8], reply.sequence);
  Put(&bytes[12], reply.extra);
  Put(&bytes[16], reply.arrivalNs);
  Put(&bytes[24], reply.rttUs);
  PutAddress(&bytes[32], reply.responder);
  return bytes;
}

std::optional<HelperMessage> DecodeHelperMessage(const uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size < 2 || bytes[0] != kVersion) return std::nullopt;
  HelperMessage message;
  if (bytes[1] == static_cast<uint8_t>(ReplyKind::kDone)) {
    if (size != kDoneSize || bytes[2] > static_cast<uint8_t>(Refusal::kMaskFamily)) {
      return std::nullopt;
    }
    message.kind = ReplyKind::kDone;
    message.done.refusal = static_cast<Refusal>(bytes[2]);
    message.done.requestId = Get<uint32_t>(bytes + 4);
    message.done.code = Get<int32_t>(bytes + 8);
    return message;
  }
  if (bytes[1] != static_cast<uint8_t>(ReplyKind::kAnswer) || size != kAnswerSize) {
    return std::nullopt;
  }
  message.kind = ReplyKind::kAnswer;
  if (bytes[2] > static_cast<uint8_t>(ClassifyMode::kUdpError)) return std::nullopt;
  message.answer.mode = static_cast<ClassifyMode>(bytes[2]);
  ProbeReply& reply = message.answer.reply;
  reply.type = bytes[4];
  reply.code = bytes[5];
  reply.ttl = bytes[6];
  reply.sequence = Get<uint16_t>(bytes + 8);
  reply.extra = Get<uint32_t>(bytes + 12);
  reply.arrivalNs = Get<int64_t>(bytes + 16);
  reply.rttUs = Get<int64_t>(bytes + 24);
  const uint32_t scope = Get<uint32_t>(bytes + 48);
  if (bytes[3] == AF_INET6) {
    IpAddress::Bytes16 address;
    std::memcpy(address.data(), bytes + 32, address.size());
    reply.responder = IpAddress::FromIPv6(address, scope);
  } else if (bytes[3] == AF_INET) {
    reply.responder = IpAddress::FromIPv4(Get<uint32_t>(bytes + 32));
  } else {
    return std::nullopt;
  }
  return message;
}

}  // namespace vireo::probe_protocol
