// vireo_lab_responder: answers ICMP inside a lab namespace the way a test
// scripts it (late, twice, from elsewhere, damaged, or not at all), where a
// kernel would always answer correctly. See tests/lab/README.md.
#include "reply_builder.h"
#include "responder_options.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using lab::Request;
using lab::RequestKind;
using lab::ResponderOptions;

// Marks the responder's own packets, so the nft rule that holds back the
// kernel's port unreachable lets them pass.
constexpr uint32_t kOwnMark = 0x76726c62;
const char* const kEchoIgnore = "/proc/sys/net/ipv4/icmp_echo_ignore_all";

void Log(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Only namespaces made with `ip netns add` (as every lab host is) count: the
// machine's own namespace is not among them.
bool InNamedNamespace() {
  struct stat own {};
  if (stat("/proc/self/ns/net", &own) != 0) return false;
  DIR* folder = opendir("/run/netns");
  if (folder == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(folder)) {
    struct stat named {};
    const std::string path = std::string("/run/netns/") + entry->d_name;
    if (entry->d_name[0] != '.' && stat(path.c_str(), &named) == 0 && named.st_ino == own.st_ino &&
        named.st_dev == own.st_dev) {
      found = true;
    }
  }
  closedir(folder);
  return found;
}

std::string ReadFirstLine(const char* path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

bool WriteValue(const char* path, const std::string& value) {
  std::ofstream file(path);
  file << value << '\n';
  file.flush();
  return static_cast<bool>(file);
}

int RunNft(const std::string& command, bool quiet = false) {
  const std::vector<std::string> argv = {"nft", command};
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, "nft", &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct PendingReply {
  std::vector<uint8_t> datagram;
  uint32_t destination;  // network order
  std::string description;
};

class Responder {
 public:
  explicit Responder(const ResponderOptions& options) : options_(options) {}

  bool Open(std::string& error);
  void Close();
  int Run(int signalFd);

 private:
  void Drain(int socket);
  void Handle(const uint8_t* datagram, size_t length, uint32_t localAddress);
  void SendDue();

  ResponderOptions options_;
  int icmpSocket_ = -1;
  int udpSocket_ = -1;
  int sendSocket_ = -1;
  int requests_ = 0;                  // requests of a kind it answers, for --only
  std::multimap<int64_t, PendingReply> pending_;  // by due time
  std::string oldEchoIgnore_;
  bool nftTable_ = false;
};

bool Responder::Open(std::string& error) {
  icmpSocket_ = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  sendSocket_ = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
  if (icmpSocket_ < 0 || sendSocket_ < 0) {
    error = std::string("cannot open raw sockets (needs CAP_NET_RAW): ") + std::strerror(errno);
    return false;
  }
  const int on = 1;
  setsockopt(icmpSocket_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  if (setsockopt(sendSocket_, SOL_SOCKET, SO_MARK, &kOwnMark, sizeof kOwnMark) != 0) {
    error = std::string("cannot mark the reply socket: ") + std::strerror(errno);
    return false;
  }
  if (options_.udpUnreachable || options_.timeExceeded) {
    udpSocket_ = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_UDP);
    if (udpSocket_ < 0) {
      error = std::string("cannot open a raw UDP socket: ") + std::strerror(errno);
      return false;
    }
    setsockopt(udpSocket_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    // Only the crafted port unreachable may reach the prober.
    const std::string rule =
        "table ip vireo_lab_responder { chain out { type filter hook output priority 0; "
        "icmp type destination-unreachable icmp code port-unreachable meta mark != " +
        std::to_string(kOwnMark) + " drop; }; }";
    RunNft("delete table ip vireo_lab_responder", true);
    if (RunNft(rule) != 0) {
      error = "cannot hold back the kernel's port unreachable (is nft installed?)";
      return false;
    }
    nftTable_ = true;
  }
  if (options_.answerEcho) {
    oldEchoIgnore_ = ReadFirstLine(kEchoIgnore);
    if (!WriteValue(kEchoIgnore, "1")) {
      error = std::string("cannot turn off the kernel's echo replies: ") + kEchoIgnore;
      return false;
    }
  }
  return true;
}

void Responder::Close() {
  if (!oldEchoIgnore_.empty()) WriteValue(kEchoIgnore, oldEchoIgnore_);
  if (nftTable_) RunNft("delete table ip vireo_lab_responder");
  for (int fd : {icmpSocket_, udpSocket_, sendSocket_}) {
    if (fd >= 0) close(fd);
  }
}

int Responder::Run(int signalFd) {
  Log("ready");
  for (;;) {
    pollfd fds[3] = {{signalFd, POLLIN, 0}, {icmpSocket_, POLLIN, 0}, {udpSocket_, POLLIN, 0}};
    timespec wait{};
    timespec* timeout = nullptr;
    if (!pending_.empty()) {
      const int64_t left = std::max<int64_t>(0, pending_.begin()->first - NowNs());
      wait.tv_sec = left / 1000000000;
      wait.tv_nsec = left % 1000000000;
      timeout = &wait;
    }
    if (ppoll(fds, udpSocket_ >= 0 ? 3 : 2, timeout, nullptr) < 0 && errno != EINTR) {
      Log(std::string("poll failed: ") + std::strerror(errno));
      return 1;
    }
    if (fds[0].revents != 0) {
      signalfd_siginfo info{};
      if (read(signalFd, &info, sizeof info) > 0) Log("stopped by signal " + std::to_string(info.ssi_signo));
      return 0;
    }
    if (fds[1].revents != 0) Drain(icmpSocket_);
    if (udpSocket_ >= 0 && fds[2].revents != 0) Drain(udpSocket_);
    SendDue();
  }
}

void Responder::Drain(int socket) {
  uint8_t buffer[65536];
  for (;;) {
    sockaddr_in from{};
    iovec io{buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(socket, &message, MSG_DONTWAIT);
    if (got < 0) return;  // EAGAIN: drained
    uint32_t localAddress = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
        in_pktinfo info{};
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        localAddress = info.ipi_spec_dst.s_addr;
      }
    }
    Handle(buffer, static_cast<size_t>(got), localAddress);
  }
}

void Responder::Handle(const uint8_t* datagram, size_t length, uint32_t localAddress) {
  const Request request = lab::ParseRequest(datagram, length);
  const bool handled = (request.kind == RequestKind::Echo && options_.answerEcho) ||
                       (request.kind == RequestKind::Mask && options_.mask) ||
                       (request.kind == RequestKind::Udp &&
                        (options_.udpUnreachable || options_.timeExceeded));
  if (!handled) return;
  const std::string what = lab::Describe(request);
  ++requests_;
  Log("request " + std::to_string(requests_) + ": " + what);
  if (options_.silent || (options_.only != 0 && requests_ != options_.only)) {
    Log("ignored " + std::to_string(requests_));
    return;
  }
  // The probed address, as a kernel would answer from it; for a broadcast
  // the address of the receiving interface.
  const uint32_t source = options_.from.value_or(localAddress != 0 ? localAddress : request.destination);
  PendingReply reply{lab::BuildReply(datagram, length, request, options_, source), request.source,
                     "reply " + std::to_string(requests_) + ": " + what};
  if (reply.datagram.empty()) return;
  const int64_t due = NowNs() + int64_t{options_.delayMs} * 1000000;
  if (options_.twice) pending_.emplace(due, reply);
  pending_.emplace(due, std::move(reply));
}

void Responder::SendDue() {
  const int64_t now = NowNs();
  while (!pending_.empty() && pending_.begin()->first <= now) {
    const PendingReply& reply = pending_.begin()->second;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = reply.destination;
    if (sendto(sendSocket_, reply.datagram.data(), reply.datagram.size(), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
      Log("send failed: " + std::string(std::strerror(errno)) + " (" + reply.description + ")");
    } else {
      Log(reply.description);
    }
    pending_.erase(pending_.begin());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = lab::ParseResponderOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    const bool help = error == lab::ResponderUsage();
    std::fputs((help ? error : "vireo_lab_responder: " + error + "\n").c_str(), help ? stdout : stderr);
    return help ? 0 : 2;
  }
  // It changes the namespace's settings and sends forged packets: only ever
  // inside a lab namespace.
  if (!InNamedNamespace()) {
    std::fputs("vireo_lab_responder: refusing to run outside a lab network namespace "
               "(the machine's own one included); start it with `ip netns exec <lab host>`\n", stderr);
    return 2;
  }

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, signal);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  // Ends with the test that started it, even when that one crashed.
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent || signalFd < 0) return 1;

  Responder responder(*options);
  int status = 1;
  if (responder.Open(error)) {
    status = responder.Run(signalFd);
  } else {
    std::fprintf(stderr, "vireo_lab_responder: %s\n", error.c_str());
  }
  responder.Close();
  return status;
}
