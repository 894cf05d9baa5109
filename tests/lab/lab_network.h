// The network lab: throw-away networks of Linux network namespaces that socket
// and engine tests run in. Every namespace, link, /etc/netns folder and
// background process a Lab makes is gone again when the Lab is destroyed,
// also when the test failed. Needs root (or CAP_SYS_ADMIN + CAP_NET_ADMIN) and
// iproute2; tests start with LAB_REQUIRE() so they skip cleanly without them.
//
// Lab networks use 198.18.0.0/15 and 2001:db8:18::/48 and have no link to the machine's own
// network: veth pairs are created straight inside the lab namespaces, never
// in the machine's namespace.
//
// Setting up a lab throws std::runtime_error with the failing command and its
// output; gtest reports that as a failure of the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lab {

// "" when the lab can run here (root, `ip netns` works), else why not.
std::string UnavailableReason();

// True when env VIREO_LAB_REQUIRED=1: a lab that cannot run is then a failure.
bool Required();

// Absolute path of the built vireo_lab_responder.
std::string ResponderPath();

// Dotted IPv4 text to a 32-bit address in network byte order; throws on bad text.
uint32_t Address(const std::string& dotted);

// Exit status of a finished command: 0..255, 128 + signal when killed by a
// signal, -1 when it could not be started or overran its deadline.
struct CommandResult {
  int status = -1;     // as above
  std::string output;  // stdout and stderr, interleaved as written
};

struct ProcessState;

// A background process started by Lab::Spawn. Destroying it (or the Lab that
// started it, whichever comes first) stops it: SIGTERM, then SIGKILL after a
// bounded wait, and reaps it. Its stdout and stderr are collected.
class Process {
 public:
  Process() = default;
  explicit Process(std::shared_ptr<ProcessState> state);
  Process(Process&&) noexcept = default;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  int Pid() const;
  bool Running() const;
  // Everything it has written so far.
  std::string Output() const;
  // Waits until its output contains text; false when the deadline passed or
  // the process ended without writing it.
  bool WaitForOutput(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Waits for the process to end by itself; its status, or -1 on timeout.
  int Wait(std::chrono::milliseconds timeout);
  // SIGTERM, bounded wait, SIGKILL if needed; returns the exit status.
  int Stop();

 private:
  std::shared_ptr<ProcessState> state_;
};

// The calling thread's network namespace (and optionally its /etc files) while
// this object lives. Threads started inside inherit the namespace, so an
// engine run in-process sends and receives inside the lab.
class ScopedNamespace {
 public:
  ScopedNamespace() = default;
  ScopedNamespace(const std::string& namespacePath, const std::string& etcFolder);
  ScopedNamespace(ScopedNamespace&& other) noexcept;
  ScopedNamespace& operator=(ScopedNamespace&& other) noexcept;
  ScopedNamespace(const ScopedNamespace&) = delete;
  ScopedNamespace& operator=(const ScopedNamespace&) = delete;
  ~ScopedNamespace();  // back to the original namespaces

 private:
  void Leave() noexcept;
  int originalNet_ = -1;    // the thread's network namespace before entering
  int originalMount_ = -1;  // its mount namespace, when /etc files were bound
  int originalCwd_ = -1;    // setns into a mount namespace resets the cwd
};

// Whether Enter() also shows the host's /etc/netns files (hosts, resolv.conf)
// at /etc/... to the thread, as `ip netns exec` does for a process. Needs
// every thread started inside to be joined before the ScopedNamespace ends.
enum class EtcFiles { Keep, Bind };

// Used from one thread at a time (the test's); Enter() affects only the
// calling thread.
class Lab {
 public:
  Lab();
  ~Lab();
  Lab(const Lab&) = delete;
  Lab& operator=(const Lab&) = delete;

  // A new namespace with lo up, ICMP rate limits off; returns its name, which
  // is the host's handle in every other call. Roles must be unique per Lab.
  std::string AddHost(const std::string& role);

  // A veth pair between two hosts, addresses given as "a.b.c.d/len" (empty:
  // none), both ends up. Returns the interface names in a and in b ("ethN",
  // numbered per host in order of creation).
  std::pair<std::string, std::string> Link(const std::string& hostA, const std::string& cidrA,
                                           const std::string& hostB, const std::string& cidrB);

  // A bridge in its own namespace joining every host; each gets one new
  // interface with its address. Returns the bridge namespace's name.
  std::string Lan(const std::vector<std::pair<std::string, std::string>>& hostsWithCidr);

  // Adds an address to the host's interface that was made last (or to the
  // named interface). An IPv6 one ("2001:db8::1/64") also turns IPv6 on for
  // that interface, usable at once (no duplicate-address detection); one
  // added with `preferred` false is deprecated: the kernel never picks it as
  // a source by itself, only a socket bound to it sends from it.
  void AddAddress(const std::string& host, const std::string& cidr,
                  const std::string& interfaceName = "", bool preferred = true);
  void Route(const std::string& host, const std::string& destination, const std::string& via);
  void DefaultRoute(const std::string& host, const std::string& via);
  void EnableForwarding(const std::string& host);
  // Loads an nft ruleset (the text of an `nft -f` file) into the host.
  void Nft(const std::string& host, const std::string& ruleset);
  // Packets seen by each counter of the host's nft table (of that family:
  // "ip", "ip6", "inet"), in rule order.
  std::vector<int> NftCounters(const std::string& host, const std::string& table,
                               const std::string& family = "ip");

  // Runs `sh -c command` in the host via `ip netns exec` (so /etc/netns files
  // apply); waits at most `timeout`. Returns the exit status; the output is
  // kept for LastOutput().
  int Run(const std::string& host, const std::string& command,
          std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Runs and returns the output.
  std::string Output(const std::string& host, const std::string& command,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));
  CommandResult Execute(const std::string& host, const std::string& command,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20));
  const std::string& LastOutput() const { return lastOutput_; }

  // Starts argv in the host via `ip netns exec`, in the background.
  Process Spawn(const std::string& host, const std::vector<std::string>& argv);
  // Starts the lab responder with these options and waits until it listens.
  Process SpawnResponder(const std::string& host, const std::vector<std::string>& options);

  // Writes /etc/netns/<host>/<file> ("hosts", "resolv.conf", ...), seen by
  // processes started in the host and by Enter(host, EtcFiles::Bind).
  void WriteEtcFile(const std::string& host, const std::string& file, const std::string& content);

  // Moves the calling thread into the host's network namespace until the
  // returned object is destroyed.
  ScopedNamespace Enter(const std::string& host, EtcFiles etc = EtcFiles::Keep);

  // The prefix every name of this lab starts with.
  const std::string& Prefix() const { return prefix_; }

 private:
  struct Host {
    std::string name;     // namespace name
    int interfaces = 0;   // ethN made so far
    std::string lastInterface;
  };
  Host& Find(const std::string& host);
  std::string NewNamespace(const std::string& name);
  void Ip(const std::string& host, const std::vector<std::string>& args);
  void Sysctl(const std::string& host, const std::vector<std::string>& assignments);

  std::string prefix_;
  std::vector<Host> hosts_;          // every namespace made, bridges included
  std::vector<std::string> etcFolders_;
  std::vector<std::shared_ptr<ProcessState>> processes_;
  int lans_ = 0;
  std::string lastOutput_;
};

// Sockets of one type in a host's namespace, bound to the any address of one
// family (an IPv6 one to IPv6 alone) on each port: a TCP one listens (the
// kernel completes the handshakes without accept()), a UDP one takes
// datagrams and answers none. Closed when the object goes, since an open
// socket keeps its namespace alive. Throws std::runtime_error for a port
// that cannot be had.
class Listeners {
 public:
  Listeners(Lab& lab, const std::string& host, int family, int type,
            const std::vector<uint16_t>& ports);
  ~Listeners();
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  // The socket of the index-th port.
  int Fd(std::size_t index) const { return fds_.at(index); }

 private:
  std::vector<int> fds_;
};

// client 198.18.0.2/24 — 198.18.0.1/24 router1 198.18.1.1/24 —
// 198.18.1.2/24 router2 198.18.2.1/24 — 198.18.2.2/24 target.
// The routers forward; the client reaches the target through both, so TTL 1
// dies at router1 (answered from 198.18.0.1) and TTL 2 at router2 (answered
// from 198.18.1.2). Interfaces: client eth0; router1 eth0 (client side),
// eth1; router2 eth0 (router1 side), eth1; target eth0.
// Routes: client and target default via their router; router1 to
// 198.18.2.0/24 via router2; router2 to 198.18.0.0/24 via router1. A router
// answers a destination it has no route for (e.g. 198.18.9.9) with network
// unreachable every time (nft table "ip lab_router"; the kernel's own answer
// is rate-limited machine-wide).
// IPv6 runs beside it on the same links, 198.18.N.h as 2001:db8:18:N::h/64
// (client 2001:db8:18::2, target 2001:db8:18:2::2), routed the same way; a
// router answers a destination it has no route for (e.g. 2001:db8:18:9::9)
// with no route to destination.
struct ChainLab {
  ChainLab();

  Lab lab;
  std::string client, router1, router2, target;  // namespace names
  std::string clientAddress = "198.18.0.2";
  std::string router1Address = "198.18.0.1";     // router1 toward the client
  std::string router1FarAddress = "198.18.1.1";  // router1 toward router2
  std::string router2Address = "198.18.1.2";     // router2 toward router1
  std::string router2FarAddress = "198.18.2.1";  // router2 toward the target
  std::string targetAddress = "198.18.2.2";
  // The same places in IPv6, in canonical text.
  std::string clientAddress6 = "2001:db8:18::2";
  std::string router1Address6 = "2001:db8:18::1";
  std::string router1FarAddress6 = "2001:db8:18:1::1";
  std::string router2Address6 = "2001:db8:18:1::2";
  std::string router2FarAddress6 = "2001:db8:18:2::1";
  std::string targetAddress6 = "2001:db8:18:2::2";
};

// A client and `hostCount` hosts on one LAN 198.18.4.0/24 (a bridge in its
// own namespace): client .1, hosts .10, .11, ... Each has eth0. In IPv6 the
// LAN is 2001:db8:18:4::/64: client ::1, hosts ::10, ::11, ... (the same
// digits, read as hex). A longer IPv4 prefix (up to /28) makes the LAN the
// client's network smaller, for a sweep of its whole network.
struct LanLab {
  explicit LanLab(int hostCount = 3, int ipv4PrefixLength = 24);

  Lab lab;
  std::string client;
  std::string clientAddress = "198.18.4.1";
  std::vector<std::string> hosts;          // namespace names
  std::vector<std::string> hostAddresses;  // "198.18.4.10", ...
  std::string clientAddress6 = "2001:db8:18:4::1";
  std::vector<std::string> hostAddresses6;  // "2001:db8:18:4::10", ...
  std::string bridge;                      // the bridge's namespace
  int prefixLength = 24;
};

}  // namespace lab

// At the top of a lab test: skips with the reason when the lab cannot run
// here, or fails when VIREO_LAB_REQUIRED=1.
#define LAB_REQUIRE()                                                          \
  do {                                                                         \
    const std::string labUnavailable_ = ::lab::UnavailableReason();            \
    if (!labUnavailable_.empty()) {                                            \
      if (::lab::Required()) {                                                 \
        FAIL() << "network lab required but unavailable: " << labUnavailable_; \
      }                                                                        \
      GTEST_SKIP() << "network lab unavailable: " << labUnavailable_;          \
    }                                                                          \
  } while (false)
