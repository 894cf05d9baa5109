#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <string>

#include "net/probe_protocol.h"
#include "net/datagram_classifier.h"
#include "net/ip_address.h"
#include "net/probe_reply.h"

// The program's end of vireo-probe: starts the helper with one end of a
// socket pair, asks it for a raw socket and for probes, and keeps the
// classified answers it passes on until the probe layer takes them. Used by
// one thread; failures leave the Winsock code as LastSocketError().
namespace vireo {

// Open's code when there is no helper, or it could not be started or did
// not answer: the probe layer then goes on as if it had none.
inline constexpr int32_t kHelperUnavailable = -1;

class HelperChannel {
 public:
  HelperChannel() = default;
  ~HelperChannel();
  HelperChannel(const HelperChannel&) = delete;
  HelperChannel& operator=(const HelperChannel&) = delete;

  // Starts the helper and has it open a raw socket of the local address's
  // family bound to it: 0, the helper's error code (10013 without the
  // capability), or kHelperUnavailable; anything but 0 leaves it closed.
  int32_t Open(const IpAddress& localAddress);
  bool SendEcho(const IpAddress& target, int ttl, uint16_t sequence, uint32_t payloadLength);
  bool SendMaskRequest(uint32_t target, uint16_t sequence);
  // The first answer of this mode, dropping those of other modes before it;
  // reply.type is kNothingPending when none is there. rttUs is the helper's.
  bool Receive(ClassifyMode mode, ProbeReply& reply);
  // Answers already read from the socket, which a poll() would not show.
  bool HasQueuedAnswers() const { return !answers_.empty(); }
  int Handle() const { return socket_; }
  pid_t HelperPid() const { return pid_; }
  // Closes the program's end (the helper then ends) and reaps the helper.
  void Close();

 private:
  bool Start(const std::string& path);
  // Sends a request and waits for its outcome, keeping answers met on the way.
  bool Ask(probe_protocol::Request request, int32_t& code);
  // Reads what the helper sent, waiting up to timeoutMs for the first
  // message; false when the helper is gone.
  bool ReadMessages(int timeoutMs, const probe_protocol::Done** done);

  int socket_ = -1;
  pid_t pid_ = -1;
  uint32_t nextRequestId_ = 1;
  std::deque<probe_protocol::Answer> answers_;
  probe_protocol::Done lastDone_;
};

// Where vireo-probe is: beside the real path of this process's executable,
// at the install's libexec place (../libexec/vireo/vireo-probe from bin/) or,
// in a build tree, in the same folder; empty when neither exists.
std::string ProbeHelperPath();

// Where an administrator gives the capability: the helper found, else the
// install's place for it beside this executable.
std::string ProbeHelperHintPath();

// Tests name a helper copy they gave the capability. A function, not an
// environment variable: nothing a user of the installed program sets can
// reach it, and the helper it names gets no more rights than its own file
// gives anyone who runs it directly.
void SetProbeHelperPathForTesting(std::string path);

}  // namespace vireo
