// Fuzz body for the helper's request reader: any bytes. A request it
// accepts must encode back to the same bytes and name no broadcast or
// multicast target other than ff02::1.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/probe_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  namespace protocol = vireo::probe_protocol;
  // An exact-size copy, so that any read past the end hits the sanitizer.
  const std::vector<uint8_t> bytes(data, data + size);
  protocol::Request request;
  if (protocol::DecodeRequest(bytes.data(), bytes.size(), request) !=
      protocol::Refusal::kAccepted) {
    return 0;
  }
  const protocol::RequestBytes again = protocol::EncodeRequest(request);
  if (size != again.size() || std::memcmp(again.data(), bytes.data(), size) != 0) {
    __builtin_trap();
  }
  const vireo::IpAddress& address = request.address;
  if (request.kind != protocol::RequestKind::kOpen && address.IsMulticast()) {
    const auto group = address.ipv6();
    if (!address.IsIPv6() || group[1] != 0x02 || group[15] != 1) __builtin_trap();
  }
  if (address.IsIPv4() && address.ipv4() == 0xFFFFFFFF) __builtin_trap();
  if (request.payloadLength > protocol::kMaxPayload) __builtin_trap();
  return 0;
}
