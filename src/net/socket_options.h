#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

#include "net/ip_address.h"
#include "net/round_trip.h"

// Thin wrappers over the socket calls the probe sockets share; each returns
// false with the Winsock-numbered error stored, like every socket operation.
namespace vireo {

// IPv4 socket address; address in network order, port in host order.
sockaddr_in Ipv4SocketAddress(uint32_t address, uint16_t port);

bool SetIntOption(int handle, int level, int option, int value);
// SO_RCVTIMEO / SO_SNDTIMEO in milliseconds.
bool SetTimeoutOption(int handle, int option, int milliseconds);
bool BindIpv4(int handle, uint32_t address, uint16_t port);
// A new IPv4 socket in handle; -1 there when the system refuses one.
bool OpenIpv4Socket(int& handle, int type, int protocol);
// One datagram to the address and port (host order). stampBefore, when
// given, gets the time taken right before the send call.
bool SendToIpv4(int handle, const void* data, std::size_t length, uint32_t address,
                uint16_t port, SendStamp* stampBefore = nullptr);
// The same for either family.
bool OpenSocket(int& handle, int family, int type, int protocol);
bool BindAddress(int handle, const IpAddress& address, uint16_t port);
bool SendToAddress(int handle, const void* data, std::size_t length, const IpAddress& address,
                   uint16_t port, SendStamp* stampBefore = nullptr);
// IP_TTL, or for IPv6 the unicast and multicast hop limits.
bool SetHopLimit(int handle, const IpAddress& destination, int hops);

// A raw probe socket's buffers: room in the receive queue for a burst of our
// own answers behind whatever the filter let pass (root may go past
// net.core.rmem_max; anyone else gets up to it), and the send buffer.
bool SetRawProbeBuffers(int handle);
// Closes an open handle and marks it closed (-1), keeping the last socket
// error: closing on an error path must not change the code about to be shown.
void CloseKeepingLastError(int& handle);

}  // namespace vireo
