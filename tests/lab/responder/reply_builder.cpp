#include "reply_builder.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace lab {
namespace {

constexpr size_t kIpHeader = 20;  // the responder sends no IP options

uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

void Write16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

std::string Dotted(uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr value{address};
  inet_ntop(AF_INET, &value, text, sizeof text);
  return text;
}

// Wraps an ICMP message into an IPv4 header; the kernel fills in the header
// checksum, the identification and the total length on sending.
std::vector<uint8_t> Datagram(std::vector<uint8_t> icmp, const ResponderOptions& options,
                              uint32_t source, uint32_t destination) {
  Write16(&icmp[2], 0);
  uint16_t checksum = InternetChecksum(icmp.data(), icmp.size());
  if (options.badChecksum) checksum ^= 0x5A5A;
  Write16(&icmp[2], checksum);

  std::vector<uint8_t> datagram(kIpHeader + icmp.size(), 0);
  datagram[0] = 0x45;
  Write16(&datagram[2], static_cast<uint16_t>(kIpHeader + icmp.size()));
  datagram[8] = static_cast<uint8_t>(options.ttl);
  datagram[9] = IPPROTO_ICMP;
  std::copy_n(reinterpret_cast<const uint8_t*>(&source), 4, &datagram[12]);
  std::copy_n(reinterpret_cast<const uint8_t*>(&destination), 4, &datagram[16]);
  std::memcpy(&datagram[kIpHeader], icmp.data(), icmp.size());
  return datagram;
}

// An ICMP error quoting the datagram's IP header and first 8 bytes, as a
// router or a host would send it; a quoted UDP header may get another
// source port.
std::vector<uint8_t> QuotingError(uint8_t type, uint8_t code, const uint8_t* datagram,
                                  size_t headerLength, const ResponderOptions& options) {
  std::vector<uint8_t> icmp(8 + headerLength + 8, 0);
  icmp[0] = type;
  icmp[1] = code;
  std::memcpy(&icmp[8], datagram, headerLength + 8);
  if (datagram[9] == IPPROTO_UDP && options.quoteSourcePort) {
    Write16(&icmp[8 + headerLength], *options.quoteSourcePort);
  }
  return icmp;
}

}  // namespace

uint16_t InternetChecksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum += Read16(data + i);
  if (length % 2 != 0) sum += static_cast<uint32_t>(data[length - 1]) << 8;
  sum = (sum & 0xFFFF) + (sum >> 16);
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

Request ParseRequest(const uint8_t* datagram, size_t length) {
  Request request;
  if (length < kIpHeader || datagram[0] >> 4 != 4) return request;
  const size_t headerLength = (datagram[0] & 0x0F) * 4u;
  if (headerLength < kIpHeader || length < headerLength + 8) return request;
  std::copy_n(datagram + 12, 4, reinterpret_cast<uint8_t*>(&request.source));
  std::copy_n(datagram + 16, 4, reinterpret_cast<uint8_t*>(&request.destination));
  const uint8_t* payload = datagram + headerLength;
  if (datagram[9] == IPPROTO_UDP) {
    request.kind = RequestKind::Udp;
    request.sourcePort = Read16(payload);
    request.destinationPort = Read16(payload + 2);
    return request;
  }
  if (datagram[9] != IPPROTO_ICMP) return request;
  // Like a kernel, ignore a request that arrived damaged.
  if (InternetChecksum(payload, length - headerLength) != 0) return request;
  if (payload[0] == 8 && payload[1] == 0) request.kind = RequestKind::Echo;
  if (payload[0] == 17 && payload[1] == 0) request.kind = RequestKind::Mask;
  request.identifier = Read16(payload + 4);
  request.sequence = Read16(payload + 6);
  return request;
}

std::vector<uint8_t> BuildReply(const uint8_t* datagram, size_t length, const Request& request,
                                const ResponderOptions& options, uint32_t replySource) {
  const size_t headerLength = (datagram[0] & 0x0F) * 4u;
  const uint8_t* payload = datagram + headerLength;
  std::vector<uint8_t> icmp;
  switch (request.kind) {
    case RequestKind::Echo:
      if (!options.answerEcho) return {};
      if (options.timeExceeded) {
        icmp = QuotingError(11, 0, datagram, headerLength, options);
        break;
      }
      icmp.assign(payload, datagram + length);  // identifier, sequence and data echoed
      icmp[0] = 0;
      icmp[1] = 0;
      if (options.identifier) Write16(&icmp[4], *options.identifier);
      break;
    case RequestKind::Mask:
      if (!options.mask) return {};
      icmp.assign(12, 0);
      icmp[0] = 18;
      Write16(&icmp[4], options.identifier.value_or(request.identifier));
      Write16(&icmp[6], request.sequence);
      std::copy_n(reinterpret_cast<const uint8_t*>(&*options.mask), 4, &icmp[8]);
      break;
    case RequestKind::Udp:
      if (options.timeExceeded) {
        icmp = QuotingError(11, 0, datagram, headerLength, options);
      } else if (options.udpUnreachable) {
        icmp = QuotingError(3, 3, datagram, headerLength, options);
      } else {
        return {};
      }
      break;
    case RequestKind::Other:
      return {};
  }
  return Datagram(std::move(icmp), options, replySource, request.source);
}

std::string Describe(const Request& request) {
  const std::string route = " from " + Dotted(request.source) + " to " + Dotted(request.destination);
  switch (request.kind) {
    case RequestKind::Echo:
      return "echo" + route + " id " + std::to_string(request.identifier) + " seq " +
             std::to_string(request.sequence);
    case RequestKind::Mask:
      return "mask" + route + " id " + std::to_string(request.identifier) + " seq " +
             std::to_string(request.sequence);
    case RequestKind::Udp:
      return "udp" + route + " sport " + std::to_string(request.sourcePort) + " dport " +
             std::to_string(request.destinationPort);
    case RequestKind::Other:
      break;
  }
  return "other" + route;
}

}  // namespace lab
