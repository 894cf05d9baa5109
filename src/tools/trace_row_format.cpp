#include "tools/trace_row_format.h"

#include <cstdio>

#include "net/icmp_packet.h"
#include "net/icmp_result_text.h"
#include "net/ipv4_address.h"
#include "net/round_trip.h"
#include "workers/result_row.h"

namespace vireo {

std::string_view ProtocolSuffix(int32_t protocol) {
  return protocol == kProtocolIcmp ? " ( ICMP )" : " ( UDP )";
}

TraceRow FormatTraceRow(const HopRecord& record, std::string_view name) {
  TraceRow row;
  char text[32];
  std::snprintf(text, sizeof text, "%5u", static_cast<unsigned>(record.hop));
  row.number = text;
  if (record.type == kHopTimedOut) {
    row.state = kRowHopTimeout;
    row.address = kUnknownName;
    row.status = kTimeoutText;
    return row;
  }
  row.address = FormatPaddedAddress(record.responder);
  row.name = name;
  std::snprintf(text, sizeof text, "%5ums", static_cast<unsigned>(RowMilliseconds(record.rttUs, record.sendTick, record.receiveTick)));
  row.time = text;
  row.rttMicroseconds = RowMicroseconds(record.rttUs, record.sendTick, record.receiveTick);
  const std::string_view suffix = ProtocolSuffix(record.protocol);
  switch (record.type) {
    case kIcmpEchoReply:
      row.state = kRowArrived;
      row.status = "到着";
      break;
    case kIcmpTimeExceeded:
      row.state = kRowRouter;
      break;
    default:
      row.state = kRowTraceError;
      row.status = IcmpResultText(record.type, record.code);
      break;
  }
  row.status += suffix;
  return row;
}

}  // namespace vireo
