#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The rules a typed target must pass before any run starts, the same for the
// window and the report mode, so that both refuse the same text with the
// same message before a probe leaves.
namespace vireo {

struct TargetCheck {
  int32_t result = 0;  // 0, or the message id that refuses the target
  std::string target;  // the target with the blanks around it removed
};

// Blanks (space, tab, line ends, VT, FF) around the target are dropped, as the window always
// did; a blank or a control character inside it is refused (4098), as ping
// refuses "198.18.0.1 198.18.0.2": no address or host name holds one. A zone
// ("%eth0") belongs to a link-scoped IPv6 address (fe80::/10, ff02::/16);
// on any other address it is refused (kZoneOnGlobalAddress). With
// `hostSearch` a prefix or a dotted mask after '/' must lie in the sweep's
// range: /22 to /30 for IPv4 (kPrefixOutOfRange), /120 to /128 for an IPv6
// address (kIPv6RangeTooLarge). Text after the slash that is no prefix nor
// mask is left to the mask parser, and a name's prefix beyond /32 to the
// engine, which knows the name's family.
TargetCheck CheckTypedTarget(std::string_view text, bool hostSearch);

}  // namespace vireo
