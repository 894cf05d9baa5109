#include "tools/ping_row_format.h"

#include <cstdio>

#include "net/icmp_packet.h"
#include "net/icmp_result_text.h"
#include "net/ipv4_address.h"
#include "net/round_trip.h"

namespace vireo {
namespace {

std::string Printed(const char* format, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string PingNumberText(int32_t number) { return Printed("%5u", static_cast<unsigned>(number)); }

std::optional<PingRow> FormatPingRow(const TimedReply& entry, const ProbeSlot& slot,
                                     const PingDisplay& display) {
  const ProbeReply& reply = entry.reply;
  PingRow row;
  row.number = PingNumberText(reply.sequence + display.firstNumber);

  if (reply.type == kTimeoutEntry) {
    if (!display.showTimeouts) return std::nullopt;
    row.state = kRowTimeout;
    row.status = kTimeoutText;
    return row;
  }

  if (reply.type == kLinkAnswerEntry) {
    row.state = kRowLinkOnly;
    row.status = kLinkOnlyText;
    row.address = FormatPaddedAddress(reply.responder);
    row.wantsName = display.showNames;
    return row;
  }

  // A request to a group is answered by its members, each from its own address.
  const bool fromProbed = reply.responder == slot.destination || slot.destination.IsMulticast();
  if (reply.type == kIcmpEchoReply && fromProbed) {
    row.state = kRowOk;
    row.status = kPingOkText;
  } else if (!display.showErrors) {
    return std::nullopt;
  } else if (reply.type == kIcmpEchoReply) {
    row.state = kRowError;
    row.status = kOtherAddressText;
  } else if (reply.type == kIcmpDestinationUnreachable || reply.type == kIcmpTimeExceeded ||
             reply.type == kIcmpParameterProblem) {
    row.state = kRowError;
    row.status = IcmpResultText(reply.type, reply.code);
  } else {
    return std::nullopt;
  }
  row.address = FormatPaddedAddress(reply.responder);
  row.wantsName = display.showNames;
  row.time = Printed("%5ums", RowMilliseconds(reply.rttUs, slot.sendTick, entry.receiveTick));
  row.rttMicroseconds = RowMicroseconds(reply.rttUs, slot.sendTick, entry.receiveTick);
  row.ttl = Printed("%3u", reply.ttl);
  return row;
}

}  // namespace vireo
