#include "lab_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace lab {
namespace {

using Clock = std::chrono::steady_clock;

// A descriptor that turns readable when the process ends (-1 without pidfd
// support).
int PidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

int DecodeStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Spawns argv with stdout and stderr on outputFd, in a process group of its
// own so that a kill reaches whatever it started.
pid_t SpawnWithOutput(const std::vector<std::string>& argv, int outputFd) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
  posix_spawn_file_actions_adddup2(&actions, outputFd, 2);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = -1;
  const int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
  }
  return pid;
}

void AppendAvailable(int fd, std::string& output, bool& closed) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got == 0) closed = true;
    if (got < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace

std::string JoinCommand(const std::vector<std::string>& argv) {
  std::string text;
  for (const auto& arg : argv) {
    if (!text.empty()) text += ' ';
    text += arg;
  }
  return text;
}

CommandResult RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  CommandResult result;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    result.output = std::string("pipe: ") + std::strerror(errno);
    return result;
  }
  pid_t pid;
  try {
    pid = SpawnWithOutput(argv, pipeFds[1]);
  } catch (const std::exception& error) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    result.output = error.what();
    return result;
  }
  close(pipeFds[1]);
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  const int pidFd = PidFd(pid);

  // Ends when the child exits, not at end of output: a daemon it started may
  // hold the pipe open for much longer.
  const auto deadline = Clock::now() + timeout;
  bool closed = false;
  bool exited = false;
  int waitStatus = 0;
  while (!exited) {
    pollfd fds[2] = {{pipeFds[0], POLLIN, 0}, {pidFd, POLLIN, 0}};
    const int ready = poll(closed ? fds + 1 : fds, closed ? 1 : 2, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) break;
    if (!closed) AppendAvailable(pipeFds[0], result.output, closed);
    if (pidFd < 0 || fds[1].revents != 0) {
      exited = waitpid(pid, &waitStatus, pidFd < 0 ? 0 : WNOHANG) == pid;
    }
  }
  if (exited) {
    AppendAvailable(pipeFds[0], result.output, closed);
    result.status = DecodeStatus(waitStatus);
  } else {
    kill(-pid, SIGKILL);
    waitpid(pid, &waitStatus, 0);
    result.output += "\n[lab: killed after " + std::to_string(timeout.count()) + " ms]";
  }
  if (pidFd >= 0) close(pidFd);
  close(pipeFds[0]);
  return result;
}

std::string RunChecked(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  CommandResult result = RunCommand(argv, timeout);
  if (result.status != 0) {
    throw std::runtime_error("lab command failed (status " + std::to_string(result.status) +
                             "): " + JoinCommand(argv) + "\n" + result.output);
  }
  return result.output;
}

std::shared_ptr<ProcessState> ProcessState::Start(const std::vector<std::string>& argv) {
  auto state = std::make_shared<ProcessState>();
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  try {
    state->pid = SpawnWithOutput(argv, pipeFds[1]);
  } catch (...) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    throw;
  }
  close(pipeFds[1]);
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  state->outputFd = pipeFds[0];
  state->pidFd = PidFd(state->pid);
  state->wakeFd = eventfd(0, EFD_CLOEXEC);
  state->reader = std::thread([raw = state.get()] { raw->ReadOutput(); });
  return state;
}

void ProcessState::ReadOutput() {
  for (;;) {
    pollfd fds[2] = {{outputFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    std::string chunk;
    bool closed = false;
    AppendAvailable(outputFd, chunk, closed);
    {
      std::lock_guard lock(outputMutex);
      output += chunk;
      outputClosed = closed || fds[1].revents != 0;
    }
    outputChanged.notify_all();
    if (closed || fds[1].revents != 0) return;
  }
  std::lock_guard lock(outputMutex);
  outputClosed = true;
  outputChanged.notify_all();
}

void ProcessState::Reap(int waitStatus) {
  reaped = true;
  status = DecodeStatus(waitStatus);
}

bool ProcessState::Exited() {
  if (reaped) return true;
  int waitStatus = 0;
  if (waitpid(pid, &waitStatus, WNOHANG) == pid) Reap(waitStatus);
  return reaped;
}

int ProcessState::WaitExit(std::chrono::milliseconds timeout) {
  if (reaped) return status;
  const auto deadline = Clock::now() + timeout;
  while (!Exited()) {
    if (pidFd < 0) {
      // No pidfd (very old kernel): a blocking wait is the only event left.
      int waitStatus = 0;
      if (waitpid(pid, &waitStatus, 0) == pid) Reap(waitStatus);
      break;
    }
    pollfd fd{pidFd, POLLIN, 0};
    const int ready = poll(&fd, 1, MillisecondsLeft(deadline));
    if (ready == 0) return -1;
  }
  return status;
}

int ProcessState::Stop() {
  std::lock_guard lock(stopMutex);
  if (pid > 0 && !Exited()) {
    kill(-pid, SIGTERM);
    if (WaitExit(std::chrono::seconds(3)) < 0 && !reaped) {
      kill(-pid, SIGKILL);
      int waitStatus = 0;
      if (waitpid(pid, &waitStatus, 0) == pid) Reap(waitStatus);
    }
  }
  if (reader.joinable()) {
    const uint64_t one = 1;
    if (write(wakeFd, &one, sizeof one) < 0) {
      // The reader still ends at end of output.
    }
    reader.join();
  }
  for (int* fd : {&pidFd, &outputFd, &wakeFd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  return status;
}

ProcessState::~ProcessState() { Stop(); }

Process::Process(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    if (state_) state_->Stop();
    state_ = std::move(other.state_);
  }
  return *this;
}

Process::~Process() {
  if (state_) state_->Stop();
}

int Process::Pid() const { return state_ ? state_->pid : -1; }

bool Process::Running() const {
  if (!state_) return false;
  std::lock_guard lock(state_->stopMutex);
  return !state_->Exited();
}

std::string Process::Output() const {
  if (!state_) return {};
  std::lock_guard lock(state_->outputMutex);
  return state_->output;
}

bool Process::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
  if (!state_) return false;
  std::unique_lock lock(state_->outputMutex);
  return state_->outputChanged.wait_for(lock, timeout, [&] {
    return state_->output.find(text) != std::string::npos || state_->outputClosed;
  }) && state_->output.find(text) != std::string::npos;
}

int Process::Wait(std::chrono::milliseconds timeout) {
  if (!state_) return -1;
  std::lock_guard lock(state_->stopMutex);
  return state_->WaitExit(timeout);
}

int Process::Stop() { return state_ ? state_->Stop() : -1; }

}  // namespace lab
