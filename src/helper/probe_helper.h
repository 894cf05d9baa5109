#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "net/probe_protocol.h"
#include "net/icmp6_socket.h"
#include "net/probe_socket.h"
#include "net/round_trip.h"

// vireo-probe's work once it runs with CAP_NET_RAW alone: requests from the
// control socket (one SOCK_SEQPACKET end) are checked and carried out one
// at a time; answers on the raw socket that match a probe this helper sent
// go back classified, with their round trip from this helper's own send
// time and the kernel's receive time. Ends when the program's end closes.
namespace vireo {

class ProbeHelper {
 public:
  // Sends at most kBurst probes at once and kPerSecond on average; a faster
  // program waits. A host search's largest sweep fits in one burst.
  static constexpr int kBurst = 1024;
  static constexpr int kPerSecond = 1000;

  explicit ProbeHelper(int controlFd);

  // Serves until the control socket closes (0) or fails (1).
  int Serve();
  // One received request: checked, carried out, and the outcome sent back.
  void HandleRequest(const uint8_t* bytes, std::size_t size);

 private:
  int32_t Open(const probe_protocol::Request& request);
  int32_t SendProbe(const probe_protocol::Request& request);
  // Passes on every queued answer to our probes; false when the program
  // can no longer be told.
  bool ForwardAnswers();
  bool SendToProgram(const uint8_t* bytes, std::size_t size);
  void WaitForSendSlot();
  int RawHandle() const { return ipv6_ ? icmp6_.Handle() : raw_.Handle(); }

  int control_;
  bool open_ = false;
  bool ipv6_ = false;
  ProbeSocket raw_;
  Icmp6Socket icmp6_;
  std::vector<uint8_t> receiveBuffer_;
  // Send times by probe kind and sequence; only their answers pass.
  std::unordered_map<uint32_t, SendStamp> sent_;
  double sendTokens_ = kBurst;
  int64_t tokensAtNs_ = 0;
};

}  // namespace vireo
