// Runs the real program as a child process in a fixture installation with its own HOME, and reads its log.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vortan::testing {

// How to start the program.
struct ProgramRunOptions {
  std::string installFolder;  // the current folder of the program (install root)
  std::string home;           // HOME (XDG_DOCUMENTS_DIR is unset)
  std::vector<std::string> args;
  // Extra environment: a value sets, nullopt unsets. VORTAN_HEADLESS=1 is
  // always set; DISPLAY is inherited (tests run under Xvfb).
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  // Empty: the program built in this tree.
  std::string program;
};

// One run of the program. Its standard output and error (where the log
// goes) are collected; the process is killed when the object goes away.
class ProgramRun {
 public:
  ProgramRun() = default;
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool Start(const ProgramRunOptions& options);
  // Reads the log until it holds `text` (true) or the program ended or the
  // time ran out (false).
  bool WaitForLog(const std::string& text, int timeoutMs = 20000);
  // The same for text that appears at or after byte `from` of the log (a
  // step's answer, not an earlier step's).
  bool WaitForLogAfter(size_t from, const std::string& text, int timeoutMs = 20000);
  // Reads the log until `done` answers true (true) or the program ended or
  // the time ran out (false; `what` names the awaited thing in the line
  // that says so). Every wait's time counts the programs' progress: time
  // they were starved of a processor does not count (support/Progress.h).
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs, const std::string& what);
  // Reads the log for a window of `timeoutMs` that counts the programs'
  // progress as the waits do, and says nothing when it ends: for a test's
  // deliberate windows ("nothing changes within 2 s", "a second toggle only
  // after the program's own 1.5 s"), which a wait would report as given
  // up. False once the program's output closed.
  bool ReadFor(int timeoutMs);
  // Waits for the end of the process; false on time-out (the process is
  // then killed).
  bool Wait(int timeoutMs = 20000);
  void Signal(int signal);

  const std::string& log() const { return log_; }
  bool exited() const { return exited_; }
  int exitCode() const { return exitCode_; }     // valid when exited() and not signalled
  int termSignal() const { return termSignal_; }  // 0 unless ended by a signal
  pid_t pid() const { return pid_; }

 private:
  // Reads what is available within timeoutMs; false once the pipe closed.
  bool Pump(int timeoutMs);
  void Reap(bool block);
  void ReportStall(const std::string& what, const std::string& why) const;

  pid_t pid_ = -1;
  int out_ = -1;
  std::string log_;
  bool exited_ = false;
  int exitCode_ = -1;
  int termSignal_ = 0;
};

// The program built in this tree.
std::string ProgramPath();
// Milliseconds of the monotonic clock, for the tests' own waits.
long MonotonicMs();
// A printIni of the kind the interface scripts provide, so the program can
// write its options file in a fixture that has no interface scripts.
extern const char kFixturePrintIni[];
// True when an X display is there to open windows on.
bool HaveDisplay();

// True when a run failed only because the leak checker's own thread tracer
// crashed at the program's exit ("Tracer caught signal"): a sanitizer fault
// that names no leak and ends the process with 1. A test whose run can be
// made again as it was runs it once more; any other end counts.
bool EndedInLeakCheckerFault(const ProgramRun& run);

// Starts the program with `options` and waits up to `timeoutMs` for its
// end; a run that ended in the leak checker's own fault at the program's
// exit is made once more. Null when the program could not be started.
std::unique_ptr<ProgramRun> RunToExit(const ProgramRunOptions& options, int timeoutMs);

}  // namespace vortan::testing
