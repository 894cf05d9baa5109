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
  virtual ServiceAnswer ServiceByPort(uint16_t port, const std::string& protocol) = 0;
};

// gethostbyname_r, gethostbyaddr_r, getservbyport_r.
class SystemResolver : public Resolver {
 public:
  HostAnswer HostByName(const std::string& name) override;
  HostAnswer HostByAddress(uint32_t address) override;
  ServiceAnswer ServiceByPort(uint16_t port, const std::string& protocol) override;
};

}  // namespace vireo
