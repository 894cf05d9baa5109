#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "net/probe_socket.h"
#include "net/socket_error.h"
#include "tests/net/socket_test_support.h"
#include "text/string_table.h"

namespace vireo {
namespace {

// Opens a ProbeSocket in a child that has given up root and every
// capability, as a normal user without cap_net_raw would run it, and returns
// the code the open left (0 when it succeeded).
int32_t OpenCodeWithoutRawRights() {
  int channel[2];
  if (pipe(channel) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    int32_t code = -1;
    // Dropping from root to nobody clears the capability sets as well.
    if (setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0) {
      ProbeSocket socket;
      code = socket.Open() ? 0 : LastSocketError();
    }
    [[maybe_unused]] auto written = write(channel[1], &code, sizeof code);
    _exit(0);
  }
  close(channel[1]);
  int32_t code = -1;
  if (read(channel[0], &code, sizeof code) != sizeof code) code = -1;
  close(channel[0]);
  waitpid(child, nullptr, 0);
  return code;
}

TEST(RawSocketRights, WithoutCapNetRawOpenFailsWithTheAccessMessage) {
  if (geteuid() != 0) {
    if (testing::LabRequired()) FAIL() << "needs root to drop to a plain user";
    GTEST_SKIP() << "needs root to drop to a plain user";
  }
  const int32_t code = OpenCodeWithoutRawRights();
  EXPECT_EQ(code, 10013);
  EXPECT_EQ(MessageTextForId(code), "ソケットエラーです。    Code: WSAEACCES");
}

}  // namespace
}  // namespace vireo
