// Progress deadlines: the wall clock less the time the test's child processes waited for a processor.
#include "support/Progress.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/ProgramRun.h"

namespace vortan::testing {
namespace {

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<pid_t> Tasks(pid_t pid) {
  std::vector<pid_t> tasks;
  DIR* d = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (d == nullptr) return tasks;
  while (dirent* e = readdir(d))
    if (e->d_name[0] >= '0' && e->d_name[0] <= '9') tasks.push_back(pid_t(std::atoi(e->d_name)));
  closedir(d);
  return tasks;
}

// Calls `each(tid)` for every thread of this process and of every
// descendant of it: a wait that services sessions in the test's own
// process is starved as much as the programs it starts.
template <typename F>
void ForEachDescendantThread(F&& each) {
  std::vector<pid_t> pending;
  const pid_t self = getpid();
  for (pid_t task : Tasks(self)) {
    const std::string base = "/proc/" + std::to_string(self) + "/task/" + std::to_string(task);
    each(task, base);
    std::istringstream children(ReadSmallFile(base + "/children"));
    for (pid_t child; children >> child;) pending.push_back(child);
  }
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    for (pid_t task : Tasks(pid)) {
      const std::string base = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(task);
      each(task, base);
      std::istringstream children(ReadSmallFile(base + "/children"));
      for (pid_t child; children >> child;) pending.push_back(child);
    }
  }
}

// The second field of schedstat: nanoseconds spent runnable on a run queue.
long long RunQueueDelay(const std::string& taskBase) {
  unsigned long long onCpu = 0, waited = 0;
  FILE* f = std::fopen((taskBase + "/schedstat").c_str(), "r");
  if (f == nullptr) return -1;
  const int got = std::fscanf(f, "%llu %llu", &onCpu, &waited);
  std::fclose(f);
  return got == 2 ? static_cast<long long>(waited) : -1;
}

}  // namespace

ProgressDeadline::ProgressDeadline(int timeoutMs) : start_(MonotonicMs()), timeout_(std::max(timeoutMs, 0)) {
  ForEachDescendantThread([this](pid_t tid, const std::string& base) {
    const long long delay = RunQueueDelay(base);
    if (delay >= 0) baseline_[tid] = delay;
  });
}

long ProgressDeadline::Starved() {
  const long now = MonotonicMs();
  // A scan reads a few files per thread: often enough to end a wait close
  // to its bound, rarely enough to cost the loaded machine nothing.
  if (now - lastScan_ < 200) return starved_;
  lastScan_ = now;
  long long most = 0;
  ForEachDescendantThread([&](pid_t tid, const std::string& base) {
    const long long delay = RunQueueDelay(base);
    if (delay < 0) return;
    const auto it = baseline_.find(tid);
    most = std::max(most, delay - (it == baseline_.end() ? 0 : it->second));
  });
  starved_ = std::max(starved_, static_cast<long>(most / 1000000));
  return starved_;
}

long ProgressDeadline::LeftMs() {
  const long waited = MonotonicMs() - start_;
  if (waited >= timeout_ * kProgressCap) return 0;
  // Starvation matters only once the wall clock has used the bound up.
  if (waited < timeout_) return timeout_ - waited;
  const long left = timeout_ - (waited - Starved());
  return std::clamp(left, 0L, timeout_ * kProgressCap - waited);
}

bool ProgressDeadline::Passed() { return LeftMs() <= 0; }

std::string ProgressDeadline::Describe() const {
  return std::to_string(MonotonicMs() - start_) + " ms waited for a bound of " + std::to_string(timeout_) + " ms, " +
         std::to_string(starved_) + " ms of them with the test's programs starved of a processor";
}

bool WaitUntilProgress(const std::function<bool()>& done, int timeoutMs, const std::function<void(int)>& pump,
                       std::string* why) {
  ProgressDeadline deadline(timeoutMs);
  for (;;) {
    if (done()) return true;
    const long left = deadline.LeftMs();
    if (left <= 0) {
      if (why != nullptr) *why = deadline.Describe();
      return false;
    }
    const int slice = static_cast<int>(std::min(left, 50L));
    if (pump)
      pump(slice);
    else
      usleep(static_cast<useconds_t>(slice) * 1000);
  }
}

std::string DescribeProcess(pid_t pid) {
  std::string out;
  std::vector<pid_t> pending = {pid};
  for (int shown = 0; !pending.empty() && shown < 4; ++shown) {
    const pid_t p = pending.back();
    pending.pop_back();
    const std::string base = "/proc/" + std::to_string(p);
    const std::string stat = ReadSmallFile(base + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
      out += "process " + std::to_string(p) + " has ended; ";
      continue;
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    long skip = 0, utime = 0, stime = 0;
    fields >> state;
    for (int i = 0; i < 10; ++i) fields >> skip;
    fields >> utime >> stime;
    const long ticks = sysconf(_SC_CLK_TCK);
    out += "process " + std::to_string(p) + " (" + stat.substr(stat.find('(') + 1, close - stat.find('(') - 1) +
           ") is " + state + " in " + ReadSmallFile(base + "/wchan") + ", " +
           std::to_string((utime + stime) * 1000 / (ticks > 0 ? ticks : 100)) + " ms of processor time; ";
    std::istringstream children(ReadSmallFile(base + "/task/" + std::to_string(p) + "/children"));
    for (pid_t child; children >> child;) pending.push_back(child);
  }
  return out;
}

}  // namespace vortan::testing
