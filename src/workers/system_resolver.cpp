#include "workers/system_resolver.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "net/socket_error.h"

namespace vireo {
namespace {

HostEntry CopyHost(const hostent& host) {
  HostEntry entry;
  entry.officialName = host.h_name ? host.h_name : "";
  for (char** alias = host.h_aliases; alias && *alias; ++alias) entry.aliases.emplace_back(*alias);
  entry.addressLength = host.h_length;
  if (host.h_length == 4) {
    for (char** address = host.h_addr_list; address && *address; ++address) {
      uint32_t value;
      std::memcpy(&value, *address, 4);
      entry.addresses.push_back(value);
    }
  }
  return entry;
}

// Runs a *_r resolver call, growing its buffer while it asks for more room.
template <typename Call>
HostAnswer RunHostCall(Call call) {
  std::vector<char> buffer(1024);
  for (;;) {
    hostent host{};
    hostent* result = nullptr;
    int resolverError = 0;
    const int rc = call(&host, buffer.data(), buffer.size(), &result, &resolverError);
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    HostAnswer answer;
    if (result == nullptr) {
      answer.error = resolverError != 0 ? WinsockCodeFromResolver(resolverError) : 11001;
    } else {
      answer.entry = CopyHost(host);
    }
    return answer;
  }
}

}  // namespace

HostAnswer SystemResolver::HostByName(const std::string& name) {
  return RunHostCall([&](hostent* host, char* buf, size_t len, hostent** result, int* err) {
    return gethostbyname_r(name.c_str(), host, buf, len, result, err);
  });
}

HostAnswer SystemResolver::HostByAddress(uint32_t address) {
  return RunHostCall([&](hostent* host, char* buf, size_t len, hostent** result, int* err) {
    return gethostbyaddr_r(&address, sizeof address, AF_INET, host, buf, len, result, err);
  });
}

ServiceAnswer SystemResolver::ServiceByPort(uint16_t port, const std::string& protocol) {
  std::vector<char> buffer(1024);
  for (;;) {
    servent service{};
    servent* result = nullptr;
    const int rc = getservbyport_r(htons(port), protocol.c_str(), &service, buffer.data(),
                                   buffer.size(), &result);
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    ServiceAnswer answer;
    if (result == nullptr) {
      answer.error = 11004;  // no such service for this port
      return answer;
    }
    answer.entry.name = service.s_name ? service.s_name : "";
    for (char** alias = service.s_aliases; alias && *alias; ++alias)
      answer.entry.aliases.emplace_back(*alias);
    answer.entry.port = ntohs(static_cast<uint16_t>(service.s_port));
    answer.entry.protocol = service.s_proto ? service.s_proto : "";
    return answer;
  }
}

}  // namespace vireo
