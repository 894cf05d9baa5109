#pragma once

#include <cstdint>

// A row's RowState: the number of its icon in the list's image list. The
// engines choose it, the window draws it, the exports name it.
namespace vireo {

enum RowState : int32_t {
  kRowTimeout = 0,      // connection test, host search: no answer
  kRowError = 1,        // connection test, host search: other address or ICMP error
  kRowOk = 2,           // connection test, host search: echo reply
  kRowRouter = 3,       // route trace: time exceeded from a router
  kRowHopTimeout = 4,   // route trace: no answer at this hop
  kRowArrived = 5,      // route trace: the target answered
  kRowTraceError = 6,   // route trace: any other ICMP answer
  kRowNameLookup = 7,   // name lookup: every row
  kRowPortOpen = 8,     // service search: port open
  kRowPortClosed = 9,   // service search: port refused or closed
  kRowPortError = 10,   // service search: error
  kRowLinkOnly = 11,    // host search: on the link, no answer to the echo
};

inline constexpr int kRowStateCount = 12;

}  // namespace vireo
