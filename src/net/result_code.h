#pragma once

#include <cstdint>

// Result codes a run can end with and the message ids the window shows for
// them; the socket errors keep their Winsock numbers.
namespace vireo {

inline constexpr int32_t kContinueQuestion = 1030;         // host not confirmed: go on?
inline constexpr int32_t kResultThreadStartFailed = 9997;
inline constexpr int32_t kResultGeneralError = 9998;
inline constexpr int32_t kResultOutOfMemory = 9999;

inline constexpr int32_t kWsaAccessDenied = 10013;       // WSAEACCES
inline constexpr int32_t kWsaAddressFamilyNotSupported = 10047;  // WSAEAFNOSUPPORT
inline constexpr int32_t kWsaTimedOut = 10060;           // WSAETIMEDOUT
inline constexpr int32_t kWsaConnectionRefused = 10061;  // WSAECONNREFUSED

}  // namespace vireo
