#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/hop_record.h"
#include "workers/result_row.h"
#include "workers/row_state.h"

// The result-list row of one hop record, as UTF-8 texts; PostResultRow cuts
// them to the column widths (the status keeps 35 bytes of code page 932).
namespace vireo {

struct TraceRow {
  int32_t state = 0;
  std::string number;   // "%5u" of the hop
  std::string address;  // padded responder, or "＜不明＞"
  std::string name;     // host name, empty when names are off
  std::string time;     // "%5ums"
  std::string status;
  int64_t rttMicroseconds = kNoRoundTrip;  // what `time` shows, in microseconds
};

// " ( ICMP )" for an ICMP probe, " ( UDP )" otherwise.
std::string_view ProtocolSuffix(int32_t protocol);

// name: the responder's host name when names are shown, else empty; a
// timeout row never shows one.
TraceRow FormatTraceRow(const HopRecord& record, std::string_view name);

}  // namespace vireo
