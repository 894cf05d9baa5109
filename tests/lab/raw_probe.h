// Test helpers: a raw ICMP socket's view of what came back, for checking
// the lab and its responder byte by byte.
#pragma once

#include "lab_network.h"
#include "reply_builder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace lab_test {

// A datagram as a raw socket delivered it, IPv4 header included.
struct Received {
  uint32_t source = 0;
  std::vector<uint8_t> bytes;
  size_t headerLength() const { return (bytes[0] & 0x0F) * 4u; }
  const uint8_t* icmp() const { return bytes.data() + headerLength(); }
  size_t icmpLength() const { return bytes.size() - headerLength(); }
  uint16_t Field16(size_t offset) const { return static_cast<uint16_t>(icmp()[offset] << 8 | icmp()[offset + 1]); }
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

inline std::vector<uint8_t> IcmpRequest(uint8_t type, uint16_t identifier, uint16_t sequence, size_t length) {
  std::vector<uint8_t> message(length, 0);
  message[0] = type;
  message[4] = static_cast<uint8_t>(identifier >> 8);
  message[5] = static_cast<uint8_t>(identifier);
  message[6] = static_cast<uint8_t>(sequence >> 8);
  message[7] = static_cast<uint8_t>(sequence);
  const uint16_t checksum = lab::InternetChecksum(message.data(), message.size());
  message[2] = static_cast<uint8_t>(checksum >> 8);
  message[3] = static_cast<uint8_t>(checksum);
  return message;
}

inline sockaddr_in SocketAddress(const std::string& dotted, uint16_t port = 0) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = lab::Address(dotted);
  address.sin_port = htons(port);
  return address;
}

// Every ICMP datagram of the wanted type (-1: of any type) the socket
// receives until the deadline; keeps waiting that long so that a duplicate or
// a late reply is seen too.
inline std::vector<Received> CollectUntil(int fd, std::chrono::milliseconds window, int wantedType) {
  std::vector<Received> all;
  const auto deadline = std::chrono::steady_clock::now() + window;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return all;
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
    Received datagram;
    datagram.bytes.resize(65536);
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got = recvfrom(fd, datagram.bytes.data(), datagram.bytes.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got <= 0) continue;
    datagram.bytes.resize(static_cast<size_t>(got));
    datagram.source = from.sin_addr.s_addr;
    if (wantedType < 0 || datagram.icmp()[0] == wantedType) all.push_back(std::move(datagram));
  }
}

}  // namespace lab_test
