#pragma once

#include <sys/socket.h>

#include <array>
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace vireo {

// A socket address big enough for either family, with the length the kernel
// is to read.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;

  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
  sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
};

// An IPv4 or IPv6 address. IPv4 keeps the uint32_t network-order form the
// rest of the program uses; IPv6 keeps its sixteen bytes and, for link-local
// and other scoped addresses, the interface index it is reached through.
class IpAddress {
 public:
  enum class Family : uint8_t { kIPv4, kIPv6 };
  using Bytes16 = std::array<uint8_t, 16>;

  // 0.0.0.0.
  IpAddress() = default;
  // The IPv4 address in the network-order form the IPv4 code passes around;
  // implicit so that IPv4 callers of the family-neutral layers stay as they are.
  constexpr IpAddress(uint32_t networkOrderIPv4) : ipv4_(networkOrderIPv4) {}
  static IpAddress FromIPv4(uint32_t networkOrder);
  static IpAddress FromIPv6(const Bytes16& bytes, uint32_t scopeId = 0);

  // A literal: a dotted quad ("192.0.2.1", all four parts, as inet_pton
  // reads them) or IPv6 text ("2001:db8::1", "::ffff:192.0.2.1",
  // "fe80::1%eth0", "fe80::1%3"). A zone names an interface that exists, or
  // is its index; only IPv6 takes one. nullopt for anything else.
  static std::optional<IpAddress> Parse(std::string_view text);

  // AF_INET or AF_INET6 addresses; nullopt for other families or a length
  // too short for the family.
  static std::optional<IpAddress> FromSockaddr(const sockaddr* address, socklen_t length);

  Family family() const { return family_; }
  bool IsIPv4() const { return family_ == Family::kIPv4; }
  bool IsIPv6() const { return family_ == Family::kIPv6; }
  int SocketFamily() const;  // AF_INET or AF_INET6

  // Network order; 0 for an IPv6 address.
  uint32_t ipv4() const { return ipv4_; }
  // The sixteen bytes of an IPv6 address; for IPv4, its mapped form.
  Bytes16 ipv6() const;
  // Interface index of a scoped IPv6 address, 0 when unscoped.
  uint32_t scopeId() const { return scopeId_; }

  bool IsUnspecified() const;
  bool IsLoopback() const;
  bool IsMulticast() const;
  // fe80::/10, or ff02::/16 multicast: meaningful only with an interface.
  bool IsLinkLocal() const;
  // ::ffff:a.b.c.d
  bool IsV4Mapped() const;
  // A mapped IPv6 address as the IPv4 address it stands for (as dual-stack
  // sockets report IPv4 peers); any other address unchanged.
  IpAddress Unmapped() const;

  // RFC 5952 text: lowercase hex, the longest run of two or more zero groups
  // (the first of equal runs) as "::", a mapped address as ::ffff:a.b.c.d,
  // and "%" with the interface name (its index when it has none) for a
  // scoped address. IPv4 as plain "a.b.c.d".
  std::string ToString() const;

  // A socket address of the address's own family with the port (host order).
  SocketAddress ToSockaddr(uint16_t port = 0) const;

  // IPv4 before IPv6, then by bytes, then by interface.
  friend std::strong_ordering operator<=>(const IpAddress& a, const IpAddress& b);
  friend bool operator==(const IpAddress& a, const IpAddress& b) {
    return a.family_ == b.family_ && a.ipv4_ == b.ipv4_ && a.ipv6_ == b.ipv6_ &&
           a.scopeId_ == b.scopeId_;
  }
  // The canonical text, for test messages.
  friend std::ostream& operator<<(std::ostream& out, const IpAddress& address);

 private:
  Family family_ = Family::kIPv4;
  uint32_t ipv4_ = 0;
  Bytes16 ipv6_{};
  uint32_t scopeId_ = 0;
};

// Typed text that can only be meant as an IPv6 literal: it holds a ':',
// which no host name or IPv4 text does. Returned without the brackets a URL
// puts around it ("[2001:db8::1]"); nullopt for any other text.
std::optional<std::string> IPv6LiteralText(std::string_view text);

}  // namespace vireo
