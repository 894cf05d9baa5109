#include "tools/host_search_target.h"

#include <arpa/inet.h>

#include <charconv>

#include "net/ip_address.h"
#include "tools/ipv6_range.h"

namespace vireo {
namespace {

std::optional<int> WholeNumber(std::string_view text, int maximum) {
  int value = 0;
  if (text.empty() || text.size() > 3 || text[0] < '0' || text[0] > '9') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > maximum) {
    return std::nullopt;
  }
  return value;
}

uint32_t PrefixMask(int length) {
  const uint32_t host = length == 0 ? 0 : 0xFFFFFFFFu << (32 - length);
  return htonl(host);
}

std::optional<uint32_t> DottedMask(std::string_view text) {
  uint32_t host = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = part < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    const std::optional<int> octet = WholeNumber(text.substr(0, dot), 255);
    if (!octet) return std::nullopt;
    host = host << 8 | static_cast<uint32_t>(*octet);
    text.remove_prefix(part < 3 ? dot + 1 : dot);
  }
  // Contiguous: the host part is all ones below all zeros.
  const uint32_t hostPart = ~host;
  if ((hostPart & (hostPart + 1)) != 0) return std::nullopt;
  return htonl(host);
}

}  // namespace

std::optional<HostSearchTarget> ParseHostSearchTarget(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return HostSearchTarget{std::string(text), std::nullopt};
  const std::string_view maskText = text.substr(slash + 1);
  const std::string_view host = text.substr(0, slash);
  const bool dotted = host.find_first_not_of("0123456789.") == std::string_view::npos;
  if (slash > 0 && (IPv6LiteralText(host) ||
                    (!dotted && ParseIPv6Prefix(maskText) > 32))) {
    return HostSearchTarget{std::string(host), std::nullopt, true};
  }
  std::optional<uint32_t> mask;
  if (maskText.find('.') == std::string_view::npos) {
    if (const std::optional<int> length = WholeNumber(maskText, 32)) mask = PrefixMask(*length);
  } else {
    mask = DottedMask(maskText);
  }
  if (!mask || slash == 0) return std::nullopt;
  return HostSearchTarget{std::string(text.substr(0, slash)), mask};
}

std::optional<std::string> EngineMaskText(std::string_view text) {
  const std::optional<HostSearchTarget> target = ParseHostSearchTarget(text);
  if (target && target->prefixForEngine) return std::string(text.substr(text.find('/')));
  if (text.find('/') == std::string_view::npos && IPv6LiteralText(text)) return "none";
  return std::nullopt;
}

}  // namespace vireo
