// Command line of vireo_lab_responder: what it answers and how it misbehaves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lab {

struct ResponderOptions {
  int delayMs = 0;                  // wait this long before each reply
  std::optional<uint32_t> from;     // source of replies (network order), else the probed address
  std::optional<uint16_t> identifier;  // identifier put into echo and mask replies
  bool badChecksum = false;         // corrupt the ICMP checksum of every reply
  bool twice = false;               // send every reply two times
  bool silent = false;              // log requests, answer none
  bool answerEcho = true;           // false: the kernel keeps answering echo requests
  std::optional<uint32_t> mask;     // answer address mask requests with this (network order)
  bool udpUnreachable = false;      // answer UDP datagrams with port unreachable
  bool timeExceeded = false;        // answer echo and UDP with time exceeded instead
  std::optional<uint16_t> quoteSourcePort;  // UDP source port written into that quote
  int only = 0;                     // answer only the n-th request (1-based); 0: all
  int ttl = 64;                     // TTL of the replies
};

// Parses argv[1..]; on failure returns nothing and sets error. --help sets
// error to the usage text and returns nothing too.
std::optional<ResponderOptions> ParseResponderOptions(const std::vector<std::string>& args,
                                                      std::string& error);

std::string ResponderUsage();

// Lab addresses: 198.18.0.0/15 (network order).
bool IsLabAddress(uint32_t address);

}  // namespace lab
