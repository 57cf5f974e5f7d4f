// Whole-program tests of ending the program: stop signals and the window's close button on the demo installation.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// The top-level window that the process `pid` put up (by its _NET_WM_PID:
// tests share one display, and several may run the demo at once).
Window WindowOfProcess(Display* display, pid_t pid) {
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) return 0;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr) {
      if (format == 32 && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
        found = children[i];
      XFree(data);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// What a window manager sends when the user clicks the close button.
bool SendCloseRequest(pid_t pid) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  Window window = WindowOfProcess(display, pid);
  if (window != 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return window != 0;
}

// The demo installation as ./run.sh makes it, started as a player would.
class DemoStopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  }
  ProgramRunOptions Options() const {
    ProgramRunOptions o;
    o.installFolder = install.str();
    o.home = home.str();
    return o;
  }
  std::string OptionsFile() const { return home.str() + "/Documents/Vortan/Vortan.lua"; }
  std::string Written() const {
    auto text = ReadFile(OptionsFile());
    return text ? std::string(text->begin(), text->end()) : std::string();
  }
  // Starts the demo and waits until its main loop runs.
  void StartDemo(ProgramRun& run, const ProgramRunOptions& options) {
    ASSERT_TRUE(run.Start(options));
    ASSERT_TRUE(run.WaitForLog("Vortan v", 120000)) << "the start:\n" << run.log();
  }
  // The run ends by itself, with code 0 and no error. The bound is wide:
  // it tells "ended" from "hangs" on a loaded machine under the sanitizers,
  // it does not measure how fast the program leaves.
  void ExpectEndsInOrder(ProgramRun& run, const char* what) {
    ASSERT_TRUE(run.Wait(60000)) << what << " did not end the program\n" << run.log();
    EXPECT_TRUE(run.exited()) << what;
    EXPECT_EQ(run.termSignal(), 0) << what << "\n" << run.log();
    EXPECT_EQ(run.exitCode(), 0) << what << "\n" << run.log();
    EXPECT_EQ(run.log().find("ERROR"), std::string::npos) << what << "\n" << run.log();
    EXPECT_NE(Written().find("SetPrivateProfileString(\"Program Options\", \"3D Acceleration\", \"1\")"),
              std::string::npos)
        << what << ": options file\n" << Written();
  }

  TempDir install;
  TempDir home;
};

// A logout or a service manager (SIGTERM) and Ctrl+C (SIGINT) end the program
// without the quit confirmation; a second run reads back what the first wrote.
TEST_F(DemoStopTest, StopSignalsWriteTheOptionsAndExitZero) {
  for (int signal : {SIGTERM, SIGINT}) {
    std::filesystem::remove(OptionsFile());
    ProgramRunOptions options = Options();
    options.args = {"--set", "Test", "Key", "kept"};
    ProgramRun run;
    StartDemo(run, options);
    run.Signal(signal);
    ExpectEndsInOrder(run, strsignal(signal));
    EXPECT_NE(Written().find("SetPrivateProfileString(\"Test\", \"Key\", \"kept\")"), std::string::npos) << Written();
  }
  // Nothing sets the key this time: it survives only if the file was read.
  ProgramRun second;
  StartDemo(second, Options());
  EXPECT_NE(second.log().find("status: 0"), std::string::npos) << second.log();
  second.Signal(SIGTERM);
  ExpectEndsInOrder(second, "second run");
  EXPECT_NE(Written().find("SetPrivateProfileString(\"Test\", \"Key\", \"kept\")"), std::string::npos) << Written();
}

// The demo's quit menu confirms the close button: the program runs on with
// the question shown, and a stop signal still ends it in order.
TEST_F(DemoStopTest, CloseButtonAsksThroughTheQuitMenu) {
  ProgramRun run;
  StartDemo(run, Options());
  ASSERT_TRUE(run.WaitUntil([&] { return SendCloseRequest(run.pid()); }, 60000, "the program's window"))
      << "no window of the program\n" << run.log();
  // Two seconds of the programs' progress: the program runs on.
  EXPECT_TRUE(run.ReadFor(2000)) << "the close button ended the program's output\n" << run.log();
  EXPECT_FALSE(run.exited()) << "the close button ended the program without asking\n" << run.log();
  EXPECT_EQ(run.log().find("QuitMenu cannot be shown"), std::string::npos) << run.log();
  run.Signal(SIGTERM);
  ExpectEndsInOrder(run, "SIGTERM with the quit menu shown");
}

}  // namespace
}  // namespace vortan::testing
