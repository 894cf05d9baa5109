#include "net/link_table.h"

#include <fcntl.h>
#include <libmnl/libmnl.h>
#include <linux/if_link.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "net/socket_error.h"

namespace vireo {
namespace {

constexpr uint16_t kResolvedStates =
    NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP;
// Entries that were resolved by an answer, as opposed to written by hand.
constexpr uint16_t kAnsweredStates = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE;

// libmnl's attribute walk, without its C casts.
const nlattr* FirstAttribute(const nlmsghdr* message, std::size_t headerSize) {
  return static_cast<const nlattr*>(mnl_nlmsg_get_payload_offset(message, headerSize));
}

bool InMessage(const nlmsghdr* message, const nlattr* attribute) {
  const auto* tail = static_cast<const char*>(mnl_nlmsg_get_payload_tail(message));
  return mnl_attr_ok(attribute, static_cast<int>(tail - reinterpret_cast<const char*>(attribute)));
}

bool Fail(int errnoValue) {
  SetLastSocketError(WinsockCodeFromErrno(errnoValue));
  return false;
}

uint32_t ClockTicksToMs(uint32_t ticks) {
  static const long perSecond = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
  const uint64_t ms = uint64_t{ticks} * 1000 / static_cast<uint64_t>(perSecond);
  return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms);
}

std::optional<IpAddress> AddressOf(int family, const nlattr* attribute, uint32_t interfaceIndex) {
  const uint16_t length = mnl_attr_get_payload_len(attribute);
  const void* payload = mnl_attr_get_payload(attribute);
  if (family == AF_INET && length == 4) {
    uint32_t address;
    std::memcpy(&address, payload, 4);
    return IpAddress::FromIPv4(address);
  }
  if (family == AF_INET6 && length == 16) {
    IpAddress::Bytes16 bytes;
    std::memcpy(bytes.data(), payload, 16);
    IpAddress address = IpAddress::FromIPv6(bytes);
    return address.IsLinkLocal() ? IpAddress::FromIPv6(bytes, interfaceIndex) : address;
  }
  return std::nullopt;
}

// An RTM_NEWNEIGH message as an entry; false for any other message.
bool ReadNeighbour(const nlmsghdr* message, NeighbourEntry* entry) {
  if (message->nlmsg_type != RTM_NEWNEIGH ||
      mnl_nlmsg_get_payload_len(message) < sizeof(ndmsg)) {
    return false;
  }
  const auto* header = static_cast<const ndmsg*>(mnl_nlmsg_get_payload(message));
  if (header->ndm_family != AF_INET && header->ndm_family != AF_INET6) return false;
  *entry = NeighbourEntry{};
  entry->interfaceIndex = static_cast<uint32_t>(header->ndm_ifindex);
  entry->state = header->ndm_state;
  bool addressed = false;
  for (const nlattr* attribute = FirstAttribute(message, sizeof(ndmsg)); InMessage(message, attribute);
       attribute = mnl_attr_next(attribute)) {
    switch (mnl_attr_get_type(attribute)) {
      case NDA_DST:
        if (auto address = AddressOf(header->ndm_family, attribute, entry->interfaceIndex)) {
          entry->address = *address;
          addressed = true;
        }
        break;
      case NDA_LLADDR:
        entry->hardwareAddress = HardwareAddress::FromBytes(
            {static_cast<const uint8_t*>(mnl_attr_get_payload(attribute)),
             mnl_attr_get_payload_len(attribute)});
        break;
      case NDA_CACHEINFO:
        if (mnl_attr_get_payload_len(attribute) >= sizeof(nda_cacheinfo)) {
          nda_cacheinfo info;
          std::memcpy(&info, mnl_attr_get_payload(attribute), sizeof info);
          entry->confirmedAgeMs = ClockTicksToMs(info.ndm_confirmed);
        }
        break;
    }
  }
  return addressed;
}

struct RouteAnswer {
  std::optional<LinkRoute> route;
};

int TakeRoute(const nlmsghdr* message, void* data) {
  if (message->nlmsg_type != RTM_NEWROUTE || mnl_nlmsg_get_payload_len(message) < sizeof(rtmsg)) {
    return MNL_CB_OK;
  }
  const auto* header = static_cast<const rtmsg*>(mnl_nlmsg_get_payload(message));
  LinkRoute route;
  bool gateway = false;
  for (const nlattr* attribute = FirstAttribute(message, sizeof(rtmsg)); InMessage(message, attribute);
       attribute = mnl_attr_next(attribute)) {
    switch (mnl_attr_get_type(attribute)) {
      case RTA_OIF:
        if (mnl_attr_validate(attribute, MNL_TYPE_U32) >= 0) route.interfaceIndex = mnl_attr_get_u32(attribute);
        break;
      case RTA_GATEWAY:
      case RTA_VIA:
        gateway = true;
        break;
    }
  }
  route.local = header->rtm_type == RTN_LOCAL;
  route.onLink = header->rtm_type == RTN_UNICAST && !gateway && route.interfaceIndex != 0;
  static_cast<RouteAnswer*>(data)->route = route;
  return MNL_CB_STOP;
}

int TakeNeighbour(const nlmsghdr* message, void* data) {
  NeighbourEntry entry;
  if (!ReadNeighbour(message, &entry)) return MNL_CB_OK;
  *static_cast<std::optional<NeighbourEntry>*>(data) = entry;
  return MNL_CB_STOP;
}

int TakeLinkAddress(const nlmsghdr* message, void* data) {
  if (message->nlmsg_type != RTM_NEWLINK || mnl_nlmsg_get_payload_len(message) < sizeof(ifinfomsg)) {
    return MNL_CB_OK;
  }
  for (const nlattr* attribute = FirstAttribute(message, sizeof(ifinfomsg)); InMessage(message, attribute);
       attribute = mnl_attr_next(attribute)) {
    if (mnl_attr_get_type(attribute) == IFLA_ADDRESS) {
      *static_cast<std::optional<HardwareAddress>*>(data) = HardwareAddress::FromBytes(
          {static_cast<const uint8_t*>(mnl_attr_get_payload(attribute)),
           mnl_attr_get_payload_len(attribute)});
    }
  }
  return MNL_CB_STOP;
}

void PutAddress(nlmsghdr* message, uint16_t type, const IpAddress& address) {
  if (address.IsIPv4()) {
    const uint32_t ipv4 = address.ipv4();
    mnl_attr_put(message, type, sizeof ipv4, &ipv4);
  } else {
    const IpAddress::Bytes16 bytes = address.ipv6();
    mnl_attr_put(message, type, bytes.size(), bytes.data());
  }
}

// A request answered by one message, never a dump, so the answer is
// queued by the time the send returns; the timeout only guards against a
// kernel that keeps quiet.
mnl_socket* OpenRouteSocket(unsigned groups) {
  mnl_socket* socket = mnl_socket_open(NETLINK_ROUTE);
  if (socket == nullptr) return nullptr;
  const timeval limit{1, 0};
  setsockopt(mnl_socket_get_fd(socket), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (mnl_socket_bind(socket, groups, MNL_SOCKET_AUTOPID) < 0) {
    const int error = errno;
    mnl_socket_close(socket);
    errno = error;
    return nullptr;
  }
  return socket;
}

}  // namespace

bool NeighbourEntry::Resolved() const { return hardwareAddress && (state & kResolvedStates) != 0; }

bool NeighbourEntry::AnsweredWithin(uint32_t ms) const {
  if (!hardwareAddress) return false;
  if (state & NUD_REACHABLE) return true;
  return (state & kAnsweredStates) != 0 && confirmedAgeMs <= ms;
}

bool NeighbourEntry::Verifying() const { return (state & (NUD_INCOMPLETE | NUD_DELAY | NUD_PROBE)) != 0; }

LinkTable::LinkTable() = default;
LinkTable::~LinkTable() { Close(); }

bool LinkTable::Open() {
  Close();
  socket_ = OpenRouteSocket(0);
  if (socket_ == nullptr) return Fail(errno);
  portId_ = mnl_socket_get_portid(socket_);
  return true;
}

void LinkTable::Close() {
  if (socket_ != nullptr) mnl_socket_close(socket_);
  socket_ = nullptr;
}

bool LinkTable::Ask(void* request, int (*handle)(const nlmsghdr*, void*), void* data) {
  if (socket_ == nullptr && !Open()) return false;
  auto* message = static_cast<nlmsghdr*>(request);
  message->nlmsg_seq = ++sequence_;
  if (mnl_socket_sendto(socket_, message, message->nlmsg_len) < 0) return Fail(errno);
  std::vector<char> answer(MNL_SOCKET_BUFFER_SIZE);
  for (;;) {
    const ssize_t length = mnl_socket_recvfrom(socket_, answer.data(), answer.size());
    if (length < 0) return Fail(errno);
    const int outcome = mnl_cb_run(answer.data(), static_cast<size_t>(length), sequence_, portId_,
                                   handle, data);
    // The late answer to an earlier request that timed out is passed over.
    if (outcome < 0 && errno == EPROTO) continue;
    if (outcome < 0) return Fail(errno);
    if (outcome == MNL_CB_STOP) return true;
  }
}

std::optional<LinkRoute> LinkTable::RouteTo(const IpAddress& destination) {
  std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE);
  nlmsghdr* message = mnl_nlmsg_put_header(buffer.data());
  message->nlmsg_type = RTM_GETROUTE;
  message->nlmsg_flags = NLM_F_REQUEST;
  auto* header = static_cast<rtmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(rtmsg)));
  header->rtm_family = static_cast<unsigned char>(destination.SocketFamily());
  header->rtm_dst_len = destination.IsIPv4() ? 32 : 128;
  PutAddress(message, RTA_DST, destination);
  if (destination.scopeId() != 0) mnl_attr_put_u32(message, RTA_OIF, destination.scopeId());
  RouteAnswer answer;
  if (!Ask(message, TakeRoute, &answer)) return std::nullopt;
  return answer.route;
}

std::optional<NeighbourEntry> LinkTable::Neighbour(const IpAddress& address, uint32_t interfaceIndex) {
  std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE);
  nlmsghdr* message = mnl_nlmsg_put_header(buffer.data());
  message->nlmsg_type = RTM_GETNEIGH;
  message->nlmsg_flags = NLM_F_REQUEST;
  auto* header = static_cast<ndmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(ndmsg)));
  header->ndm_family = static_cast<uint8_t>(address.SocketFamily());
  header->ndm_ifindex = static_cast<int>(interfaceIndex);
  PutAddress(message, NDA_DST, address);
  std::optional<NeighbourEntry> entry;
  if (!Ask(message, TakeNeighbour, &entry)) return std::nullopt;
  return entry;
}

std::optional<HardwareAddress> LinkTable::InterfaceHardwareAddress(uint32_t interfaceIndex) {
  std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE);
  nlmsghdr* message = mnl_nlmsg_put_header(buffer.data());
  message->nlmsg_type = RTM_GETLINK;
  message->nlmsg_flags = NLM_F_REQUEST;
  auto* header = static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(message, sizeof(ifinfomsg)));
  header->ifi_family = AF_UNSPEC;
  header->ifi_index = static_cast<int>(interfaceIndex);
  std::optional<HardwareAddress> address;
  if (!Ask(message, TakeLinkAddress, &address)) return std::nullopt;
  return address;
}

NeighbourWatch::NeighbourWatch() = default;
NeighbourWatch::~NeighbourWatch() { Close(); }

bool NeighbourWatch::Open() {
  Close();
  socket_ = OpenRouteSocket(RTMGRP_NEIGH);
  if (socket_ == nullptr) return Fail(errno);
  const int fd = mnl_socket_get_fd(socket_);
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) < 0) {
    const int error = errno;
    Close();
    return Fail(error);
  }
  return true;
}

void NeighbourWatch::Close() {
  if (socket_ != nullptr) mnl_socket_close(socket_);
  socket_ = nullptr;
}

int NeighbourWatch::Fd() const { return socket_ != nullptr ? mnl_socket_get_fd(socket_) : -1; }

bool NeighbourWatch::TakeChanges(std::vector<NeighbourEntry>& changes) {
  if (socket_ == nullptr) return Fail(EBADF);
  std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE);
  for (;;) {
    const ssize_t length = mnl_socket_recvfrom(socket_, buffer.data(), buffer.size());
    if (length < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) return true;
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    mnl_cb_run(buffer.data(), static_cast<size_t>(length), 0, 0,
               [](const nlmsghdr* message, void* data) {
                 NeighbourEntry entry;
                 if (ReadNeighbour(message, &entry)) {
                   static_cast<std::vector<NeighbourEntry>*>(data)->push_back(entry);
                 }
                 return MNL_CB_OK;
               },
               &changes);
  }
}

}  // namespace vireo
