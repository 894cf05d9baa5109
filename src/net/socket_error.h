#pragma once

#include <cstdint>

#include "net/result_code.h"

// The thread's last socket error, always a Winsock-numbered code: every errno
// and resolver error is mapped here once, so a raw errno never travels as a
// result code (errno 1 would read as "stopped by the user").
namespace vireo {

inline constexpr int32_t kUnmappedErrorCode = kResultGeneralError;

int32_t LastSocketError();
void SetLastSocketError(int32_t code);
// The code a failed operation left; never 0, which would read as success.
int32_t LastFailureCode();

// errno value to its Winsock number; unmapped values become 9998.
int32_t WinsockCodeFromErrno(int errnoValue);
// h_errno / gethostbyname_r error to its Winsock number (11001..11004).
int32_t WinsockCodeFromResolver(int resolverError);

// Stores the mapped form of the current errno; returns false so that socket
// operations can end with `return FailWithErrno();`.
bool FailWithErrno();

}  // namespace vireo
