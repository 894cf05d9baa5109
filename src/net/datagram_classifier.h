#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "net/probe_reply.h"

// Decides whether a datagram taken from the raw ICMP socket (IPv4 header
// included) answers one of this socket's own probes.
namespace vireo {

enum class ClassifyMode {
  kEcho,      // echo replies and errors quoting our echo requests
  kMask,      // address mask replies
  kUdpError,  // errors provoked by the UDP probes; callers match the ports
};

// The accepted reply, or nothing when the datagram is to be discarded. No
// byte at or beyond receivedLength is ever read.
std::optional<ProbeReply> ClassifyDatagram(const uint8_t* bytes,
                                           std::size_t receivedLength,
                                           uint32_t sourceAddress,
                                           uint16_t ownIdentifier,
                                           ClassifyMode mode);

}  // namespace vireo
