#pragma once

#include <cstdint>
#include <string>

#include "workers/lookup_records.h"

// The system resolver behind one seam (/etc/hosts, DNS, /etc/services), so
// tests can script answers.
namespace vireo {

struct HostAnswer {
  int32_t error = 0;  // Winsock code, 0 on success
  HostEntry entry;
};

struct ServiceAnswer {
  int32_t error = 0;
  ServiceEntry entry;
};

class Resolver {
 public:
  virtual ~Resolver() = default;
  virtual HostAnswer HostByName(const std::string& name) = 0;
  virtual HostAnswer HostByAddress(uint32_t address) = 0;
  // Either family; an IPv4 address goes to HostByAddress. Resolvers that know
  // no IPv6 names answer 11004.
  virtual HostAnswer HostByIpAddress(const IpAddress& address) {
    if (address.IsIPv4()) return HostByAddress(address.ipv4());
    return HostAnswer{11004, {}};
  }
  virtual ServiceAnswer ServiceByPort(uint16_t port, const std::string& protocol) = 0;
};

// gethostbyname_r (with getaddrinfo for the IPv6 addresses),
// gethostbyaddr_r (getnameinfo for IPv6), getservbyport_r.
class SystemResolver : public Resolver {
 public:
  HostAnswer HostByName(const std::string& name) override;
  HostAnswer HostByAddress(uint32_t address) override;
  HostAnswer HostByIpAddress(const IpAddress& address) override;
  ServiceAnswer ServiceByPort(uint16_t port, const std::string& protocol) override;
};

}  // namespace vireo
