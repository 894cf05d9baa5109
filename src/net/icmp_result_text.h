#pragma once

#include <string>

namespace vireo {

// Japanese text of an ICMP type and code as shown in the result list, UTF-8;
// empty for a type or code without one.
std::string IcmpResultText(int type, int code);

}  // namespace vireo
