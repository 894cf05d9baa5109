#include "lab_network.h"

#include "lab_process.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace lab {
namespace {

const char* const kNetnsRun = "/run/netns/";
const char* const kNetnsEtc = "/etc/netns/";

std::string NamespacePath(const std::string& name) { return kNetnsRun + name; }

// Writes /proc/sys/net values from a short-lived thread inside the namespace:
// /proc/sys/net shows the network namespace of the thread that opens it.
// A value that turns out to be shared with the machine (an older kernel
// without a per-namespace copy) is put back and left alone.
void WriteNetSysctls(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& values) {
  std::string failure;
  std::thread worker([&] {
    std::vector<std::pair<int, std::string>> outside;  // fd opened before entering, old value
    for (const auto& [key, value] : values) {
      const std::string path = "/proc/sys/" + key;
      const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
      char buffer[64] = {};
      if (fd >= 0 && pread(fd, buffer, sizeof buffer - 1, 0) < 0) buffer[0] = 0;
      outside.emplace_back(fd, buffer);
    }
    const int target = open(NamespacePath(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (target < 0 || setns(target, CLONE_NEWNET) != 0) {
      failure = "cannot enter " + name + ": " + std::strerror(errno);
    } else {
      for (size_t i = 0; i < values.size() && failure.empty(); ++i) {
        const std::string path = "/proc/sys/" + values[i].first;
        std::ofstream file(path);
        file << values[i].second << '\n';
        file.flush();
        if (!file) failure = "cannot write " + path + " in " + name;
        const int fd = outside[i].first;
        char now[64] = {};
        if (fd >= 0 && pread(fd, now, sizeof now - 1, 0) > 0 && outside[i].second != now) {
          if (pwrite(fd, outside[i].second.data(), outside[i].second.size(), 0) < 0) {
            failure = "cannot restore the machine's " + path;
          }
        }
      }
    }
    if (target >= 0) close(target);
    for (auto& [fd, old] : outside) {
      if (fd >= 0) close(fd);
    }
  });
  worker.join();
  if (!failure.empty()) throw std::runtime_error(failure);
}

std::vector<std::string> NetnsNames() {
  std::vector<std::string> names;
  if (DIR* folder = opendir(kNetnsRun)) {
    while (dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
  }
  return names;
}

// Kills what still runs inside a lab namespace (a daemon a test started with
// Run), never this process, then deletes the namespace and its /etc folder.
void RemoveNamespace(const std::string& name) {
  const CommandResult pids = RunCommand({"ip", "netns", "pids", name}, std::chrono::seconds(10));
  std::istringstream list(pids.output);
  for (long pid; list >> pid;) {
    if (pid > 1 && pid != getpid()) kill(static_cast<pid_t>(pid), SIGKILL);
  }
  const CommandResult removed = RunCommand({"ip", "netns", "delete", name}, std::chrono::seconds(10));
  if (removed.status != 0) {
    std::fprintf(stderr, "lab: cannot delete namespace %s: %s\n", name.c_str(), removed.output.c_str());
  }
  std::error_code ignored;
  std::filesystem::remove_all(kNetnsEtc + name, ignored);
}

// Namespaces of earlier runs whose process died without cleaning up (a crash
// or a kill) are removed once per process.
void SweepAbandonedLabs() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::regex pattern("vl([0-9]+)x.*");
    for (const auto& name : NetnsNames()) {
      std::smatch match;
      if (!std::regex_match(name, match, pattern)) continue;
      const long owner = std::strtol(match[1].str().c_str(), nullptr, 10);
      if (owner == getpid()) continue;
      if (kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH) RemoveNamespace(name);
    }
  });
}

bool ValidRole(const std::string& role) {
  if (role.empty() || role.size() > 24) return false;
  for (char c : role) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

std::atomic<int> labCounter{0};

}  // namespace

std::string UnavailableReason() {
  static std::once_flag once;
  static std::string reason;
  std::call_once(once, [] {
    if (geteuid() != 0) {
      reason = "needs root (network namespaces, raw sockets); run the tests as root";
      return;
    }
    const std::string probe = "vl" + std::to_string(getpid()) + "xprobe";
    const CommandResult added = RunCommand({"ip", "netns", "add", probe}, std::chrono::seconds(10));
    if (added.status != 0) {
      reason = "`ip netns add` does not work here (" +
               (added.output.empty() ? std::string("no output") : added.output) +
               "); install iproute2 and run as root with namespaces allowed";
      return;
    }
    const CommandResult entered =
        RunCommand({"ip", "netns", "exec", probe, "ip", "link", "set", "lo", "up"}, std::chrono::seconds(10));
    RunCommand({"ip", "netns", "delete", probe}, std::chrono::seconds(10));
    if (entered.status != 0) reason = "`ip netns exec` does not work here: " + entered.output;
  });
  return reason;
}

bool Required() {
  const char* value = std::getenv("VIREO_LAB_REQUIRED");
  return value != nullptr && std::string(value) == "1";
}

std::string ResponderPath() { return VIREO_LAB_RESPONDER; }

uint32_t Address(const std::string& dotted) {
  in_addr address{};
  if (inet_pton(AF_INET, dotted.c_str(), &address) != 1) {
    throw std::invalid_argument("not an IPv4 address: \"" + dotted + "\"");
  }
  return address.s_addr;
}

Lab::Lab() {
  const std::string reason = UnavailableReason();
  if (!reason.empty()) throw std::runtime_error("network lab unavailable: " + reason);
  SweepAbandonedLabs();
  prefix_ = "vl" + std::to_string(getpid()) + "x" + std::to_string(labCounter++);
}

Lab::~Lab() {
  for (auto& process : processes_) process->Stop();
  processes_.clear();
  for (auto host = hosts_.rbegin(); host != hosts_.rend(); ++host) RemoveNamespace(host->name);
}

Lab::Host& Lab::Find(const std::string& host) {
  for (auto& known : hosts_) {
    if (known.name == host) return known;
  }
  throw std::invalid_argument("not a host of this lab: \"" + host + "\"");
}

std::string Lab::NewNamespace(const std::string& name) {
  for (const auto& known : hosts_) {
    if (known.name == name) throw std::invalid_argument("lab host made twice: " + name);
  }
  RunChecked({"ip", "netns", "add", name});
  hosts_.push_back(Host{name, 0, ""});
  RunChecked({"ip", "-n", name, "link", "set", "lo", "up"});
  // Routers must answer every probe: no ICMP rate limit; no reverse-path
  // filter dropping the responder's replies from other lab addresses. IPv6
  // stays off on lab links until an address is given (no neighbour-discovery
  // chatter), and then comes up at once: no duplicate-address wait, no router
  // solicitations.
  WriteNetSysctls(name, {{"net/ipv4/icmp_ratelimit", "0"},
                         {"net/ipv4/icmp_msgs_per_sec", "1000000"},
                         {"net/ipv4/icmp_msgs_burst", "1000000"},
                         {"net/ipv4/conf/all/rp_filter", "0"},
                         {"net/ipv4/conf/default/rp_filter", "0"},
                         {"net/ipv6/icmp/ratelimit", "0"},
                         {"net/ipv6/conf/default/accept_dad", "0"},
                         {"net/ipv6/conf/default/router_solicitations", "0"},
                         {"net/ipv6/conf/default/disable_ipv6", "1"}});
  return name;
}

std::string Lab::AddHost(const std::string& role) {
  if (!ValidRole(role)) throw std::invalid_argument("bad lab host role: \"" + role + "\"");
  return NewNamespace(prefix_ + "-" + role);
}

void Lab::Ip(const std::string& host, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ip", "-n", Find(host).name};
  argv.insert(argv.end(), args.begin(), args.end());
  RunChecked(argv);
}

std::pair<std::string, std::string> Lab::Link(const std::string& hostA, const std::string& cidrA,
                                              const std::string& hostB, const std::string& cidrB) {
  Host& a = Find(hostA);
  Host& b = Find(hostB);
  const std::string nameA = "eth" + std::to_string(a.interfaces);
  const std::string nameB = "eth" + std::to_string(b.interfaces + (&a == &b ? 1 : 0));
  // Both ends are made inside the lab namespaces: the machine's own
  // namespace never sees them.
  RunChecked({"ip", "link", "add", "name", nameA, "netns", a.name, "type", "veth", "peer", "name",
              nameB, "netns", b.name});
  a.interfaces++;
  b.interfaces++;
  a.lastInterface = nameA;
  b.lastInterface = nameB;
  if (!cidrA.empty()) Ip(a.name, {"address", "add", cidrA, "dev", nameA});
  if (!cidrB.empty()) Ip(b.name, {"address", "add", cidrB, "dev", nameB});
  Ip(a.name, {"link", "set", nameA, "up"});
  Ip(b.name, {"link", "set", nameB, "up"});
  return {nameA, nameB};
}

std::string Lab::Lan(const std::vector<std::pair<std::string, std::string>>& hostsWithCidr) {
  const std::string bridge = NewNamespace(prefix_ + "-lan" + std::to_string(lans_++));
  Ip(bridge, {"link", "add", "br0", "type", "bridge"});
  Ip(bridge, {"link", "set", "br0", "up"});
  for (const auto& [host, cidr] : hostsWithCidr) {
    Host& member = Find(host);
    Host& hub = Find(bridge);
    const std::string memberSide = "eth" + std::to_string(member.interfaces);
    const std::string bridgeSide = "port" + std::to_string(hub.interfaces);
    RunChecked({"ip", "link", "add", "name", memberSide, "netns", member.name, "type", "veth", "peer",
                "name", bridgeSide, "netns", hub.name});
    member.interfaces++;
    hub.interfaces++;
    member.lastInterface = memberSide;
    Ip(bridge, {"link", "set", bridgeSide, "master", "br0", "up"});
    if (!cidr.empty()) Ip(member.name, {"address", "add", cidr, "dev", memberSide});
    Ip(member.name, {"link", "set", memberSide, "up"});
  }
  return bridge;
}

void Lab::AddAddress(const std::string& host, const std::string& cidr, const std::string& interfaceName,
                     bool preferred) {
  Host& target = Find(host);
  const std::string device = interfaceName.empty() ? target.lastInterface : interfaceName;
  if (device.empty()) throw std::invalid_argument("host " + host + " has no interface yet");
  if (cidr.find(':') == std::string::npos) {
    Ip(host, {"address", "add", cidr, "dev", device});
    return;
  }
  WriteNetSysctls(target.name, {{"net/ipv6/conf/" + device + "/accept_dad", "0"},
                                {"net/ipv6/conf/" + device + "/disable_ipv6", "0"}});
  std::vector<std::string> command = {"address", "add", cidr, "dev", device, "nodad"};
  if (!preferred) command.insert(command.end(), {"preferred_lft", "0"});
  Ip(host, command);
}

void Lab::Route(const std::string& host, const std::string& destination, const std::string& via) {
  Ip(host, {"route", "add", destination, "via", via});
}

void Lab::DefaultRoute(const std::string& host, const std::string& via) {
  Ip(host, {"route", "add", "default", "via", via});
}

void Lab::EnableForwarding(const std::string& host) {
  WriteNetSysctls(Find(host).name, {{"net/ipv4/ip_forward", "1"},
                                    {"net/ipv4/conf/all/forwarding", "1"},
                                    {"net/ipv6/conf/all/forwarding", "1"}});
}

void Lab::Nft(const std::string& host, const std::string& ruleset) {
  char path[] = "/tmp/vireo-lab-nft-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error(std::string("mkstemp: ") + std::strerror(errno));
  const bool written = write(fd, ruleset.data(), ruleset.size()) == static_cast<ssize_t>(ruleset.size());
  close(fd);
  CommandResult result;
  if (written) {
    result = RunCommand({"ip", "netns", "exec", Find(host).name, "nft", "-f", path}, std::chrono::seconds(20));
  }
  unlink(path);
  if (!written || result.status != 0) {
    throw std::runtime_error("nft ruleset rejected in " + host + ":\n" + ruleset + "\n" + result.output);
  }
}

std::vector<int> Lab::NftCounters(const std::string& host, const std::string& table,
                                  const std::string& family) {
  const std::string listing = Output(host, "nft list table " + family + " " + table);
  std::vector<int> packets;
  const std::regex counter(R"(counter packets (\d+))");
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), counter);
       it != std::sregex_iterator(); ++it) {
    packets.push_back(std::stoi((*it)[1]));
  }
  return packets;
}

CommandResult Lab::Execute(const std::string& host, const std::string& command,
                           std::chrono::milliseconds timeout) {
  CommandResult result = RunCommand({"ip", "netns", "exec", Find(host).name, "sh", "-c", command}, timeout);
  lastOutput_ = result.output;
  return result;
}

int Lab::Run(const std::string& host, const std::string& command, std::chrono::milliseconds timeout) {
  return Execute(host, command, timeout).status;
}

std::string Lab::Output(const std::string& host, const std::string& command,
                        std::chrono::milliseconds timeout) {
  return Execute(host, command, timeout).output;
}

Process Lab::Spawn(const std::string& host, const std::vector<std::string>& argv) {
  if (argv.empty()) throw std::invalid_argument("Spawn needs a program");
  std::vector<std::string> command = {"ip", "netns", "exec", Find(host).name};
  command.insert(command.end(), argv.begin(), argv.end());
  auto state = ProcessState::Start(command);
  processes_.push_back(state);
  return Process(state);
}

Process Lab::SpawnResponder(const std::string& host, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {ResponderPath()};
  argv.insert(argv.end(), options.begin(), options.end());
  Process responder = Spawn(host, argv);
  if (!responder.WaitForOutput("ready\n", std::chrono::seconds(10))) {
    const std::string output = responder.Output();
    const int status = responder.Stop();
    throw std::runtime_error("the lab responder did not start (status " + std::to_string(status) +
                             "): " + JoinCommand(argv) + "\n" + output);
  }
  return responder;
}

void Lab::WriteEtcFile(const std::string& host, const std::string& file, const std::string& content) {
  if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..") {
    throw std::invalid_argument("not a plain /etc file name: \"" + file + "\"");
  }
  const std::string folder = kNetnsEtc + Find(host).name;
  std::filesystem::create_directories(folder);
  std::ofstream out(folder + "/" + file, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + folder + "/" + file);
}

ScopedNamespace Lab::Enter(const std::string& host, EtcFiles etc) {
  const std::string name = Find(host).name;
  std::string etcFolder;
  if (etc == EtcFiles::Bind) {
    etcFolder = kNetnsEtc + name;
    std::filesystem::create_directories(etcFolder);
  }
  return ScopedNamespace(NamespacePath(name), etcFolder);
}

Listeners::Listeners(Lab& lab, const std::string& host, int family, int type,
                     const std::vector<uint16_t>& ports) {
  ScopedNamespace inside = lab.Enter(host);
  for (const uint16_t port : ports) {
    const int fd = socket(family, type | SOCK_CLOEXEC, 0);
    if (fd >= 0) fds_.push_back(fd);
    sockaddr_storage address{};
    socklen_t length = sizeof(sockaddr_in);
    if (family == AF_INET6) {
      auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&address);
      ipv6->sin6_family = AF_INET6;
      ipv6->sin6_port = htons(port);
      length = sizeof *ipv6;
    } else {
      auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address);
      ipv4->sin_family = AF_INET;
      ipv4->sin_port = htons(port);
    }
    const int on = 1;
    if (fd < 0 ||
        (family == AF_INET6 && setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (type == SOCK_STREAM && listen(fd, 128) != 0)) {
      const std::string why = std::strerror(errno);
      for (const int open : fds_) close(open);
      throw std::runtime_error("cannot listen on port " + std::to_string(port) + ": " + why);
    }
  }
}

Listeners::~Listeners() {
  for (const int fd : fds_) close(fd);
}

}  // namespace lab
