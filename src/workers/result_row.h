#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "net/ip_address.h"

// One row of the result list as a tool thread builds it: the row's icon
// number and eight NUL-terminated code page 932 texts, one per list column
// (the last two only in the host search), and the round-trip time behind the
// row's time text, for the exports.
namespace vireo {

inline constexpr int64_t kNoRoundTrip = -1;

struct ResultRow {
  int32_t state = 0;      // RowState: the row's icon number 0-11
  char column0[8] = {};   // number, hop, port or address-list marker
  char column1[64] = {};  // address (padded IPv4, IPv6 text) or service name
  char column2[80] = {};  // host name or service information
  char column3[36] = {};
  char column4[36] = {};
  char column5[36] = {};
  char column6[64] = {};  // hardware address of a host on the link
  char column7[80] = {};  // its maker, or the mark of a locally administered address
  int64_t rttMicroseconds = kNoRoundTrip;  // the answer's round-trip time
  std::optional<IpAddress> probed;          // the host search: where the row's probe went

  static constexpr int kColumnCount = 8;
  // The bytes a column's text may take, its terminator included.
  static constexpr std::size_t kWidths[kColumnCount] = {8, 16, 80, 36, 36, 36, 64, 80};
  // The fields' sizes: column 1 also holds an IPv6 address with its zone.
  static constexpr std::size_t kSizes[kColumnCount] = {8, 64, 80, 36, 36, 36, 64, 80};
  // Columns 6 and 7, the host search's hardware address and maker.
  static constexpr int kHardwareAddressColumn = 6;
  static constexpr int kMakerColumn = 7;

  // Bytes of `text` (code page 932) that column `index` keeps, terminator
  // excluded: its width less one, or for an IPv6 address (the only text of
  // that column with a ':') the whole field.
  static std::size_t Room(int index, std::string_view text) {
    if (index == 1 && text.find(':') != std::string_view::npos) return kSizes[1] - 1;
    return kWidths[index] - 1;
  }

  char* Column(int index) {
    char* columns[kColumnCount] = {column0, column1, column2, column3,
                                   column4, column5, column6, column7};
    return columns[index];
  }
  const char* Column(int index) const { return const_cast<ResultRow*>(this)->Column(index); }
  std::string_view Text(int index) const { return Column(index); }
};

inline constexpr int kMaxRowsPerRun = 3000;

// What a row shows for a name or address that did not resolve.
inline constexpr const char* kUnknownName = "＜不明＞";
// The status of a probe that got no answer in time, in every mode's rows.
inline constexpr const char* kTimeoutText = "タイムアウト";

}  // namespace vireo
