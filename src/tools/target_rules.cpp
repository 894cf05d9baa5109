#include "tools/target_rules.h"

#include <arpa/inet.h>

#include <charconv>

#include "net/ip_address.h"
#include "net/ipv4_address.h"
#include "net/result_code.h"
#include "tools/ipv6_range.h"
#include "tools/subnet_plan.h"

namespace vireo {
namespace {

// Single-byte white space, as the window trims it.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A prefix length 0 to 32, or a dotted mask's length; -1 for a dotted mask
// that is not contiguous, nullopt for text that is neither.
std::optional<int> IPv4PrefixOf(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.find('.') == std::string_view::npos) {
    if (text.size() > 2) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 32) return std::nullopt;
    return value;
  }
  const std::string terminated(text);
  in_addr mask{};
  if (inet_pton(AF_INET, terminated.c_str(), &mask) != 1) return std::nullopt;
  return MaskPrefixLength(mask.s_addr);
}

}  // namespace

TargetCheck CheckTypedTarget(std::string_view text, bool hostSearch) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  TargetCheck check{0, std::string(text)};
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == 0x7F) {
      check.result = kUnknownAddress;
      return check;
    }
  }
  const std::size_t slash = hostSearch ? text.find('/') : std::string_view::npos;
  const std::string_view host = text.substr(0, slash);
  const std::optional<std::string> literal = IPv6LiteralText(host);
  if (literal) {
    const std::size_t percent = literal->find('%');
    if (percent != std::string::npos) {
      const std::optional<IpAddress> address = IpAddress::Parse(literal->substr(0, percent));
      if (address && address->IsIPv6() && !address->IsLinkLocal()) {
        check.result = kZoneOnGlobalAddress;
        return check;
      }
    }
  }
  if (slash == std::string_view::npos) return check;
  const std::string_view prefix = text.substr(slash + 1);
  if (literal) {
    if (ParseIPv6Prefix(prefix) < kShortestIPv6Prefix) check.result = kIPv6RangeTooLarge;
    return check;
  }
  const std::optional<int> length = IPv4PrefixOf(prefix);
  if (length && (*length < kShortestPrefix || *length > kLongestPrefix)) check.result = kPrefixOutOfRange;
  return check;
}

}  // namespace vireo
