// Crash handler: child processes crash for real and leave numbered, private dumps that name the crashing function.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "AppTestSupport.h"
#include "framework/app/CrashHandler.h"

// An unmapped address, reached through a volatile pointer so the compiler
// cannot see the fault (and not null, which the sanitizers report first).
int* volatile g_crashTarget = reinterpret_cast<int*>(0x10);

extern "C" __attribute__((noinline)) void CrashTestFaultingFunction() { *g_crashTarget = 42; }
extern "C" __attribute__((noinline)) void CrashTestTrappingFunction() { __builtin_trap(); }

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

// The platform's writer of the child: leaves the signal number in a file.
int g_platformDumpFd = -1;
void PlatformDump(uint32_t code, void*, uint32_t buildId) {
  char text[] = {'p', 'l', 'a', 't', 'f', 'o', 'r', 'm', ' ', char('0' + code / 10), char('0' + code % 10),
                 char('0' + buildId)};
  (void)!write(g_platformDumpFd, text, sizeof text);
}

std::string Text(const fs::path& p) {
  auto b = ReadFile(p);
  return b ? std::string(b->begin(), b->end()) : "<missing>";
}

class CrashHandlerTest : public ::testing::Test {
 protected:
  fs::path AppFolder() const { return docs.path() / "Meridian Engine - Renewal Cut"; }
  fs::path Dump(int number) const {
    char name[64];
    snprintf(name, sizeof name, "dump.2.5.17.0.%04d.dmp", number);
    return AppFolder() / "crash" / name;
  }
  // Runs `crash` in a child with the handler installed; answers the signal
  // that ended it (0 when it exited) and leaves its log in log.txt.
  int CrashChild(void (*crash)(), bool platformWriter = false) {
    pid_t child = fork();
    if (child == 0) {
      int log = open((docs / "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log, 2);
      if (!InstallCrashHandler()) _exit(2);
      if (platformWriter) {
        g_platformDumpFd = open((docs / "platform.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        SetCrashMiniDumpWriter(PlatformDump);
      }
      crash();
      _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

  TempDir docs;
  ScopedEnv docsEnv{"XDG_DOCUMENTS_DIR", docs.str()};
  ScopedEnv headless{"VORTAN_HEADLESS", "1"};
};

TEST_F(CrashHandlerTest, DumpNamesTheCrashAndTakesTheNextFreeNumber) {
  WriteFile(Dump(0), std::string("older dump 0"));
  WriteFile(Dump(1), std::string("older dump 1"));

  ASSERT_EQ(CrashChild(CrashTestFaultingFunction, true), SIGSEGV);
  EXPECT_EQ(Text(docs / "platform.txt"), "platform 110");
  std::string dump = Text(Dump(2));
  EXPECT_NE(dump.find("signal: 11 SIGSEGV"), std::string::npos) << dump.substr(0, 400);
  EXPECT_NE(dump.find("address: 0x10\n"), std::string::npos);
  EXPECT_NE(dump.find("faulting instruction: 0x"), std::string::npos);
  EXPECT_NE(dump.find("CrashTestFaultingFunction"), dump.find("faulting instruction"));
  size_t trace = dump.find("backtrace:");
  ASSERT_NE(trace, std::string::npos);
  EXPECT_NE(dump.find("CrashTestFaultingFunction", trace), std::string::npos) << dump.substr(trace, 2000);
  EXPECT_NE(dump.find("rip 0x"), std::string::npos);
  EXPECT_NE(dump.find("memory map:"), std::string::npos);
  EXPECT_NE(dump.find("[stack]"), std::string::npos);
  EXPECT_EQ(fs::status(Dump(2)).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Text(Dump(0)), "older dump 0");
  EXPECT_EQ(Text(Dump(1)), "older dump 1");
  std::string log = Text(docs / "log.txt");
  EXPECT_NE(log.find("A crash report was saved to:\n\n" + Dump(2).string()), std::string::npos) << log;
}

// Each handled signal writes its own dump and still ends the process with
// that signal.
TEST_F(CrashHandlerTest, EveryFatalSignalIsRaisedAgainAfterItsDump) {
  struct Case {
    const char* what;
    void (*crash)();
    int signal;
  };
  const Case cases[] = {
      {"trap", CrashTestTrappingFunction, SIGILL},
      {"abort", [] { std::abort(); }, SIGABRT},
      {"bus error", [] { raise(SIGBUS); }, SIGBUS},
      {"arithmetic", [] { raise(SIGFPE); }, SIGFPE},
  };
  int number = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(CrashChild(c.crash), c.signal) << c.what;
    std::string dump = Text(Dump(number++));
    EXPECT_NE(dump.find("signal: " + std::to_string(c.signal) + " "), std::string::npos) << c.what;
  }
  EXPECT_NE(Text(Dump(0)).find("CrashTestTrappingFunction"), std::string::npos);
}

// No folder for the dump: the player learns the error code, and the process
// still ends with its signal.
TEST_F(CrashHandlerTest, AFailedDumpShowsItsCode) {
  WriteFile(AppFolder(), std::string("a file where the folder belongs"));
  EXPECT_EQ(CrashChild(CrashTestFaultingFunction), SIGSEGV);
  std::string log = Text(docs / "log.txt");
  EXPECT_NE(log.find("There was an error, no info was save.msg (code:0x14)."), std::string::npos) << log;
}

}  // namespace
}  // namespace vortan::testing
