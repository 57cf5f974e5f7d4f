// The clock and the reaping of child processes for the benchmarks that run a session between processes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace vortan::bench {

inline uint64_t NowUs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// A child that leaves the session ends by itself; one that has not ended
// within `waitMs` is killed.
inline void ReapChild(pid_t child, int waitMs = 5000) {
  if (child <= 0) return;
  for (int i = 0; i < waitMs / 10; ++i) {
    if (waitpid(child, nullptr, WNOHANG) == child) return;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace vortan::bench
