#include "workers/system_resolver.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <future>
#include <system_error>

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

struct Ipv6Answer {
  std::vector<IpAddress> addresses;
  std::string canonicalName;
  int error = 0;  // getaddrinfo's
};

// The name's IPv6 addresses in getaddrinfo's order (as `getent ahostsv6`
// lists them, less the mapped IPv4 ones it adds), each once.
Ipv6Answer Ipv6AddressesOf(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  Ipv6Answer answer;
  std::vector<IpAddress>& addresses = answer.addresses;
  answer.error = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (answer.error != 0) return answer;
  if (found->ai_canonname != nullptr) answer.canonicalName = found->ai_canonname;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    const std::optional<IpAddress> address = IpAddress::FromSockaddr(entry->ai_addr, entry->ai_addrlen);
    if (address && address->IsIPv6() && std::find(addresses.begin(), addresses.end(), *address) ==
                                            addresses.end()) {
      addresses.push_back(*address);
    }
  }
  freeaddrinfo(found);
  return answer;
}

int32_t WinsockCodeFromNameInfo(int error) {
  switch (error) {
    case EAI_NONAME: return 11001;
    case EAI_AGAIN: return 11002;
    case EAI_FAIL: return 11003;
    default: return 11004;
  }
}

}  // namespace

HostAnswer SystemResolver::HostByName(const std::string& name) {
  // Both families are asked at once, so that a resolver that does not
  // answer costs one timeout, not two.
  std::future<Ipv6Answer> asked6;
  try {
    asked6 = std::async(std::launch::async, Ipv6AddressesOf, name);
  } catch (const std::system_error&) {
    // No thread to spare: one question after the other.
  }
  HostAnswer answer =
      RunHostCall([&](hostent* host, char* buf, size_t len, hostent** result, int* err) {
        return gethostbyname_r(name.c_str(), host, buf, len, result, err);
      });
  Ipv6Answer answer6 = asked6.valid() ? asked6.get() : Ipv6AddressesOf(name);
  if (answer6.addresses.empty()) {
    // No IPv4 address either, and the IPv6 question went unanswered: the
    // name may well exist.
    if ((answer.error == 11001 || answer.error == 11004) && answer6.error == EAI_AGAIN) {
      answer.error = WinsockCodeFromNameInfo(EAI_AGAIN);
    }
    return answer;
  }
  // A name with IPv6 addresses alone is found all the same.
  if (answer.error != 0) {
    answer = HostAnswer{};
    answer.entry.officialName = answer6.canonicalName.empty() ? name : answer6.canonicalName;
    answer.entry.addressLength = 16;
  }
  answer.entry.addresses6 = std::move(answer6.addresses);
  return answer;
}

HostAnswer SystemResolver::HostByAddress(uint32_t address) {
  return RunHostCall([&](hostent* host, char* buf, size_t len, hostent** result, int* err) {
    return gethostbyaddr_r(&address, sizeof address, AF_INET, host, buf, len, result, err);
  });
}

HostAnswer SystemResolver::HostByIpAddress(const IpAddress& address) {
  if (address.IsIPv4()) return HostByAddress(address.ipv4());
  const SocketAddress socketAddress = address.ToSockaddr();
  char name[NI_MAXHOST];
  const int rc = getnameinfo(socketAddress.get(), socketAddress.length, name, sizeof name, nullptr,
                             0, NI_NAMEREQD);
  if (rc != 0) return HostAnswer{WinsockCodeFromNameInfo(rc), {}};
  HostAnswer answer;
  answer.entry.officialName = name;
  answer.entry.addressLength = 16;
  answer.entry.addresses6 = {address};
  return answer;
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
