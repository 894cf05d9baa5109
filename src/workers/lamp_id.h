#pragma once

// The four activity lamps under the list, by the number a tool thread
// switches them with.
namespace vireo {

enum LampId : int {
  kLampNameLookup = 1,   // "NS Lookup": a host or service name lookup
  kLampWaitingData = 2,  // "表示待データ": results wait to become rows
  kLampSend = 3,         // "送信スレッド": the sending side is active
  kLampReceive = 4,      // "受信スレッド": the receiving side is active
};

inline constexpr int kLampCount = kLampReceive - kLampNameLookup + 1;

}  // namespace vireo
