#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/ping_probe_ledger.h"
#include "tools/ping_reply_queue.h"
#include "workers/result_row.h"
#include "workers/row_state.h"

// The rows of the connection test and the host search: which queue entries
// become rows, with which icon and texts (UTF-8, in list column order).
namespace vireo {

inline constexpr const char* kPingOkText = "ＯＫ";
inline constexpr const char* kOtherAddressText = "別アドレスから応答";
// A host present on the link that gave no echo reply (or was never asked).
inline constexpr const char* kLinkOnlyText = "リンク上に存在 ( エコー応答なし )";
// The maker column of an address its owner chose (randomised on phones and
// laptops), which names no maker.
inline constexpr const char* kLocallyAdministeredText = "ローカル管理アドレス";

struct PingDisplay {
  bool showNames = true;     // look up each answering address
  bool showTimeouts = true;  // a row for a probe that got no answer
  bool showErrors = true;    // rows for ICMP errors and answers from elsewhere
  int32_t firstNumber = 1;   // the number of the first probe: its address's offset in a range
};

struct PingRow {
  int32_t state = 0;
  std::string number;   // "%5u" of the probe's index + PingDisplay::firstNumber
  std::string address;  // padded responder address; empty for a timeout
  bool wantsName = false;  // the name column is to be looked up for `address`
  std::string time;     // "%5ums"
  std::string ttl;      // "%3u"
  std::string status;
  int64_t rttMicroseconds = kNoRoundTrip;  // what `time` shows, in microseconds
  std::string hardwareAddress = {};  // a host on the link: "00:d0:ef:12:34:56"
  std::string maker = {};            // its maker's name, or kLocallyAdministeredText
};

// The "No" column's text of a number: "%5u".
std::string PingNumberText(int32_t number);

// The row for one queue entry, or nothing when the display flags hide it.
// A host present only on the link is always shown.
// `slot` is the slot of the probe the entry answers.
std::optional<PingRow> FormatPingRow(const TimedReply& entry, const ProbeSlot& slot,
                                     const PingDisplay& display);

}  // namespace vireo
