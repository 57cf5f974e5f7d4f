// Benchmark: start-up to the first swapped frame, our video object against a bare SDL2 program that opens the same
// window with an OpenGL context; each start is a fresh child process, timed from fork to exit, and its peak
// resident memory is read from the kernel's accounting of the child.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

struct Start {
  bool ok = false;
  double seconds = 0;
  long maxRssKb = 0;
};

Start RunOnce(const char* path) {
  Start s;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return s;
  if (pid == 0) {
    // The child's log lines are no part of the figure.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execl(path, path, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return s;
  s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  s.maxRssKb = usage.ru_maxrss;
  s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return s;
}

void Measure(benchmark::State& state, const char* path) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  double rss = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const Start s = RunOnce(path);
    if (!s.ok) {
      state.SkipWithError("the program did not reach its first frame");
      return;
    }
    state.SetIterationTime(s.seconds);
    rss += double(s.maxRssKb);
    ++runs;
  }
  state.counters["max_rss_kb"] = runs ? rss / double(runs) : 0;
}

void BM_StartupToFirstFrame(benchmark::State& state) { Measure(state, VORTAN_STARTUP_OURS); }
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Baseline: SDL2 alone opens the window with an OpenGL context and swaps once.
void BM_StartupBareSdl(benchmark::State& state) { Measure(state, VORTAN_STARTUP_BARE); }
BENCHMARK(BM_StartupBareSdl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
