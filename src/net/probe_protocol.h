#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "net/datagram_classifier.h"
#include "net/ip_address.h"
#include "net/probe_reply.h"

// What the program and vireo-probe, the one file that holds CAP_NET_RAW,
// say to each other over a SOCK_SEQPACKET socket pair: one fixed-size
// message per packet. The program may ask for no more than probing: open an
// ICMP or ICMPv6 raw socket bound to a local address, send an echo or an
// address mask request to a unicast target (or ff02::1 on a link) with a
// bounded size and TTL; the helper answers each request once and passes on
// only classified answers to its own probes, never a descriptor.
namespace vireo::probe_protocol {

inline constexpr uint8_t kVersion = 1;

enum class RequestKind : uint8_t {
  kOpen = 1,  // a raw ICMP (IPv4) or ICMPv6 socket bound to `address`
  kEcho = 2,  // an echo request to `address`
  kMask = 3,  // an address mask request to `address` (IPv4)
};

// Largest echo payload the helper sends (what the raw way sends too).
inline constexpr uint32_t kMaxPayload = 10240;

struct Request {
  RequestKind kind = RequestKind::kOpen;
  uint32_t requestId = 0;  // given back in the reply
  uint8_t ttl = 0;         // echo: 1 to 255 (hop limit in IPv6); otherwise 0
  uint16_t sequence = 0;   // echo and mask
  uint32_t payloadLength = 0;  // echo: 0 to kMaxPayload; otherwise 0
  IpAddress address;       // open: the local address; echo and mask: the target
};

// Fixed layout, 40 bytes:
//   0 version, 1 kind, 2 family (AF_INET/AF_INET6), 3 protocol (IPPROTO_ICMP
//   or IPPROTO_ICMPV6, the family's own), 4 request id, 8 ttl, 9 zero,
//   10 sequence, 12 payload length, 16 address (IPv4 in its first four
//   bytes, the rest zero), 32 IPv6 scope id, 36 zero.
// Numbers in host order: both ends run on one machine.
inline constexpr std::size_t kRequestSize = 40;
using RequestBytes = std::array<uint8_t, kRequestSize>;

// Why a request is refused; kAccepted when it is not.
enum class Refusal : uint8_t {
  kAccepted = 0,
  kSize,        // not exactly kRequestSize bytes
  kVersion,     // another protocol version
  kKind,        // no such request
  kFamily,      // neither AF_INET nor AF_INET6 (AF_PACKET among them)
  kProtocol,    // not the family's ICMP (a TCP or UDP raw socket)
  kReserved,    // a field that must be zero is not
  kTtl,         // echo TTL 0, or a TTL where none belongs
  kPayload,     // payload above kMaxPayload, or one where none belongs
  kTarget,      // broadcast, multicast other than ff02::1, unspecified, mapped
  kLocal,       // a local address that is no unicast address
  kScope,       // a scope id on an IPv4 address
  kMaskFamily,  // an address mask request in IPv6
};

RequestBytes EncodeRequest(const Request& request);
// Reads and checks one request as received; every field is range-checked.
Refusal DecodeRequest(const uint8_t* bytes, std::size_t size, Request& out);
// The refusal's reason in a few words, for the helper's error reply.
const char* RefusalName(Refusal refusal);

// The helper's messages to the program.
enum class ReplyKind : uint8_t {
  kDone = 0x81,    // a request's outcome
  kAnswer = 0x82,  // an answer to one of the helper's probes
};

// 16 bytes: 0 version, 1 kind (kDone), 2 refusal, 3 zero, 4 request id,
// 8 code (0, or the Winsock code of the failed call), 12 zero.
inline constexpr std::size_t kDoneSize = 16;
struct Done {
  uint32_t requestId = 0;
  int32_t code = 0;
  Refusal refusal = Refusal::kAccepted;
};

// 56 bytes: 0 version, 1 kind (kAnswer), 2 mode (ClassifyMode), 3 family,
// 4 type, 5 code, 6 ttl, 7 zero, 8 sequence, 10 zero, 12 extra,
// 16 arrival (ns), 24 round trip (us), 32 responder (16 bytes),
// 48 scope id, 52 zero.
inline constexpr std::size_t kAnswerSize = 56;
struct Answer {
  ClassifyMode mode = ClassifyMode::kEcho;
  ProbeReply reply;  // rttUs measured by the helper from its own send
};

inline constexpr std::size_t kLargestMessage = kAnswerSize;

std::array<uint8_t, kDoneSize> EncodeDone(const Done& done);
std::array<uint8_t, kAnswerSize> EncodeAnswer(const Answer& answer);

// One message from the helper; nullopt for anything malformed.
struct HelperMessage {
  ReplyKind kind = ReplyKind::kDone;
  Done done;
  Answer answer;
};
std::optional<HelperMessage> DecodeHelperMessage(const uint8_t* bytes, std::size_t size);

}  // namespace vireo::probe_protocol
