#pragma once

#include <QString>

#include <cstdint>

// What a failed run says, in the window's message box and on the report
// mode's standard error alike.
namespace vireo {

// The line that follows the access error (10013): how to allow probing, by
// the capability on the helper vireo-probe or, except for the address mask
// request, which only a raw socket can send, by net.ipv4.ping_group_range.
QString AccessHintLine(bool maskQuery);

// Said once at start when the program's own file carries capabilities (an
// install from before the helper), which it has dropped.
QString ReinstallNotice();

// The string-table text of the code; the access error gets its hint line
// below the text. maskQuery: the run asked for the subnet mask.
QString RunErrorText(int32_t code, bool maskQuery);

}  // namespace vireo
