// Crash handler: child processes crash for real and leave numbered, private dumps whose frames name their functions.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <SDL.h>

#include "AppTestSupport.h"
#include "framework/app/CrashHandler.h"
#include "framework/core/Version.h"
#include "support/ProgramRun.h"
#include "support/XScreen.h"

// Present in sanitizer builds: called on every allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

// An unmapped address, reached through a volatile pointer so the compiler
// cannot see the fault (and not null, which the sanitizers report first).
int* volatile g_crashTarget = reinterpret_cast<int*>(0x10);

extern "C" __attribute__((noinline)) void CrashTestTrappingFunction() { __builtin_trap(); }

namespace crashtest {
// A C++ name, so the dump must demangle it.
__attribute__((noinline)) void FaultAt(int* volatile* target, int value) { **target = value; }
void Fault() { FaultAt(&g_crashTarget, 42); }
}  // namespace crashtest

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

// The platform's writer of the child: leaves the signal number in a file.
int g_platformDumpFd = -1;
std::string g_platformDumpPath;
void PlatformDump(uint32_t code, void*, uint32_t buildId) {
  char text[] = {'p', 'l', 'a', 't', 'f', 'o', 'r', 'm', ' ', char('0' + code / 10), char('0' + code % 10),
                 char('0' + buildId)};
  (void)!write(g_platformDumpFd, text, sizeof text);
}

// The allocation hook of the child: any allocation or release by the
// crashed process once the crash has begun aborts it (a helper process
// forked from it is another process and may allocate).
volatile pid_t g_allocationsForbiddenIn = 0;
void ForbidAllocation() {
  if (g_allocationsForbiddenIn != 0 && getpid() == g_allocationsForbiddenIn) {
    static const char text[] = "allocation inside the crash handler\n";
    (void)!write(2, text, sizeof text - 1);
    g_allocationsForbiddenIn = 0;
    // Not abort(): a sanitizer build allocates before any call that does
    // not return.
    syscall(SYS_exit_group, 99);
  }
}
void MallocHook(const volatile void*, size_t) { ForbidAllocation(); }
void FreeHook(const volatile void*) { ForbidAllocation(); }

void HangingMessage(const char*, const char*) {
  for (;;) pause();
}

std::string Text(const fs::path& p) {
  auto b = ReadFile(p);
  return b ? std::string(b->begin(), b->end()) : "<missing>";
}

class CrashHandlerTest : public ::testing::Test {
 protected:
  fs::path AppFolder() const { return docs.path() / "Meridian Engine - Renewal Cut"; }
  // The dump's name carries the program's version.
  fs::path Dump(int number) const {
    char name[96];
    snprintf(name, sizeof name, "dump.%d.%d.%d.%d.%04d.dmp", kVersionMajor, kVersionMinor, kVersionPatch,
             kVersionBuild, number);
    return AppFolder() / "crash" / name;
  }
  // Runs `crash` in a child with the handler installed (after `prepare`);
  // answers the signal that ended it (0 when it exited) and leaves its log
  // in log.txt. The child says through `ready` when the handler is in place.
  int CrashChild(void (*crash)(), void (*prepare)() = nullptr, pid_t* childPid = nullptr,
                 void (*parent)(pid_t) = nullptr) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      int log = open((docs / "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log, 2);
      if (!InstallCrashHandler()) _exit(2);
      if (prepare) prepare();
      (void)!write(ready[1], "r", 1);
      crash();
      _exit(3);
    }
    close(ready[1]);
    char byte;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    if (childPid) *childPid = child;
    if (parent) parent(child);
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

  g_platformDumpPath = docs.str() + "/platform.txt";
  ASSERT_EQ(CrashChild(crashtest::Fault, [] {
              g_platformDumpFd = open(g_platformDumpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
              SetCrashMiniDumpWriter(PlatformDump);
            }),
            SIGSEGV);
  EXPECT_EQ(Text(docs / "platform.txt"), "platform 110");
  std::string dump = Text(Dump(2));
  EXPECT_NE(dump.find("signal: 11 SIGSEGV"), std::string::npos) << dump.substr(0, 400);
  EXPECT_NE(dump.find("address: 0x10\n"), std::string::npos);
  EXPECT_EQ(dump.find("sent by"), std::string::npos);
  EXPECT_NE(dump.find("rip 0x"), std::string::npos);
  EXPECT_NE(dump.find("[stack]"), std::string::npos);
  // The raw dump is complete before the frames are named after it.
  size_t raw = dump.find("end of raw dump\n");
  size_t frames = dump.find("frames:\n");
  ASSERT_NE(raw, std::string::npos);
  ASSERT_NE(frames, std::string::npos);
  EXPECT_LT(raw, frames);
  EXPECT_NE(dump.find("end of report\n"), std::string::npos);
  // Frame 0 is the faulting function itself, demangled: the handler's own
  // frames are left out. Its callers follow, up to the program's main.
  std::string named = dump.substr(frames);
  EXPECT_NE(named.find("  #0 0x"), std::string::npos) << named;
  EXPECT_NE(named.find("crashtest::FaultAt(int* volatile*, int)+0x"), std::string::npos) << named;
  EXPECT_LT(named.find("crashtest::FaultAt"), named.find("  #1 ")) << named;
  EXPECT_NE(named.find("crashtest::Fault()+0x"), std::string::npos) << named;
  EXPECT_NE(named.find(" main+0x"), std::string::npos) << named;
  EXPECT_EQ(named.find("CrashHandlerFilter"), std::string::npos) << named;
  EXPECT_EQ(named.find("_fini"), std::string::npos) << named;
  EXPECT_NE(named.find("(libc.so.6+0x"), std::string::npos) << named;

  EXPECT_EQ(fs::status(Dump(2)).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Text(Dump(0)), "older dump 0");
  EXPECT_EQ(Text(Dump(1)), "older dump 1");
  std::string log = Text(docs / "log.txt");
  EXPECT_NE(log.find("A crash report was saved to:\n\n" + Dump(2).string()), std::string::npos) << log;
}

// Each handled signal writes its own dump and still ends the process with
// that signal; the program's own raise and abort are reported as sent by it.
TEST_F(CrashHandlerTest, EveryFatalSignalIsRaisedAgainAfterItsDump) {
  struct Case {
    const char* what;
    void (*crash)();
    int signal;
    bool sent;
  };
  const Case cases[] = {
      {"trap", CrashTestTrappingFunction, SIGILL, false},
      {"abort", [] { std::abort(); }, SIGABRT, true},
      {"bus error", [] { raise(SIGBUS); }, SIGBUS, true},
      {"arithmetic", [] { raise(SIGFPE); }, SIGFPE, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    pid_t child = 0;
    EXPECT_EQ(CrashChild(c.crash, nullptr, &child), c.signal) << c.what;
    std::string dump = Text(Dump(number++));
    EXPECT_NE(dump.find("signal: " + std::to_string(c.signal) + " "), std::string::npos) << c.what;
    std::string sender = "sent by process " + std::to_string(child) + " (user " + std::to_string(getuid()) +
                         "), this process\n";
    EXPECT_EQ(dump.find(sender) != std::string::npos, c.sent) << c.what << "\n" << dump.substr(0, 300);
  }
  EXPECT_NE(Text(Dump(0)).find("#0 0x", Text(Dump(0)).find("frames:")), std::string::npos);
  EXPECT_NE(Text(Dump(0)).find("CrashTestTrappingFunction+0x"), std::string::npos);
}

// A segmentation fault sent from another process names its sender instead
// of an address that does not exist.
TEST_F(CrashHandlerTest, ASignalSentFromOutsideNamesItsSender) {
  EXPECT_EQ(CrashChild([] {
              for (;;) pause();
            },
                       nullptr, nullptr, [](pid_t child) { kill(child, SIGSEGV); }),
            SIGSEGV);
  std::string dump = Text(Dump(0));
  EXPECT_NE(dump.find("signal: 11 SIGSEGV (segmentation fault), code 0\n"), std::string::npos) << dump.substr(0, 300);
  EXPECT_NE(dump.find("sent by process " + std::to_string(getpid()) + " (user " + std::to_string(getuid()) + ")\n"),
            std::string::npos)
      << dump.substr(0, 300);
  EXPECT_EQ(dump.find("address:"), std::string::npos);
  EXPECT_NE(dump.find("end of report\n"), std::string::npos);
}

// The handler itself allocates nothing: with every allocation of the crashed
// process forbidden from the crash on, the dump is still complete and named.
// A crash message that never returns still lets the process end, by its
// signal, once the message's time is up.
TEST_F(CrashHandlerTest, NoAllocationInTheHandlerAndAHangingMessageStillEnds) {
  if (__sanitizer_install_malloc_and_free_hooks == nullptr) GTEST_SKIP() << "needs the sanitizers' allocation hooks";
  long start = MonotonicMs();
  EXPECT_EQ(CrashChild(
                [] {
                  g_allocationsForbiddenIn = getpid();
                  crashtest::Fault();
                },
                [] {
                  __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook);
                  SetCrashAlarmSeconds(10, 1);
                  SetCrashMessageHook(HangingMessage);
                }),
            SIGSEGV)
      << Text(docs / "log.txt");
  EXPECT_LT(MonotonicMs() - start, 8000);
  std::string dump = Text(Dump(0));
  EXPECT_NE(dump.find("end of raw dump\n"), std::string::npos) << dump.substr(0, 300);
  EXPECT_NE(dump.find("crashtest::FaultAt(int* volatile*, int)+0x"), std::string::npos);
  EXPECT_NE(dump.find("end of report\n"), std::string::npos);
  EXPECT_EQ(Text(docs / "log.txt").find("allocation inside the crash handler"), std::string::npos);
}

// A crash while the log's lock is held (here: inside the log's own output)
// still brings the message to the log, and soon: the message is not shown
// through the lock that the crashed thread holds.
TEST_F(CrashHandlerTest, ACrashInsideTheLogStillShowsTheMessage) {
  long start = MonotonicMs();
  EXPECT_EQ(CrashChild([] {
              SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) { crashtest::Fault(); }, nullptr);
              SDL_Log("this line crashes");
            }),
            SIGSEGV);
  EXPECT_LT(MonotonicMs() - start, 5000);
  EXPECT_NE(Text(docs / "log.txt").find("A crash report was saved to:\n\n" + Dump(0).string()), std::string::npos)
      << Text(docs / "log.txt");
}

// A crash message that nobody answers: the box is up while the crashed
// process waits, and when the message's time runs out the box goes with
// the process (SDL shows it from a process of its own).
TEST_F(CrashHandlerTest, AnUnansweredMessageBoxGoesWithTheProcess) {
  XServer x;
  if (!x.Start(1024, 768)) GTEST_SKIP() << "needs Xvfb";
  ScopedEnv display("DISPLAY", x.display());
  static XServer* server = &x;
  static bool seen = false;
  seen = false;
  EXPECT_EQ(CrashChild(crashtest::Fault,
                       [] {
                         // As the program runs: SDL's video started, no headless switch.
                         unsetenv("VORTAN_HEADLESS");
                         if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(4);
                         SetCrashAlarmSeconds(10, 3);
                       },
                       nullptr, [](pid_t) { seen = server->FindWindow("Error", 10000) != 0; }),
            SIGSEGV);
  EXPECT_TRUE(seen) << Text(docs / "log.txt");
  EXPECT_TRUE(XServer::WaitUntil([&] { return x.FindWindow("Error", 0) == 0; }, 5000))
      << "the crash message outlived its process";
}

// No folder for the dump: the player learns the error code, and the process
// still ends with its signal.
TEST_F(CrashHandlerTest, AFailedDumpShowsItsCode) {
  WriteFile(AppFolder(), std::string("a file where the folder belongs"));
  EXPECT_EQ(CrashChild(crashtest::Fault), SIGSEGV);
  std::string log = Text(docs / "log.txt");
  EXPECT_NE(log.find("There was an error, no info was save.msg (code:0x14)."), std::string::npos) << log;
}

}  // namespace
}  // namespace vortan::testing
