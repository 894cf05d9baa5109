#include "net/socket_error.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>
#include <thread>

namespace vireo {
namespace {

TEST(WinsockCodeFromErrno, MapsEveryErrnoToItsWinsockNumber) {
  const std::pair<int, int32_t> cases[] = {
      {0, 0},
      {EINTR, 10004},           {EBADF, 10009},         {EACCES, 10013},
      {EPERM, 10013},           {EFAULT, 10014},        {EINVAL, 10022},
      {EMFILE, 10024},          {EAGAIN, 10035},        {EWOULDBLOCK, 10035},
      {EINPROGRESS, 10036},     {EALREADY, 10037},      {ENOTSOCK, 10038},
      {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},      {EPROTOTYPE, 10041},
      {ENOPROTOOPT, 10042},     {EPROTONOSUPPORT, 10043},
      {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046},
      {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},    {EADDRNOTAVAIL, 10049},
      {ENETDOWN, 10050},        {ENETUNREACH, 10051},   {ENETRESET, 10052},
      {ECONNABORTED, 10053},    {ECONNRESET, 10054},    {ENOBUFS, 10055},
      {EISCONN, 10056},         {ENOTCONN, 10057},      {ESHUTDOWN, 10058},
      {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},     {ECONNREFUSED, 10061},
      {ELOOP, 10062},           {ENAMETOOLONG, 10063},  {EHOSTDOWN, 10064},
      {EHOSTUNREACH, 10065},    {ENOTEMPTY, 10066},     {EDQUOT, 10069},
      {ESTALE, 10070},          {EREMOTE, 10071},
      // Without a Winsock twin: the generic error, never the raw errno.
      {ENOENT, 9998},           {ENOMEM, 9998},         {EIO, 9998},
  };
  for (const auto& [errnoValue, code] : cases) {
    EXPECT_EQ(WinsockCodeFromErrno(errnoValue), code) << errnoValue;
  }
}

TEST(WinsockCodeFromResolver, MapsResolverErrors) {
  EXPECT_EQ(WinsockCodeFromResolver(HOST_NOT_FOUND), 11001);
  EXPECT_EQ(WinsockCodeFromResolver(TRY_AGAIN), 11002);
  EXPECT_EQ(WinsockCodeFromResolver(NO_RECOVERY), 11003);
  EXPECT_EQ(WinsockCodeFromResolver(NO_DATA), 11004);
  EXPECT_EQ(WinsockCodeFromResolver(-5), 9998);
}

TEST(LastSocketError, IsPerThreadAndFailWithErrnoStoresTheMappedCode) {
  errno = EPERM;
  EXPECT_FALSE(FailWithErrno());
  EXPECT_EQ(LastSocketError(), 10013);
  std::thread other([] {
    EXPECT_EQ(LastSocketError(), 0);
    SetLastSocketError(10060);
  });
  other.join();
  EXPECT_EQ(LastSocketError(), 10013);
}

}  // namespace
}  // namespace vireo
