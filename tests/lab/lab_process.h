// Child processes of the lab: commands run to completion with a deadline, and
// background processes whose output is collected by a reader thread.
#pragma once

#include "lab_network.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lab {

// Runs argv (looked up in PATH) with stdin from /dev/null, stdout and stderr
// captured; kills its process group when the deadline passes.
CommandResult RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

// Throws with the command and its output when it did not exit with 0.
std::string RunChecked(const std::vector<std::string>& argv,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));

std::string JoinCommand(const std::vector<std::string>& argv);

struct ProcessState {
  ~ProcessState();

  // Starts argv in its own process group; throws when it cannot start.
  static std::shared_ptr<ProcessState> Start(const std::vector<std::string>& argv);

  int WaitExit(std::chrono::milliseconds timeout);  // status, or -1 on timeout
  int Stop();
  bool Exited();

  pid_t pid = -1;
  int pidFd = -1;       // becomes readable when the process ends
  int outputFd = -1;    // read end of its stdout/stderr pipe
  int wakeFd = -1;      // eventfd that tells the reader to finish
  std::thread reader;   // drains outputFd into output

  std::mutex stopMutex;  // one Stop at a time (Process and Lab both may call it)
  bool reaped = false;
  int status = -1;

  mutable std::mutex outputMutex;
  std::condition_variable outputChanged;
  std::string output;
  bool outputClosed = false;

 private:
  void ReadOutput();
  void Reap(int waitStatus);
};

}  // namespace lab
