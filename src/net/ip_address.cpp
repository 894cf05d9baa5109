#include "net/ip_address.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace vireo {
namespace {

constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

// The zone after '%': an interface name, or a decimal index.
std::optional<uint32_t> ParseZone(const std::string& zone) {
  if (zone.empty() || zone.size() >= IF_NAMESIZE) return std::nullopt;
  uint32_t index = 0;
  const auto [end, error] = std::from_chars(zone.data(), zone.data() + zone.size(), index);
  if (error == std::errc() && end == zone.data() + zone.size()) {
    if (index == 0) return std::nullopt;
    return index;
  }
  index = if_nametoindex(zone.c_str());
  if (index == 0) return std::nullopt;
  return index;
}

}  // namespace

IpAddress IpAddress::FromIPv4(uint32_t networkOrder) { return IpAddress(networkOrder); }

IpAddress IpAddress::FromIPv6(const Bytes16& bytes, uint32_t scopeId) {
  IpAddress address;
  address.family_ = Family::kIPv6;
  address.ipv6_ = bytes;
  address.scopeId_ = scopeId;
  return address;
}

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
  // inet_pton needs a terminated string; an embedded NUL would cut it short.
  if (text.empty() || text.size() > 64 || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string body(text);
  std::string zone;
  const std::size_t percent = body.find('%');
  if (percent != std::string::npos) {
    zone = body.substr(percent + 1);
    body.resize(percent);
  }
  if (body.find(':') == std::string::npos) {
    in_addr ipv4{};
    if (percent != std::string::npos || inet_pton(AF_INET, body.c_str(), &ipv4) != 1) {
      return std::nullopt;
    }
    return FromIPv4(ipv4.s_addr);
  }
  in6_addr ipv6{};
  if (inet_pton(AF_INET6, body.c_str(), &ipv6) != 1) return std::nullopt;
  uint32_t scopeId = 0;
  if (percent != std::string::npos) {
    const std::optional<uint32_t> index = ParseZone(zone);
    if (!index) return std::nullopt;
    scopeId = *index;
  }
  Bytes16 bytes;
  std::memcpy(bytes.data(), ipv6.s6_addr, 16);
  return FromIPv6(bytes, scopeId);
}

std::optional<IpAddress> IpAddress::FromSockaddr(const sockaddr* address, socklen_t length) {
  if (address == nullptr || length < static_cast<socklen_t>(sizeof(sa_family_t))) {
    return std::nullopt;
  }
  if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
    sockaddr_in ipv4;
    std::memcpy(&ipv4, address, sizeof ipv4);
    return FromIPv4(ipv4.sin_addr.s_addr);
  }
  if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
    sockaddr_in6 ipv6;
    std::memcpy(&ipv6, address, sizeof ipv6);
    Bytes16 bytes;
    std::memcpy(bytes.data(), ipv6.sin6_addr.s6_addr, 16);
    return FromIPv6(bytes, ipv6.sin6_scope_id);
  }
  return std::nullopt;
}

int IpAddress::SocketFamily() const { return IsIPv4() ? AF_INET : AF_INET6; }

IpAddress::Bytes16 IpAddress::ipv6() const {
  if (IsIPv6()) return ipv6_;
  Bytes16 mapped{};
  std::memcpy(mapped.data(), kMappedPrefix, 12);
  std::memcpy(mapped.data() + 12, &ipv4_, 4);
  return mapped;
}

bool IpAddress::IsUnspecified() const {
  if (IsIPv4()) return ipv4_ == 0;
  return std::all_of(ipv6_.begin(), ipv6_.end(), [](uint8_t b) { return b == 0; });
}

bool IpAddress::IsLoopback() const {
  if (IsIPv4()) return (ntohl(ipv4_) >> 24) == 127;
  static constexpr Bytes16 kLoopback = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return ipv6_ == kLoopback;
}

bool IpAddress::IsMulticast() const {
  if (IsIPv4()) return (ntohl(ipv4_) >> 28) == 0xE;
  return ipv6_[0] == 0xFF;
}

bool IpAddress::IsLinkLocal() const {
  if (IsIPv4()) return false;
  return (ipv6_[0] == 0xFE && (ipv6_[1] & 0xC0) == 0x80) ||
         (ipv6_[0] == 0xFF && (ipv6_[1] & 0x0F) == 0x02);
}

bool IpAddress::IsV4Mapped() const {
  return IsIPv6() && std::memcmp(ipv6_.data(), kMappedPrefix, 12) == 0;
}

IpAddress IpAddress::Unmapped() const {
  if (!IsV4Mapped()) return *this;
  uint32_t ipv4;
  std::memcpy(&ipv4, ipv6_.data() + 12, 4);
  return FromIPv4(ipv4);
}

std::string IpAddress::ToString() const {
  char text[INET6_ADDRSTRLEN + IF_NAMESIZE + 2];
  if (IsIPv4()) {
    const auto* octet = reinterpret_cast<const uint8_t*>(&ipv4_);
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", octet[0], octet[1], octet[2], octet[3]);
    return text;
  }
  std::string out;
  if (IsV4Mapped()) {
    out = "::ffff:" + Unmapped().ToString();
  } else {
    uint16_t groups[8];
    for (int i = 0; i < 8; ++i) groups[i] = static_cast<uint16_t>(ipv6_[2 * i] << 8 | ipv6_[2 * i + 1]);
    // The longest run of zero groups, the first of equal length; a single
    // zero group stays written out.
    int bestStart = -1, bestLength = 0;
    for (int i = 0; i < 8;) {
      if (groups[i] != 0) {
        ++i;
        continue;
      }
      int end = i;
      while (end < 8 && groups[end] == 0) ++end;
      if (end - i > bestLength) {
        bestStart = i;
        bestLength = end - i;
      }
      i = end;
    }
    if (bestLength < 2) bestStart = -1;
    for (int i = 0; i < 8; ++i) {
      if (i == bestStart) {
        out += "::";
        i += bestLength - 1;
        continue;
      }
      if (!out.empty() && out.back() != ':') out += ':';
      std::snprintf(text, sizeof text, "%x", groups[i]);
      out += text;
    }
  }
  if (scopeId_ != 0) {
    char name[IF_NAMESIZE];
    out += '%';
    out += if_indextoname(scopeId_, name) != nullptr ? std::string(name)
                                                      : std::to_string(scopeId_);
  }
  return out;
}

SocketAddress IpAddress::ToSockaddr(uint16_t port) const {
  SocketAddress address;
  if (IsIPv4()) {
    sockaddr_in ipv4{};
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = htons(port);
    ipv4.sin_addr.s_addr = ipv4_;
    std::memcpy(&address.storage, &ipv4, sizeof ipv4);
    address.length = sizeof ipv4;
  } else {
    sockaddr_in6 ipv6{};
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(port);
    std::memcpy(ipv6.sin6_addr.s6_addr, ipv6_.data(), 16);
    ipv6.sin6_scope_id = scopeId_;
    std::memcpy(&address.storage, &ipv6, sizeof ipv6);
    address.length = sizeof ipv6;
  }
  return address;
}

std::strong_ordering operator<=>(const IpAddress& a, const IpAddress& b) {
  if (a.family_ != b.family_) return a.family_ <=> b.family_;
  if (a.IsIPv4()) return ntohl(a.ipv4_) <=> ntohl(b.ipv4_);
  if (const int order = std::memcmp(a.ipv6_.data(), b.ipv6_.data(), 16); order != 0) {
    return order <=> 0;
  }
  return a.scopeId_ <=> b.scopeId_;
}

std::optional<std::string> IPv6LiteralText(std::string_view text) {
  if (text.find(':') == std::string_view::npos) return std::nullopt;
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
  return std::string(text);
}

std::ostream& operator<<(std::ostream& out, const IpAddress& address) {
  return out << address.ToString();
}

}  // namespace vireo
