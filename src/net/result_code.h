#pragma once

#include <cstdint>

// Result codes a run can end with and the message ids the window shows for
// them; the socket errors keep their Winsock numbers.
namespace vireo {

inline constexpr int32_t kResultStopped = 1;               // stopped by the user; no message
inline constexpr int32_t kContinueQuestion = 1030;         // host not confirmed: go on?
inline constexpr int32_t kNoEchoRightReason = 4123;        // its reason: no echo could be sent

// The probe target's check (CheckProbeTarget) and the host search's checks.
inline constexpr int32_t kUnknownAddress = 4098;       // 0.0.0.0, 255.255.255.255 or no address
inline constexpr int32_t kMaskUnavailable = 4099;      // mask query unanswered
inline constexpr int32_t kSubnetTooLarge = 4100;       // more than 1022 hosts
inline constexpr int32_t kNotClassAToC = 4101;         // class D, E or beyond
inline constexpr int32_t kMaskDoesNotFitClass = 4102;  // class C with a shorter mask

// The host search in IPv6: a range beyond /120, a range without its prefix,
// and a link-local multicast group without the interface to send it on.
inline constexpr int32_t kIPv6RangeTooLarge = 4104;
inline constexpr int32_t kIPv6PrefixMissing = 4105;
inline constexpr int32_t kNoInterfaceForGroup = 4106;
// A run that stopped at the most rows one run may show, and a name whose
// resolver never answered (not a name that does not exist).
inline constexpr int32_t kRowLimitReached = 4120;
inline constexpr int32_t kResolverNoAnswer = 4121;
// The access error's second line: the right that was missing and how to
// grant it ("%1": the command that gives raw sockets).
inline constexpr int32_t kEchoRightHint = 4124;
inline constexpr int32_t kMaskRightHint = 4125;

// Typed targets refused before a run (CheckTypedTarget): an IPv4 prefix or
// mask outside the sweep's /22 to /30, and a zone on an address that is not
// link-scoped.
inline constexpr int32_t kPrefixOutOfRange = 4130;
inline constexpr int32_t kZoneOnGlobalAddress = 4131;
inline constexpr int32_t kResultThreadStartFailed = 9997;
inline constexpr int32_t kResultGeneralError = 9998;
inline constexpr int32_t kResultOutOfMemory = 9999;

inline constexpr int32_t kWsaAccessDenied = 10013;       // WSAEACCES
inline constexpr int32_t kWsaAddressFamilyNotSupported = 10047;  // WSAEAFNOSUPPORT
inline constexpr int32_t kWsaAddressNotAvailable = 10049;  // WSAEADDRNOTAVAIL
inline constexpr int32_t kWsaTimedOut = 10060;           // WSAETIMEDOUT
inline constexpr int32_t kWsaConnectionRefused = 10061;  // WSAECONNREFUSED
inline constexpr int32_t kWsaTryAgain = 11002;           // WSATRY_AGAIN: the resolver did not answer

}  // namespace vireo
