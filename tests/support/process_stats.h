// What the test process itself has used, for benchmarks and the checks that
// a run waits instead of spinning.
#pragma once

#include <dirent.h>
#include <sys/resource.h>

namespace vireo::testing {

// User and system CPU time of the whole process so far.
inline double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Threads the process has right now.
inline int ThreadsInProcess() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

}  // namespace vireo::testing
