// Figures for the connection test and the host search in the network lab:
// wall time against the schedule, the process's CPU time, and round-trip
// times next to ping's and fping's on the same path, both with a raw socket
// (root), with an ICMP datagram socket (nobody, ping_group_range open) and
// through vireo-probe (nobody, the helper given the capability), ping run
// as root beside the last;
// then the share of live replies lost under a flood of foreign ICMP, beside
// ping's in the same flood. Prints, asserts nothing.
//   sudo build/ping_bench
//   sudo build/ping_bench helper   (the helper's figures beside root's only)
#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

#include "lab_network.h"
#include "net/ipv4_address.h"
#include "net/probe_layer.h"
#include "support/capable_helper.h"
#include "support/process_stats.h"
#include "support/recording_window.h"
#include "support/thread_credentials.h"
#include "tools/ping_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using vireo::testing::CpuSeconds;
using vireo::testing::RecordingWindow;
using vireo::testing::TempSettings;

// Notes when the send and receive lamps go out: the end of the probing.
class TimingWindow : public RecordingWindow {
 public:
  void NotifyLamp(uint32_t threadId, int lamp, int state) override {
    RecordingWindow::NotifyLamp(threadId, lamp, state);
    if (lamp == 4 && state == 0) {
      std::lock_guard lock(mutex_);
      probingEnded_ = Clock::now();
    }
  }
  Clock::time_point ProbingEnded() const {
    std::lock_guard lock(mutex_);
    return probingEnded_;
  }

 private:
  mutable std::mutex mutex_;
  Clock::time_point probingEnded_{};
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Stats {
  std::size_t count = 0;
  double min = 0, avg = 0, max = 0, median = 0;
};

Stats Summarise(std::vector<double> values) {
  Stats s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.count = values.size();
  s.min = values.front();
  s.max = values.back();
  s.avg = std::accumulate(values.begin(), values.end(), 0.0) / values.size();
  s.median = values[values.size() / 2];
  return s;
}

void PrintStats(const char* who, const Stats& s) {
  std::printf("  %-8s n=%3zu  min %7.3f  avg %7.3f  median %7.3f  max %7.3f ms\n", who, s.count, s.min,
              s.avg, s.median, s.max);
}

std::vector<double> Matches(const std::string& text, const std::string& pattern) {
  std::vector<double> values;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    values.push_back(std::stod((*it)[1]));
  }
  return values;
}

struct Run {
  int32_t result = -1;
  double wall = 0, probing = 0, cpu = 0;
  std::vector<std::vector<std::string>> rows;
};

// As root (raw socket), as nobody (ICMP datagram socket where the client's
// ping_group_range admits it), or as nobody through the helper.
enum class Way { kRaw, kDatagram, kHelper };

const char* Name(Way way) {
  switch (way) {
    case Way::kRaw: return "raw socket, root";
    case Way::kDatagram: return "datagram socket, nobody";
    case Way::kHelper: return "vireo-probe's raw socket, nobody";
  }
  return "";
}

// Peers run the same way; beside the helper, ping with its raw socket.
std::string As(Way way, const std::string& tool, const std::string& args) {
  return way == Way::kDatagram ? vireo::testing::AsNobody(tool, args) : tool + " " + args;
}

// The helper given the capability while a run of that way lasts.
std::optional<vireo::testing::ScopedCapableHelper> HelperFor(Way way) {
  std::optional<vireo::testing::ScopedCapableHelper> helper;
  if (way == Way::kHelper && !helper.emplace().ok()) std::fprintf(stderr, "setcap on the helper failed\n");
  return helper;
}

Run Measure(TimingWindow& window, const TempSettings& settings, const vireo::testing::PingStart& start,
            Way way = Way::kRaw) {
  Run run;
  const double cpuBefore = CpuSeconds();
  const auto begin = Clock::now();
  // The run's threads inherit the credentials of the thread that starts it.
  const auto helper = HelperFor(way);
  std::thread([&] {
    if (way != Way::kRaw && !vireo::testing::DropThreadToNobody()) return;
    vireo::testing::StartPing(window, settings, start);
  }).join();
  run.result = window.WaitForEnd(120000).value_or(-1);
  const auto end = Clock::now();
  run.cpu = CpuSeconds() - cpuBefore;
  run.wall = Seconds(end - begin);
  run.probing = Seconds(window.ProbingEnded() - begin);
  run.rows = window.RowTexts();
  return run;
}

std::vector<double> OkTimes(const Run& run) {
  std::vector<double> times;
  for (const auto& row : run.rows) {
    if (row[5] == "ＯＫ") times.push_back(std::stoi(row[3]));
  }
  return times;
}

// One run of `count` probes at 10 ms interval through both routers.
Run ConnectionRun(lab::ChainLab& chain, Way way, int count) {
  const auto inside = chain.lab.Enter(chain.client);
  TimingWindow window;
  TempSettings settings;
  settings.Set("PingSettings", "TestCount", count)
      .Set("PingSettings", "TestDelay", 10)
      .Set("PingSettings", "Timeout", 1)
      .Set("PingSettings", "NS Lookup", 0);
  return Measure(window, settings, {chain.targetAddress}, way);
}

// One 100-probe run at 10 ms interval through both routers, then ping (and
// fping) over the same path. `delayMs` 0: the target's kernel answers.
void ConnectionTest(lab::ChainLab& chain, int delayMs, Way way) {
  std::optional<lab::Process> responder;
  if (delayMs > 0) {
    responder.emplace(chain.lab.SpawnResponder(chain.target, {"--delay", std::to_string(delayMs)}));
  }
  const Run run = ConnectionRun(chain, way, 100);
  const double schedule = 99 * 0.010 + delayMs / 1000.0;

  std::printf("connection test (%s): 100 probes, 10 ms interval, 2 routers, %s\n", Name(way),
              delayMs > 0 ? ("responder delaying " + std::to_string(delayMs) + " ms").c_str()
                          : "answered by the target's kernel");
  std::printf("  result %d, rows %zu\n", run.result, run.rows.size());
  std::printf("  probing done after %.3f s (schedule %.3f s), run ended after %.3f s"
              " (one row per 50 ms pass)\n", run.probing, schedule, run.wall);
  std::printf("  process CPU %.3f s = %.2f %% of wall time\n", run.cpu, 100 * run.cpu / run.wall);

  const std::string ping =
      chain.lab.Output(chain.client, As(way, "ping", "-n -c 100 -i 0.01 " + chain.targetAddress));
  const Stats ours = Summarise(OkTimes(run));
  const Stats pings = Summarise(Matches(ping, "time=([0-9.]+) ms"));
  PrintStats("vireo", ours);
  const std::vector<double> times = OkTimes(run);
  std::printf("  vireo probes more than 1 ms above the minimum:");
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (times[i] > ours.min + 1) std::printf(" #%zu %.0f ms", i + 1, times[i]);
  }
  std::printf("\n");
  if (delayMs > 0) {
    std::printf("  vireo rows below the responder's %d ms: %zu\n", delayMs,
                static_cast<std::size_t>(std::count_if(times.begin(), times.end(),
                                                       [&](double t) { return t < delayMs; })));
  }
  PrintStats("ping", pings);
  std::printf("  vireo - ping: median %+.3f ms, average %+.3f ms\n", ours.median - pings.median,
              ours.avg - pings.avg);
  if (way == Way::kRaw) {  // fping has no datagram-socket way
    // fping's per-probe timeout defaults to the period; allow for the delay.
    const std::string fping = chain.lab.Output(
        chain.client, As(way, "fping", "-C 100 -p 10 -t 1000 -q " + chain.targetAddress + " 2>&1"));
    const Stats fpings = Summarise(Matches(fping.substr(fping.find(':') + 1), "([0-9]+\\.[0-9]+)"));
    PrintStats("fping", fpings);
    std::printf("  vireo - fping: median %+.3f ms, average %+.3f ms\n", ours.median - fpings.median,
                ours.avg - fpings.avg);
  }
  std::printf("\n");
}

// 300 echoes through the probe layer itself, 10 ms apart, to a responder
// delaying 20 ms: the microsecond round trips the rows are made from, against
// ping's over the same path at the same time.
void LayerRoundTrips(lab::ChainLab& chain, Way way) {
  lab::Process responder = chain.lab.SpawnResponder(chain.target, {"--delay", "20"});
  constexpr int kEchoes = 300;
  lab::Process ping = chain.lab.Spawn(
      chain.client, {"sh", "-c", As(way, "ping", "-n -c 300 -i 0.01 -s 56 " + chain.targetAddress)});
  std::vector<double> ours;
  const auto helper = HelperFor(way);
  std::thread([&] {
    const auto inside = chain.lab.Enter(chain.client);
    std::thread([&] {
      if (way != Way::kRaw && !vireo::testing::DropThreadToNobody()) return;
      const int wake = eventfd(0, EFD_CLOEXEC);
      const std::unique_ptr<vireo::ProbeLayer> layer = vireo::MakeProbeLayer();
      if (layer->Open(vireo::ProbeUse::kEcho, 0) != 0) return;
      const uint32_t target = inet_addr(chain.targetAddress.c_str());
      for (uint16_t sequence = 0; sequence < kEchoes; ++sequence) {
        if (!layer->SendEcho(target, 64, sequence, 56)) break;
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < deadline) {
          vireo::ProbeReply reply;
          if (!layer->Receive(vireo::ClassifyMode::kEcho, reply)) break;
          if (reply.type == 0 && reply.sequence == sequence) {
            ours.push_back(reply.rttUs / 1000.0);
            break;
          }
          if (reply.type == vireo::kNothingPending) layer->WaitForAnswer(100, wake);
        }
        layer->Sleep(10, wake);
      }
      close(wake);
    }).join();
  }).join();
  ping.Wait(std::chrono::seconds(60));
  const std::vector<double> theirs = Matches(ping.Output(), "time=([0-9.]+) ms");
  const Stats layer = Summarise(ours);
  const Stats pings = Summarise(theirs);
  auto below20 = [](const std::vector<double>& times) {
    return static_cast<std::size_t>(std::count_if(times.begin(), times.end(), [](double t) { return t < 20; }));
  };
  std::printf("probe layer round trips (%s): %d echoes 10 ms apart, responder delaying 20 ms\n", Name(way),
              kEchoes);
  PrintStats("vireo", layer);
  PrintStats("ping", pings);
  std::printf("  below 20 ms: vireo %zu, ping %zu; vireo - ping: average %+.3f ms, median %+.3f ms\n\n",
              below20(ours), below20(theirs), layer.avg - pings.avg, layer.median - pings.median);
  responder.Stop();
}

// ICMP messages the client's kernel took in so far.
long IcmpInMessages(lab::ChainLab& chain) {
  const std::string snmp = chain.lab.Output(chain.client, "cat /proc/net/snmp");
  std::smatch found;
  // The second "Icmp:" line holds the values; InMsgs is the first.
  if (!std::regex_search(snmp, found, std::regex(R"(Icmp: (\d+) )"))) return -1;
  return std::stol(found[1]);
}

// 500 probes while the client floods router1 with echo requests of other
// identifiers (their replies) and the target with TTL 1 (time exceeded
// from router1): the foreign ICMP every raw socket on the host sees.
void Flood(lab::ChainLab& chain, Way way) {
  chain.lab.Run(chain.client, "sysctl -qw net.ipv4.ping_group_range='65534 65534'");
  std::vector<lab::Process> flood;
  for (int i = 0; i < 2; ++i) {
    flood.push_back(chain.lab.Spawn(chain.client, {"ping", "-q", "-f", "-l", "200", chain.router1Address}));
    flood.push_back(
        chain.lab.Spawn(chain.client, {"ping", "-q", "-f", "-l", "200", "-t", "1", chain.targetAddress}));
  }
  const long before = IcmpInMessages(chain);
  const auto begin = Clock::now();
  const Run run = ConnectionRun(chain, way, 500);
  const long during = IcmpInMessages(chain);
  const double seconds = Seconds(Clock::now() - begin);
  const std::string ping =
      chain.lab.Output(chain.client, As(way, "ping", "-n -q -c 500 -i 0.01 -W 1 " + chain.targetAddress),
                       std::chrono::seconds(60));
  for (lab::Process& p : flood) p.Stop();
  std::size_t timeouts = 0;
  for (const auto& row : run.rows) timeouts += row[5] == "タイムアウト";
  std::smatch received;
  std::regex_search(ping, received, std::regex(R"((\d+) received)"));
  const long pingReceived = received.empty() ? -1 : std::stol(received[1]);
  std::printf("flood (%s): about %.0f foreign ICMP messages a second reach the client\n", Name(way),
              (during - before) / seconds);
  std::printf("  vireo: %zu of 500 probes shown as timeouts (%.1f %%), CPU %.2f %% of wall\n", timeouts,
              timeouts / 5.0, 100 * run.cpu / run.wall);
  std::printf("  ping:  %ld of 500 lost (%.1f %%)\n\n", 500 - pingReceived, (500 - pingReceived) / 5.0);
}

void HostSearch() {
  lab::LanLab lan(3);
  std::printf("host search: 198.18.4.0/24, 3 hosts + the client answering, timeout 1 s\n");
  const std::string fping =
      lan.lab.Output(lan.client, "fping -a -e -q -r 1 -t 300 -g 198.18.4.0/24; true", std::chrono::seconds(60));
  const auto inside = lan.lab.Enter(lan.client);
  TimingWindow window;
  TempSettings settings;
  settings.Set("MltPingSettings", "Timeout", 1)
      .Set("MltPingSettings", "NS Lookup", 0)
      .Set("MltPingSettings", "ErrorDisplay", 0);
  const Run run = Measure(window, settings, {"198.18.4.10", 0, 1, inet_addr("255.255.255.0")});
  const double schedule = 253 * 0.100 + 1.0;

  std::printf("  result %d, rows %zu\n", run.result, run.rows.size());
  std::printf("  probing done after %.3f s (schedule %.3f s: 254 sends 100 ms apart, 1 s timeout),"
              " run ended after %.3f s\n", run.probing, schedule, run.wall);
  std::printf("  process CPU %.3f s = %.2f %% of wall time\n", run.cpu, 100 * run.cpu / run.wall);
  std::printf("  vireo found:");
  for (const auto& row : run.rows) std::printf(" %s (%s)", vireo::UnpadAddress(row[1]).c_str(), row[3].c_str());
  std::printf("\n  fping -a found: ");
  for (char c : fping) std::putchar(c == '\n' ? ' ' : c);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const bool helperOnly = argc > 1 && std::string(argv[1]) == "helper";
  if (const std::string reason = lab::UnavailableReason(); !reason.empty()) {
    std::fprintf(stderr, "network lab unavailable: %s\n", reason.c_str());
    return 2;
  }
  try {
    lab::ChainLab chain;
    chain.lab.Run(chain.client, "sysctl -qw net.ipv4.ping_group_range='65534 65534'");
    if (helperOnly) {
      for (const Way way : {Way::kRaw, Way::kHelper}) ConnectionTest(chain, 20, way);
      for (const Way way : {Way::kRaw, Way::kHelper}) LayerRoundTrips(chain, way);
      return 0;
    }
    for (const Way way : {Way::kRaw, Way::kDatagram, Way::kHelper}) {
      ConnectionTest(chain, 20, way);
      ConnectionTest(chain, 0, way);
    }
    for (const Way way : {Way::kRaw, Way::kDatagram, Way::kHelper}) LayerRoundTrips(chain, way);
    for (const Way way : {Way::kRaw, Way::kDatagram}) Flood(chain, way);
    HostSearch();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
