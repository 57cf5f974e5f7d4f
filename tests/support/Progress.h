// Deadlines for whole-program tests that count the programs' progress, not the wall clock.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>

namespace vortan::testing {

// A test that waits N ms for a program to show something means N ms in
// which the programs it started could run. On a machine loaded past its
// cores a program sits runnable with no processor for much of the time,
// and a wall-clock bound then fails a test whose program was only slow.
// A deadline counts the wall time less the time the test's own process and
// its child processes (programs, their shells, X servers, window managers)
// were starved: the
// largest run-queue delay any one of their threads took since the deadline
// began (the kernel's schedstat). An unloaded machine starves nothing and
// the bound is the wall clock; a loaded one stretches it, up to
// `kProgressCap` times the bound so that a program that hangs still fails.
class ProgressDeadline {
 public:
  static constexpr int kProgressCap = 6;
  explicit ProgressDeadline(int timeoutMs);

  // True once the bound is used up.
  bool Passed();
  // Milliseconds left of the bound, at least 0 (for a poll's time-out).
  long LeftMs();
  // "W ms waited, S ms of them starved of a processor": for failure lines.
  std::string Describe() const;

 private:
  long Starved();

  long start_ = 0, timeout_ = 0, starved_ = 0, lastScan_ = 0;
  std::map<pid_t, long long> baseline_;  // run-queue delay per thread (ns) when the deadline began
};

// Polls `done` until it answers true (true) or the deadline passes (false).
// `pump` runs between polls (reading a program's log); it sleeps itself
// for at most its argument in milliseconds.
bool WaitUntilProgress(const std::function<bool()>& done, int timeoutMs,
                       const std::function<void(int)>& pump = nullptr, std::string* why = nullptr);

// What one process is doing: its state and the kernel function it sleeps
// in ("S (sleeping) in poll_schedule_timeout"), its processor time and,
// for a shell that runs the program, the same for its children.
std::string DescribeProcess(pid_t pid);

}  // namespace vortan::testing
