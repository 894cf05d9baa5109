#include "net/helper_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "net/result_code.h"
#include "net/socket_error.h"

#ifndef VIREO_HELPER_FROM_BINDIR
#define VIREO_HELPER_FROM_BINDIR "../libexec/vireo/vireo-probe"
#endif

namespace vireo {
namespace {

namespace protocol = probe_protocol;

// Each request is answered at once, but for a send the helper may wait out
// its rate and the kernel's 1 s send time-out.
constexpr int kAnswerWaitMs = 5000;

std::mutex pathMutex;
std::string& PathForTesting() {
  static std::string path;
  return path;
}

bool Executable(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string ProbeHelperPath() {
  {
    std::lock_guard lock(pathMutex);
    if (!PathForTesting().empty()) return PathForTesting();
  }
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = executable.parent_path();
  for (const std::filesystem::path& candidate :
       {(folder / VIREO_HELPER_FROM_BINDIR).lexically_normal(), folder / "vireo-probe"}) {
    if (Executable(candidate)) return candidate;
  }
  return {};
}

std::string ProbeHelperHintPath() {
  if (std::string found = ProbeHelperPath(); !found.empty()) return found;
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return (executable.parent_path() / VIREO_HELPER_FROM_BINDIR).lexically_normal();
}

void SetProbeHelperPathForTesting(std::string path) {
  std::lock_guard lock(pathMutex);
  PathForTesting() = std::move(path);
}

HelperChannel::~HelperChannel() { Close(); }

bool HelperChannel::Start(const std::string& path) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 leaves the copy without close-on-exec: the helper's standard input.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
  char* const noEnvironment[] = {nullptr};
  const int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, noEnvironment);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(ends[0]);
    return false;
  }
  socket_ = ends[0];
  return true;
}

int32_t HelperChannel::Open(const IpAddress& localAddress) {
  Close();
  const std::string path = ProbeHelperPath();
  if (path.empty() || !Start(path)) return kHelperUnavailable;
  protocol::Request request;
  request.kind = protocol::RequestKind::kOpen;
  request.address = localAddress;
  int32_t code = 0;
  if (!Ask(request, code)) code = kHelperUnavailable;
  if (code != 0) Close();
  return code;
}

bool HelperChannel::SendEcho(const IpAddress& target, int ttl, uint16_t sequence,
                             uint32_t payloadLength) {
  protocol::Request request;
  request.kind = protocol::RequestKind::kEcho;
  request.address = target;
  // What the helper refuses fails as the kernel's setsockopt() would.
  if (ttl < 1 || ttl > 255) {
    SetLastSocketError(WinsockCodeFromErrno(EINVAL));
    return false;
  }
  request.ttl = static_cast<uint8_t>(ttl);
  request.sequence = sequence;
  request.payloadLength = payloadLength;
  int32_t code = 0;
  if (!Ask(request, code)) return false;
  if (code != 0) SetLastSocketError(code);
  return code == 0;
}

bool HelperChannel::SendMaskRequest(uint32_t target, uint16_t sequence) {
  protocol::Request request;
  request.kind = protocol::RequestKind::kMask;
  request.address = IpAddress::FromIPv4(target);
  request.sequence = sequence;
  int32_t code = 0;
  if (!Ask(request, code)) return false;
  if (code != 0) SetLastSocketError(code);
  return code == 0;
}

bool HelperChannel::Ask(protocol::Request request, int32_t& code) {
  if (socket_ < 0) {
    SetLastSocketError(WinsockCodeFromErrno(ENOTCONN));
    return false;
  }
  request.requestId = nextRequestId_++;
  const protocol::RequestBytes bytes = protocol::EncodeRequest(request);
  while (send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) {
    if (errno != EINTR) return FailWithErrno();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  for (;;) {
    const protocol::Done* done = nullptr;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadMessages(static_cast<int>(left.count()), &done)) {
      SetLastSocketError(WinsockCodeFromErrno(ECONNRESET));
      return false;
    }
    if (done != nullptr && done->requestId == request.requestId) {
      code = done->code;
      return true;
    }
  }
}

bool HelperChannel::ReadMessages(int timeoutMs, const protocol::Done** done) {
  pollfd watched{socket_, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&watched, 1, timeoutMs)) < 0 && errno == EINTR) {
  }
  if (ready <= 0) return ready == 0 && done == nullptr;
  for (;;) {
    uint8_t bytes[protocol::kLargestMessage + 1];
    const ssize_t received = recv(socket_, bytes, sizeof bytes, MSG_DONTWAIT);
    if (received < 0) return errno == EAGAIN || errno == EINTR;
    if (received == 0) return false;  // the helper ended
    const std::optional<protocol::HelperMessage> message =
        protocol::DecodeHelperMessage(bytes, static_cast<std::size_t>(received));
    if (!message) continue;
    if (message->kind == protocol::ReplyKind::kAnswer) {
      answers_.push_back(message->answer);
    } else if (done != nullptr) {
      lastDone_ = message->done;
      *done = &lastDone_;
      return true;
    }
  }
}

bool HelperChannel::Receive(ClassifyMode mode, ProbeReply& reply) {
  reply = ProbeReply{};
  if (socket_ >= 0 && answers_.empty() && !ReadMessages(0, nullptr)) {
    SetLastSocketError(WinsockCodeFromErrno(ECONNRESET));
    return false;
  }
  while (!answers_.empty()) {
    const protocol::Answer answer = answers_.front();
    answers_.pop_front();
    if (answer.mode == mode) {
      reply = answer.reply;
      return true;
    }
  }
  reply.type = kNothingPending;
  return true;
}

void HelperChannel::Close() {
  answers_.clear();
  if (socket_ >= 0) {
    close(socket_);
    socket_ = -1;
  }
  if (pid_ > 0) {
    // It ends as soon as it sees its end closed.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
}

}  // namespace vireo
