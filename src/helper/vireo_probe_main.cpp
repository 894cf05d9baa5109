// vireo-probe: the only file that is given CAP_NET_RAW. The program starts
// it with one end of a SOCK_SEQPACKET socket pair as standard input when a
// run needs raw sockets that the program itself may not open.
#include <sys/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "helper/probe_helper.h"

namespace {

// CAP_NET_RAW alone in the permitted and effective sets (when the file gave
// it), nothing inheritable or ambient, and the bounding set emptied where
// the process may (CAP_SETPCAP, that is when root runs it).
bool KeepOnlyNetRaw() {
  cap_t current = cap_get_proc();
  if (current == nullptr) return false;
  cap_flag_value_t raw = CAP_CLEAR;
  cap_flag_value_t setpcap = CAP_CLEAR;
  const bool read = cap_get_flag(current, CAP_NET_RAW, CAP_PERMITTED, &raw) == 0 &&
                    cap_get_flag(current, CAP_SETPCAP, CAP_EFFECTIVE, &setpcap) == 0;
  cap_free(current);
  if (!read) return false;
  if (setpcap == CAP_SET) {
    for (cap_value_t c = 0; c < static_cast<cap_value_t>(cap_max_bits()); ++c) {
      if (cap_drop_bound(c) != 0) return false;
    }
  }
  cap_t wanted = cap_init();
  if (wanted == nullptr) return false;
  const cap_value_t netRaw[] = {CAP_NET_RAW};
  bool set = true;
  if (raw == CAP_SET) {
    set = cap_set_flag(wanted, CAP_PERMITTED, 1, netRaw, CAP_SET) == 0 &&
          cap_set_flag(wanted, CAP_EFFECTIVE, 1, netRaw, CAP_SET) == 0;
  }
  set = set && cap_set_proc(wanted) == 0;
  cap_free(wanted);
  // With nothing inheritable the kernel has emptied the ambient set already.
  cap_reset_ambient();
  return set;
}

bool StartedByTheProgram() {
  int type = 0;
  int domain = 0;
  socklen_t length = sizeof type;
  if (getsockopt(STDIN_FILENO, SOL_SOCKET, SO_TYPE, &type, &length) != 0) return false;
  length = sizeof domain;
  return getsockopt(STDIN_FILENO, SOL_SOCKET, SO_DOMAIN, &domain, &length) == 0 &&
         type == SOCK_SEQPACKET && domain == AF_UNIX;
}

}  // namespace

int main(int argc, char** /*argv*/) {
  // Nothing of the starter's reaches the probing but the socket pair.
  close_range(3, ~0U, 0);
  clearenv();
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || !KeepOnlyNetRaw()) {
    std::fputs("vireo-probe: 権限を絞れませんでした。\n", stderr);
    return 1;
  }
  if (argc != 1 || !StartedByTheProgram()) {
    std::fputs("vireo-probe: vireo が起動するプログラムです (標準入力にソケットペア)。\n", stderr);
    return 2;
  }
  return vireo::ProbeHelper(STDIN_FILENO).Serve();
}
