#include "responder_options.h"

#include <arpa/inet.h>

#include <charconv>

namespace lab {
namespace {

bool ParseNumber(const std::string& text, long low, long high, long& value) {
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && rest == end && value >= low && value <= high;
}

bool ParseAddress(const std::string& text, uint32_t& address) {
  in_addr parsed{};
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  address = parsed.s_addr;
  return true;
}

}  // namespace

bool IsLabAddress(uint32_t address) { return (ntohl(address) & 0xFFFE0000u) == 0xC6120000u; }

std::string ResponderUsage() {
  return "usage: vireo_lab_responder [options]\n"
         "Answers ICMP inside a lab network namespace; the kernel's own echo\n"
         "replies are switched off there while it runs.\n"
         "  --delay MS              reply MS milliseconds after the request\n"
         "  --from ADDR             reply from ADDR (a lab address, 198.18.0.0/15)\n"
         "                          instead of the probed address\n"
         "  --identifier N          put identifier N into echo and mask replies\n"
         "  --bad-checksum          send replies with a wrong ICMP checksum\n"
         "  --twice                 send every reply two times\n"
         "  --silent                answer nothing (requests are still logged)\n"
         "  --kernel-echo           leave echo requests to the kernel\n"
         "  --mask MASK             answer address mask requests with MASK\n"
         "  --udp-unreachable       answer UDP datagrams with port unreachable\n"
         "                          (the kernel's own are held back)\n"
         "  --time-exceeded         answer echo requests and UDP datagrams with time\n"
         "                          exceeded (type 11 code 0) quoting them, as a router\n"
         "                          would; the kernel's port unreachable is held back\n"
         "  --quote-source-port N   write source port N into a quoted UDP datagram\n"
         "  --only N                answer only the N-th request (counted from 1)\n"
         "  --ttl N                 TTL of the replies (default 64)\n"
         "Prints \"ready\" when it listens; ends on SIGTERM or SIGINT.\n";
}

std::optional<ResponderOptions> ParseResponderOptions(const std::vector<std::string>& args,
                                                      std::string& error) {
  ResponderOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    long number = 0;
    uint32_t address = 0;
    if (name == "--help" || name == "-h") {
      error = ResponderUsage();
      return std::nullopt;
    } else if (name == "--bad-checksum") {
      options.badChecksum = true;
    } else if (name == "--twice") {
      options.twice = true;
    } else if (name == "--silent") {
      options.silent = true;
    } else if (name == "--kernel-echo") {
      options.answerEcho = false;
    } else if (name == "--time-exceeded") {
      options.timeExceeded = true;
    } else if (name == "--udp-unreachable") {
      options.udpUnreachable = true;
    } else if (name == "--delay") {
      if (!value(text)) return std::nullopt;
      if (!ParseNumber(text, 0, 600000, number)) {
        error = "--delay wants milliseconds from 0 to 600000, not \"" + text + "\"";
        return std::nullopt;
      }
      options.delayMs = static_cast<int>(number);
    } else if (name == "--from") {
      if (!value(text)) return std::nullopt;
      if (!ParseAddress(text, address) || !IsLabAddress(address)) {
        error = "--from wants a lab address in 198.18.0.0/15, not \"" + text + "\"";
        return std::nullopt;
      }
      options.from = address;
    } else if (name == "--identifier" || name == "--quote-source-port") {
      if (!value(text)) return std::nullopt;
      if (!ParseNumber(text, 0, 65535, number)) {
        error = name + " wants a number from 0 to 65535, not \"" + text + "\"";
        return std::nullopt;
      }
      (name == "--identifier" ? options.identifier : options.quoteSourcePort) =
          static_cast<uint16_t>(number);
    } else if (name == "--mask") {
      if (!value(text)) return std::nullopt;
      if (!ParseAddress(text, address)) {
        error = "--mask wants a dotted mask such as 255.255.255.0, not \"" + text + "\"";
        return std::nullopt;
      }
      options.mask = address;
    } else if (name == "--only") {
      if (!value(text)) return std::nullopt;
      if (!ParseNumber(text, 1, 1000000, number)) {
        error = "--only wants a request number from 1, not \"" + text + "\"";
        return std::nullopt;
      }
      options.only = static_cast<int>(number);
    } else if (name == "--ttl") {
      if (!value(text)) return std::nullopt;
      if (!ParseNumber(text, 1, 255, number)) {
        error = "--ttl wants 1 to 255, not \"" + text + "\"";
        return std::nullopt;
      }
      options.ttl = static_cast<int>(number);
    } else {
      error = "unknown option \"" + name + "\"\n" + ResponderUsage();
      return std::nullopt;
    }
  }
  if (options.quoteSourcePort && !options.udpUnreachable && !options.timeExceeded) {
    error = "--quote-source-port only applies with --udp-unreachable or --time-exceeded";
    return std::nullopt;
  }
  if (options.timeExceeded && (options.udpUnreachable || !options.answerEcho)) {
    error = "--time-exceeded answers echo and UDP itself: not with --udp-unreachable or --kernel-echo";
    return std::nullopt;
  }
  return options;
}

}  // namespace lab
