// Figures for the real window on an X display (Xvfb), where the other
// benchmarks replace it with a stand-in: how much of the window thread's CPU
// a result row costs during a 10 ms connection test, beside ping's share of a
// core on the same path, and how long the program takes to a mapped window
// beside a Qt "hello" label. Prints, asserts nothing.
//   sudo build/window_bench [path/to/vireo]
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lab_network.h"
#include "vireo_session.h"
#include "x_display.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// CPU time of one thread from the scheduler's own count, in nanoseconds.
double ThreadCpuSeconds(int pid, int tid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
  double nanoseconds = 0;
  in >> nanoseconds;
  return nanoseconds / 1e9;
}

double ProcessCpuSeconds(int pid) {
  double total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    total += ThreadCpuSeconds(pid, std::stoi(task.path().filename().string()));
  }
  return total;
}

int ThreadCount(int pid) {
  std::error_code error;
  int count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
       !error && it != std::filesystem::directory_iterator(); ++it) {
    ++count;
  }
  return count;
}

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::filesystem::path TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vireo-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Seconds from the start of a program to the mapping of its first top-level
// window, seen by an X client that watches the root window.
double TimeToMappedWindow(const std::string& display, const std::filesystem::path& program,
                          const std::filesystem::path& home) {
  xcb_connection_t* x = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(x)) throw std::runtime_error("cannot connect to " + display);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask));

  const std::string folder = home.string();
  std::vector<std::string> env = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "DISPLAY=" + display,
                                  "HOME=" + folder, "XDG_CONFIG_HOME=" + folder + "/config",
                                  "XDG_RUNTIME_DIR=" + folder, "LANG=C.UTF-8", "QT_QPA_PLATFORM=xcb"};
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};

  const auto begin = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    xcb_disconnect(x);
    throw std::runtime_error("cannot start " + path);
  }
  double elapsed = -1;
  const auto deadline = begin + std::chrono::seconds(20);
  while (elapsed < 0 && Clock::now() < deadline) {
    pollfd watch{xcb_get_file_descriptor(x), POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (poll(&watch, 1, static_cast<int>(std::max<long long>(left.count(), 1))) <= 0) continue;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
          !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect && elapsed < 0) {
        elapsed = Seconds(Clock::now() - begin);
      }
      free(event);
    }
    if (xcb_connection_has_error(x)) break;
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  xcb_disconnect(x);
  if (elapsed < 0) throw std::runtime_error(path + " mapped no window");
  return elapsed;
}

void Startup(const std::filesystem::path& vireo, const std::filesystem::path& hello) {
  e2e::XDisplay display;
  const std::filesystem::path folder = TemporaryFolder();
  std::filesystem::copy_file(vireo, folder / "vireo");
  std::ofstream(folder / "vireo.INI") << "[Interface]\necf=1\n";
  // The first start of each warms the file cache; it is not counted.
  TimeToMappedWindow(display.Name(), hello, folder);
  TimeToMappedWindow(display.Name(), folder / "vireo", folder);
  constexpr int kRounds = 9;
  std::vector<double> hellos, vireos, ratios;
  for (int i = 0; i < kRounds; ++i) {
    hellos.push_back(TimeToMappedWindow(display.Name(), hello, folder));
    vireos.push_back(TimeToMappedWindow(display.Name(), folder / "vireo", folder));
    ratios.push_back(vireos.back() / hellos.back());
  }
  std::filesystem::remove_all(folder);
  std::printf("start-up to a mapped window, median of %d alternating starts on one Xvfb display:\n", kRounds);
  std::printf("  Qt hello label %7.1f ms\n", 1000 * Median(hellos));
  std::printf("  vireo          %7.1f ms\n", 1000 * Median(vireos));
  std::printf("  ratio          %7.2f (median of the per-round ratios %.2f)\n\n",
              Median(vireos) / Median(hellos), Median(ratios));
}

std::string Settings(int rows) {
  return "[Interface]\necf=1\n[PingSettings]\nTestCount=" + std::to_string(rows) +
         "\nTestDelay=10\nTimeout=1\nNS Lookup=0\n";
}

void RowCost(const std::filesystem::path& vireo) {
  constexpr int kRows = 500;
  lab::ChainLab chain;
  e2e::XDisplay display;
  e2e::VireoSession session(chain.lab, chain.client, display, Settings(kRows), vireo);
  session.Launch();
  session.TypeTarget(chain.targetAddress);
  const int pid = session.ProgramPid();
  const int idleThreads = ThreadCount(pid);
  const double windowBefore = ThreadCpuSeconds(pid, pid);
  const double processBefore = ProcessCpuSeconds(pid);
  const auto begin = Clock::now();
  session.ClickStartStop();
  // The tool's threads exist only while it runs.
  e2e::WaitUntil([&] { return ThreadCount(pid) > idleThreads; }, std::chrono::seconds(10));
  e2e::WaitUntil([&] { return ThreadCount(pid) <= idleThreads; }, std::chrono::seconds(60));
  const double wall = Seconds(Clock::now() - begin);
  const double window = ThreadCpuSeconds(pid, pid) - windowBefore;
  const double process = ProcessCpuSeconds(pid) - processBefore;
  const e2e::LogTable log = session.WaitAndExport(e2e::Mode::ConnectionTest);
  session.Exit();

  const double childrenBefore = ChildrenCpuSeconds();
  const auto pingBegin = Clock::now();
  chain.lab.Output(chain.client, "ping -n -q -c " + std::to_string(kRows) + " -i 0.01 " + chain.targetAddress,
                   std::chrono::seconds(60));
  const double pingWall = Seconds(Clock::now() - pingBegin);
  const double ping = ChildrenCpuSeconds() - childrenBefore;

  const double rows = static_cast<double>(log.rows.size());
  std::printf("connection test: %d probes, 10 ms interval, 2 routers, the real window on Xvfb\n", kRows);
  std::printf("  rows %.0f, run %.3f s\n", rows, wall);
  std::printf("  window thread CPU %.3f s = %.3f ms per row = %.2f %% of a core\n", window,
              rows > 0 ? 1000 * window / rows : 0.0, 100 * window / wall);
  std::printf("  whole process CPU %.3f s = %.2f %% of a core\n", process, 100 * process / wall);
  std::printf("  ping -i 0.01 (with ip netns exec) CPU %.3f s = %.2f %% of a core over %.3f s\n", ping,
              100 * ping / pingWall, pingWall);
  std::printf("  window thread share / ping share: %.2f\n\n", (window / wall) / (ping / pingWall));
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path vireo = argc > 1 ? argv[1] : VIREO_EXECUTABLE;
  const std::filesystem::path hello = VIREO_BENCH_HELLO;
  if (const std::string missing = e2e::MissingDesktopTools(); !missing.empty()) {
    std::fprintf(stderr, "%s\n", missing.c_str());
    return 2;
  }
  try {
    std::printf("program: %s\n\n", vireo.c_str());
    Startup(vireo, hello);
    if (const std::string reason = lab::UnavailableReason(); !reason.empty()) {
      std::fprintf(stderr, "network lab unavailable, no row figures: %s\n", reason.c_str());
      return 2;
    }
    RowCost(vireo);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
