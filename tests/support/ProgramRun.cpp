// The program runner of whole-program tests: fork, exec, collect the log, wait or kill.
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "support/Progress.h"

namespace vortan::testing {
namespace {

}  // namespace

long MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

const char kFixturePrintIni[] =
    "function printIni(file)\n"
    "  for s, keys in pairs(options) do\n"
    "    for k, v in pairs(keys) do\n"
    "      Meridian_WriteINILine(file, string.format('SetPrivateProfileString(%q, %q, %q)\\n', s, k, v))\n"
    "    end\n"
    "  end\n"
    "end\n";

std::string ProgramPath() {
  const char* binary = std::getenv("VORTAN_BINARY_DIR");
  return std::string(binary != nullptr ? binary : VORTAN_BINARY_DIR_DEFAULT) + "/src/program/vortan";
}

bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && display[0] != '\0';
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (out_ >= 0) close(out_);
}

bool ProgramRun::Start(const ProgramRunOptions& options) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  std::string program = options.program.empty() ? ProgramPath() : options.program;
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (!options.installFolder.empty() && chdir(options.installFolder.c_str()) != 0) _exit(120);
    if (!options.home.empty()) setenv("HOME", options.home.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("VORTAN_HEADLESS", "1", 1);
    // The leak checker's scan at a sanitized program's exit can fault on a
    // block of the GL driver's dynamic thread-local storage ("Tracer caught
    // signal 11"), as in the test binaries (TestEnvironment.cpp): the
    // program runs with the same setting unless the caller chose one.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string asanOptions = asan != nullptr ? asan : "";
    if (asanOptions.find("intercept_tls_get_addr") == std::string::npos)
      setenv("ASAN_OPTIONS", (asanOptions + (asanOptions.empty() ? "" : ":") + "intercept_tls_get_addr=0").c_str(), 1);
    for (const auto& [name, value] : options.env) {
      if (value.has_value()) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  out_ = pipeFds[0];
  // A test that waits on one of its programs reads the others' logs only
  // when it turns to them: the pipe holds what they write meanwhile (the
  // default 64 KiB would stop a chatty program within a long wait).
  fcntl(out_, F_SETPIPE_SZ, 1 << 20);
  fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool ProgramRun::Pump(int timeoutMs) {
  if (out_ < 0) return false;
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return true;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n > 0) {
      log_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) {
      close(out_);
      out_ = -1;
      return false;
    }
    return errno == EAGAIN || errno == EINTR;
  }
}

void ProgramRun::Reap(bool block) {
  if (pid_ <= 0 || exited_) return;
  int status = 0;
  pid_t got = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (got != pid_) return;
  exited_ = true;
  if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) termSignal_ = WTERMSIG(status);
}

bool ProgramRun::WaitForLog(const std::string& text, int timeoutMs) { return WaitForLogAfter(0, text, timeoutMs); }

bool ProgramRun::WaitForLogAfter(size_t from, const std::string& text, int timeoutMs) {
  auto seen = [&] { return log_.size() >= from && log_.find(text, from) != std::string::npos; };
  return WaitUntil(seen, timeoutMs, "\"" + text + "\"");
}

bool ProgramRun::WaitUntil(const std::function<bool()>& done, int timeoutMs, const std::string& what) {
  bool open = true, answered = false;
  std::string why;
  // `done` may take a picture: its first true answer is the one that
  // counts, since the screen can change again before a second call.
  WaitUntilProgress([&] { return (answered = done()) || !open; }, timeoutMs, [&](int ms) { open = Pump(ms); },
                    &why);
  if (answered) return true;
  ReportStall(what, open ? why : "the program's output closed");
  return false;
}

bool ProgramRun::ReadFor(int timeoutMs) {
  bool open = true;
  WaitUntilProgress([&] { return !open; }, timeoutMs, [&](int ms) { open = Pump(ms); });
  return open;
}

void ProgramRun::ReportStall(const std::string& what, const std::string& why) const {
  // The test's own message usually shows the log; this line says how long
  // the wait was and what the program was doing when it gave up.
  std::string tail = log_.size() > 600 ? log_.substr(log_.size() - 600) : log_;
  std::fprintf(stderr, "wait for %s gave up: %s; %s\nthe log's last lines:\n%s\n", what.c_str(), why.c_str(),
               exited_ ? "the program has ended" : DescribeProcess(pid_).c_str(), tail.c_str());
}

bool ProgramRun::Wait(int timeoutMs) {
  ProgressDeadline deadline(timeoutMs);
  while (!exited_) {
    const long left = deadline.LeftMs();
    if (left <= 0) {
      ReportStall("the program's end", deadline.Describe());
      Signal(SIGKILL);
      Reap(true);
      while (Pump(0)) {
      }
      return false;
    }
    if (!Pump(static_cast<int>(left < 100 ? left : 100))) {
      Reap(true);
      break;
    }
    Reap(false);
  }
  while (Pump(0)) {
  }
  return true;
}

void ProgramRun::Signal(int signal) {
  if (pid_ > 0 && !exited_) kill(pid_, signal);
}

bool EndedInLeakCheckerFault(const ProgramRun& run) {
  return run.exited() && run.exitCode() != 0 && run.log().find("Tracer caught signal") != std::string::npos &&
         run.log().find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

std::unique_ptr<ProgramRun> RunToExit(const ProgramRunOptions& options, int timeoutMs) {
  for (int attempt = 0;; ++attempt) {
    auto run = std::make_unique<ProgramRun>();
    if (!run->Start(options)) return nullptr;
    run->Wait(timeoutMs);
    if (attempt == 0 && EndedInLeakCheckerFault(*run)) continue;
    return run;
  }
}

}  // namespace vortan::testing
