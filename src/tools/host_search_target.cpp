#include "tools/host_search_target.h"

#include <arpa/inet.h>

#include <charconv>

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
  std::optional<uint32_t> mask;
  if (maskText.find('.') == std::string_view::npos) {
    if (const std::optional<int> length = WholeNumber(maskText, 32)) mask = PrefixMask(*length);
  } else {
    mask = DottedMask(maskText);
  }
  if (!mask || slash == 0) return std::nullopt;
  return HostSearchTarget{std::string(text.substr(0, slash)), mask};
}

}  // namespace vireo
