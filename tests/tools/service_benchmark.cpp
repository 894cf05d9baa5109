// Service search benchmark in the network lab (as root): TCP searches of a
// target with a few listeners, timed against their launch schedule, with the
// process's CPU time and the probes in flight, and nmap's connect scan of the
// same ports beside them. Prints figures; asserts nothing.
//
// Ports from 1 are refused or open; ports from 1000 are dropped by the
// target, so their probes run into the timeout and fill the 32 slots.
//
//   service_benchmark [startPort ports testDelayMs]...
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lab_network.h"
#include "support/process_stats.h"
#include "support/recording_window.h"
#include "tools/port_probe_thread.h"
#include "tools/service_search_thread.h"
#include "tools/service_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using vireo::testing::CpuSeconds;
using vireo::testing::RecordingWindow;
using vireo::testing::ThreadsInProcess;

constexpr const char* kTarget = "198.18.9.2";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Notes when each probe is launched (lamp 3 on during the probe loop).
class TimingWindow : public RecordingWindow {
 public:
  void NotifyLamp(uint32_t threadId, int lamp, int state) override {
    {
      std::lock_guard lock(mutex_);
      if (lamp == 4 && state == 1) ++receiveLampOn_;
      // The second time lamp 4 comes on, the probe loop has begun.
      if (lamp == 3 && state == 1 && receiveLampOn_ >= 2) launches_.push_back(Clock::now());
    }
    RecordingWindow::NotifyLamp(threadId, lamp, state);
  }
  std::vector<Clock::time_point> Launches() {
    std::lock_guard lock(mutex_);
    return launches_;
  }

 private:
  std::mutex mutex_;
  int receiveLampOn_ = 0;
  std::vector<Clock::time_point> launches_;
};

void Benchmark(lab::Lab& net, const std::string& client, int startPort, int ports,
               int testDelayMs) {
  const int endPort = startPort + ports - 1;
  vireo::testing::TempSettings settings(vireo::testing::kPortScanSection,
                                        {{"StartPort", startPort},
                                         {"EndPort", endPort},
                                         {"TestDelay", testDelayMs},
                                         {"Timeout", 1},
                                         {"InquiryType", 1}});
  TimingWindow window;
  vireo::ResetPeakProbeThreads();
  std::atomic<bool> running{true};
  std::atomic<int> peakThreads{0};
  double samplerCpu = 0;
  std::thread sampler([&] {
    while (running.load()) {
      peakThreads.store(std::max(peakThreads.load(), ThreadsInProcess()));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    samplerCpu = cpu.tv_sec + cpu.tv_nsec / 1e9;
  });

  const double cpuBefore = CpuSeconds();
  const auto start = Clock::now();
  int32_t result = -1;
  std::thread([&] {
    lab::ScopedNamespace inside = net.Enter(client);
    auto* tool = new vireo::ServiceSearchThread(settings.Store(), kTarget, 0);
    tool->SetOwner(&window);
    if (!tool->CreateSuspended()) return;
    tool->Resume();
    result = window.WaitForEnd(600000).value_or(-1);
  }).join();
  const auto end = Clock::now();
  running.store(false);
  sampler.join();
  const double cpu = CpuSeconds() - cpuBefore - samplerCpu;

  const auto launches = window.Launches();
  const double wall = Seconds(end - start);
  const double span = launches.size() > 1 ? Seconds(launches.back() - launches.front()) : 0;
  const double schedule = (static_cast<double>(launches.size()) - 1) * testDelayMs / 1000.0;
  std::printf("vireo  ports %d-%d, TestDelay %d ms: result %d, %zu launches, %zu rows\n",
              startPort, endPort, testDelayMs, result, launches.size(), window.Rows().size());
  std::printf("       wall %.3f s (launch span %.3f s against a schedule of %.3f s: %+.1f %%)\n",
              wall, span, schedule, schedule > 0 ? (span / schedule - 1) * 100 : 0.0);
  std::printf("       cpu %.3f s = %.1f %% of wall; peak probes in flight %d; peak threads %d\n",
              cpu, cpu / wall * 100, vireo::PeakProbeThreads(), peakThreads.load());

  for (const std::string& extra : std::vector<std::string>{"", " --scan-delay " + std::to_string(testDelayMs) + "ms"}) {
    const auto nmapStart = Clock::now();
    const lab::CommandResult nmap = net.Execute(
        client, "nmap -sT -Pn -n --max-retries 1 -p " + std::to_string(startPort) + "-" +
                    std::to_string(endPort) + extra + " " + kTarget,
        std::chrono::seconds(600));
    std::printf("nmap -sT%s: status %d, wall %.3f s\n", extra.c_str(), nmap.status,
                Seconds(Clock::now() - nmapStart));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string unavailable = lab::UnavailableReason();
  if (!unavailable.empty()) {
    std::fprintf(stderr, "network lab unavailable: %s\n", unavailable.c_str());
    return 2;
  }
  struct Run {
    int startPort, ports, testDelayMs;
  };
  std::vector<Run> runs;
  for (int i = 1; i + 2 < argc; i += 3) {
    runs.push_back({std::stoi(argv[i]), std::stoi(argv[i + 1]), std::stoi(argv[i + 2])});
  }
  if (runs.empty()) runs = {{1, 1000, 10}, {1, 3000, 10}, {1, 3000, 0}, {1000, 320, 10}};

  lab::Lab net;
  const std::string client = net.AddHost("client");
  const std::string target = net.AddHost("target");
  net.Link(client, "198.18.9.1/24", target, std::string(kTarget) + "/24");
  net.Nft(target, "table ip bench {\n chain input {\n  type filter hook input priority 0;\n"
                  "  tcp dport 1000-1999 drop\n }\n}\n");
  std::vector<int> listeners;
  {
    lab::ScopedNamespace inside = net.Enter(target);
    for (uint16_t port : {21, 25, 80, 443, 2049}) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(port);
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(fd, 128) == 0) {
        listeners.push_back(fd);
      }
    }
  }
  for (const Run& run : runs) Benchmark(net, client, run.startPort, run.ports, run.testDelayMs);
  for (int fd : listeners) close(fd);
  return 0;
}
