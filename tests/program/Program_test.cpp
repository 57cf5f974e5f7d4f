// Whole-program tests: start-up in fixture installations and the automation mode, through the real program.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"
#include "program/ProgramPictures.h"

namespace vortan::testing {
namespace {


// Geometry of the top-level window with that title, through xwininfo; all
// -1 when there is no such window.
struct WindowGeometry {
  int x = -1, y = -1, width = -1, height = -1;
  unsigned long id = 0;
};
WindowGeometry FindWindow(const std::string& title) {
  WindowGeometry g;
  std::string command = "xwininfo -name '" + title + "' 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return g;
  char line[256];
  while (fgets(line, sizeof line, p) != nullptr) {
    sscanf(line, "xwininfo: Window id: %lx", &g.id);
    sscanf(line, " Absolute upper-left X: %d", &g.x);
    sscanf(line, " Absolute upper-left Y: %d", &g.y);
    sscanf(line, " Width: %d", &g.width);
    sscanf(line, " Height: %d", &g.height);
  }
  pclose(p);
  return g;
}

WindowGeometry FindRootSize() {
  WindowGeometry g;
  FILE* p = popen("xwininfo -root 2>/dev/null", "r");
  if (p == nullptr) return g;
  char line[256];
  while (fgets(line, sizeof line, p) != nullptr) {
    sscanf(line, " Width: %d", &g.width);
    sscanf(line, " Height: %d", &g.height);
  }
  pclose(p);
  return g;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  }
  // Writes the installation through the fixture generator.
  void Install(std::vector<std::string> args) {
    args.insert(args.begin(), {"install", install.str()});
    ASSERT_EQ(RunFixtureGen(args), 0);
  }
  std::string Documents() const { return home.str() + "/Documents"; }
  ProgramRunOptions Options() const {
    ProgramRunOptions o;
    o.installFolder = install.str();
    o.home = home.str();
    o.env.push_back({"CUCUMBER_TEST_ROOT", install.str()});
    return o;
  }

  TempDir install;
  TempDir home;
};

TEST_F(ProgramTest, WithoutEngineSettingsStartsUnderTheDefaultName) {
  Install({"--no-engine"});
  ProgramRun run;
  ASSERT_TRUE(run.Start(Options()));
  EXPECT_TRUE(run.WaitForLog("Meridian Engine - Renewal Cut v", 120000)) << run.log();
  EXPECT_NE(run.log().find("can't open engine.lua!!"), std::string::npos);
  EXPECT_NE(run.log().find("Unable to initialize engine settings"), std::string::npos);
  run.Signal(SIGKILL);
  EXPECT_TRUE(run.Wait(60000));
}

TEST_F(ProgramTest, EngineNameNamesTheRunAndItsOptionsFolder) {
  // Automation on (from the older INI file), a printIni from the test's
  // script, and one --set so the options change and get written.
  Install({"--name", "Foo", "--mode", "\"2\"", "--user-folder", Documents() + "/Foo", "--ini-option",
           "Program Options/Cucumber/1", "--cucumber",
           std::string(kFixturePrintIni) + "n = 0\nfunction tick_cucumber() n = n + 1 if n == 3 then print('ticks=3') end end\n"});
  ProgramRunOptions options = Options();
  options.args = {"--set", "Graphics", "Width", "800"};
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  ASSERT_TRUE(run.WaitForLog("LPRINT: ticks=3", 120000)) << run.log();
  EXPECT_NE(run.log().find("Foo v"), std::string::npos) << run.log();
  run.Signal(SIGKILL);
  run.Wait();
  auto text = ReadFile(Documents() + "/Foo/Vortan.lua");
  ASSERT_TRUE(text.has_value()) << run.log();
  std::string written(text->begin(), text->end());
  EXPECT_NE(written.find("SetPrivateProfileString(\"Graphics\", \"Width\", \"800\")"), std::string::npos) << written;
  EXPECT_NE(written.find("\"Cucumber\", \"1\""), std::string::npos) << written;
}

TEST_F(ProgramTest, OptionsSurviveARestart) {
  Install({"--user-folder", Documents() + "/Meridian Engine - Renewal Cut", "--option", "Program Options/Cucumber/1",
           "--cucumber",
           std::string(kFixturePrintIni) +
               "n = 0\nfunction tick_cucumber() n = n + 1 if n == 3 then\n"
               "  print('seen=' .. tostring(options.Test and options.Test.Key)) end end\n"});
  {
    ProgramRunOptions options = Options();
    options.args = {"--set", "Test", "Key", "kept value"};
    ProgramRun first;
    ASSERT_TRUE(first.Start(options));
    ASSERT_TRUE(first.WaitForLog("LPRINT: seen=kept value", 120000)) << first.log();
    first.Signal(SIGKILL);
    first.Wait();
  }
  ProgramRun second;
  ASSERT_TRUE(second.Start(Options()));
  EXPECT_TRUE(second.WaitForLog("LPRINT: seen=kept value", 120000)) << second.log();
  second.Signal(SIGKILL);
  second.Wait();
}

// The script reports its tick count over a loopback connection to the test.
TEST_F(ProgramTest, AutomationScriptReportsTicksOverLoopback) {
  int server = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(server, 1), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int port = ntohs(address.sin_port);

  Install({"--user-folder", Documents() + "/Meridian Engine - Renewal Cut", "--option", "Program Options/Cucumber/1",
           "--cucumber",
           "local socket = require('socket.core')\n"
           "local lpeg = require('lpeg')\n"
           "local digits = lpeg.C(lpeg.R('09')^1)\n"
           "local link = socket.tcp()\n"
           "assert(link:connect('127.0.0.1', " + std::to_string(port) + "))\n"
           "ticks = 0\n"
           "function tick_cucumber()\n"
           "  ticks = ticks + 1\n"
           "  if ticks == 10 then link:send('ticks ' .. digits:match(tostring(ticks)) .. '\\n') end\n"
           "end\n"});
  ProgramRun run;
  ASSERT_TRUE(run.Start(Options()));
  pollfd p{server, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1) << run.log();
  int link = accept(server, nullptr, nullptr);
  ASSERT_GE(link, 0);
  std::string received;
  char buffer[64];
  while (received.find('\n') == std::string::npos) {
    pollfd q{link, POLLIN, 0};
    if (poll(&q, 1, 20000) != 1) break;
    ssize_t n = read(link, buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(received, "ticks 10\n") << run.log();
  close(link);
  close(server);
  EXPECT_EQ(run.log().find("CUCUMBER:"), std::string::npos) << run.log();
  run.Signal(SIGKILL);
  EXPECT_TRUE(run.Wait(60000));
}

TEST_F(ProgramTest, FailingTickFunctionIsLoggedAndTheProgramGoesOn) {
  Install({"--user-folder", Documents() + "/Meridian Engine - Renewal Cut", "--option", "Program Options/Cucumber/1",
           "--cucumber",
           "n = 0\nfunction tick_cucumber() n = n + 1 if n == 5 then print('alive') end error('tick failed') end\n"});
  ProgramRun run;
  ASSERT_TRUE(run.Start(Options()));
  EXPECT_TRUE(run.WaitForLog("LPRINT: alive", 120000)) << run.log();
  EXPECT_NE(run.log().find("CUCUMBER: "), std::string::npos);
  EXPECT_NE(run.log().find("tick failed"), std::string::npos);
  run.Signal(SIGKILL);
  run.Wait();
}

// Without a display there is no window: the start fails, says so, and the
// process ends with a non-zero code.
TEST_F(ProgramTest, FailedStartExitsNonZero) {
  Install({});
  ProgramRunOptions options = Options();
  options.env.push_back({"DISPLAY", std::nullopt});
  options.env.push_back({"WAYLAND_DISPLAY", std::nullopt});
  options.env.push_back({"SDL_VIDEODRIVER", "x11"});
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  ASSERT_TRUE(run.Wait(60000));
  EXPECT_TRUE(run.exited());
  EXPECT_EQ(run.termSignal(), 0) << run.log();
  EXPECT_EQ(run.exitCode(), 1) << run.log();
  EXPECT_NE(run.log().find("Fatal Error"), std::string::npos) << run.log();
  // The source is named within the tree, not by the building machine's path.
  EXPECT_NE(run.log().find("An Assertion failed in src/framework/app/Kestra.cpp at line number "), std::string::npos)
      << run.log();
}

// The window takes its size from the "Window" options, and a saved position
// outside the display (a monitor no longer there) is replaced by a centred one.
TEST_F(ProgramTest, WindowOpensAtTheOptionsSizeCentredWhenOutside) {
  Install({"--name", "Win", "--user-folder", Documents() + "/Win", "--option", "Window/Full Screen/0", "--option",
           "Window/w/800", "--option", "Window/h/600", "--option", "Window/x/5000", "--option", "Window/y/5000",
           "--option", "Program Options/Cucumber/1", "--cucumber",
           "n = 0\nfunction tick_cucumber() n = n + 1 if n == 3 then print('drawn') end end\n"});
  ProgramRun run;
  ASSERT_TRUE(run.Start(Options()));
  ASSERT_TRUE(run.WaitForLog("LPRINT: drawn", 120000)) << run.log();
  WindowGeometry g = FindWindow("Win - v2.5.17.0");
  EXPECT_EQ(g.width, 800) << run.log();
  EXPECT_EQ(g.height, 600);
  // Centred on the display of the run (xvfb-run's screen, whatever its size).
  WindowGeometry root = FindRootSize();
  EXPECT_EQ(g.x, (root.width - 800) / 2);
  EXPECT_EQ(g.y, (root.height - 600) / 2);
  run.Signal(SIGKILL);
  run.Wait();
}

// Moving the window (as a window manager would) rewrites the "Window"
// position options, and the options file follows after the next frame.
TEST_F(ProgramTest, WindowMoveRewritesTheWindowOptions) {
  Install({"--name", "Move", "--user-folder", Documents() + "/Move", "--option", "Window/Full Screen/0", "--option",
           "Window/w/640", "--option", "Window/h/480", "--option", "Program Options/Cucumber/1", "--cucumber",
           std::string(kFixturePrintIni) + "n = 0\nfunction tick_cucumber() n = n + 1 if n == 3 then print('drawn') end end\n"});
  ProgramRun run;
  ASSERT_TRUE(run.Start(Options()));
  ASSERT_TRUE(run.WaitForLog("LPRINT: drawn", 120000)) << run.log();
  WindowGeometry g = FindWindow("Move - v2.5.17.0");
  ASSERT_NE(g.id, 0u) << run.log();
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XMoveWindow(display, g.id, 37, 53);
  XSync(display, False);
  XCloseDisplay(display);

  std::string written;
  run.WaitUntil(
      [&] {
        auto text = ReadFile(Documents() + "/Move/Vortan.lua");
        if (text.has_value()) written.assign(text->begin(), text->end());
        return written.find("\"Window\", \"x\", \"37\"") != std::string::npos &&
               written.find("\"Window\", \"y\", \"53\"") != std::string::npos;
      },
      60000, "the moved window's position in the options file");
  EXPECT_NE(written.find("SetPrivateProfileString(\"Window\", \"x\", \"37\")"), std::string::npos)
      << written << run.log();
  EXPECT_NE(written.find("SetPrivateProfileString(\"Window\", \"y\", \"53\")"), std::string::npos) << written;
  run.Signal(SIGKILL);
  run.Wait();
}

// Every front-end frame begins with the background mosaic over the whole
// virtual screen: a 1024 x 768 window shows all of it, pixel for pixel, on
// each back end. The program runs as a new user starts it (full screen
// asked for) on an X server of its own without a window manager, so the
// request is never carried out and the window keeps its 1024 x 768; what the
// server shows of the window is judged, and the screenshot a script asks for
// must hold the same pixels.
class MosaicTest : public ProgramTest, public ::testing::WithParamInterface<BackendCase> {};

TEST_P(MosaicTest, BackgroundMosaicFillsTheWindowAndTheScreenshotShowsTheSame) {
  XServer x;
  ASSERT_TRUE(x.Start(1280, 1024)) << "Xvfb could not be started";
  std::vector<std::string> args = {"--name", "Mosaic", "--user-folder", Documents() + "/Mosaic", "--demo-mosaic",
                                   "--option", "Program Options/Cucumber/1", "--cucumber",
                                   "n = 0\nfunction tick_cucumber() n = n + 1\n"
                                   "  if n == 3 then Meridian_TakeScreenshot() end\n"
                                   "  if n == 5 then print('drawn') end\n"
                                   "end\n"};
  for (const std::string& option : GetParam().options) args.insert(args.end(), {"--option", option});
  Install(args);
  ProgramRunOptions options = Options();
  options.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  ASSERT_TRUE(run.WaitForLog("LPRINT: drawn", 120000)) << run.log();
  const unsigned long window = x.FindWindow("Mosaic - ");
  ASSERT_NE(window, 0u) << run.log();
  const WindowState state = x.State(window);
  EXPECT_EQ(state.width, 1024);
  EXPECT_EQ(state.height, 768);
  ScreenPicture shown;
  ASSERT_TRUE(x.Capture(window, shown));
  ASSERT_EQ(shown.width, 1024);
  ASSERT_EQ(shown.height, 768);
  std::string first;
  EXPECT_EQ(CountWrongPixels(shown, LayoutFor(1024, 768), MosaicFrame, 0, &first), 0) << first;
  run.Signal(SIGKILL);
  run.Wait();

  // The script's request became one PNG of the window's size in the user
  // folder's "ScrnShot", with what the server showed.
  const std::vector<std::string> shots = Screenshots(Documents() + "/Mosaic/ScrnShot");
  ASSERT_EQ(shots.size(), 1u) << run.log();
  EXPECT_EQ(shots[0].substr(shots[0].size() - 7), "000.png");
  ScreenPicture png;
  ASSERT_TRUE(ReadPng(shots[0], png));
  EXPECT_EQ(png.width, 1024);
  EXPECT_EQ(png.height, 768);
  EXPECT_EQ(CountDifferences(shown, png, &first), 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Backends, MosaicTest,
                         ::testing::Values(BackendCase{"OpenGL", {}},
                                           BackendCase{"OpenGLWithoutPrograms", {"Graphics/Shaders/0"}},
                                           BackendCase{"Direct3D", {"Graphics/Backend/1"}}),
                         [](const ::testing::TestParamInfo<BackendCase>& info) { return info.param.name; });

// The crash handler is in place from the entry: a fatal signal leaves a dump
// in the crash folder of the fixed name (not engine_name's) and the process
// still ends by that signal.
TEST_F(ProgramTest, FatalSignalLeavesADumpUnderTheFixedName) {
  Install({"--name", "Foo", "--user-folder", Documents() + "/Foo", "--ini-option", "Program Options/Cucumber/1",
           "--cucumber", "n = 0\nfunction tick_cucumber() n = n + 1 if n == 3 then print('running') end end\n"});
  ProgramRun run;
  ASSERT_TRUE(run.Start(Options()));
  ASSERT_TRUE(run.WaitForLog("LPRINT: running", 120000)) << run.log();
  run.Signal(SIGSEGV);
  ASSERT_TRUE(run.Wait(60000));
  EXPECT_EQ(run.termSignal(), SIGSEGV) << run.log();
  std::string folder = Documents() + "/Meridian Engine - Renewal Cut/crash";
  int dumps = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) ++dumps;
  }
  EXPECT_EQ(dumps, 1) << run.log();
  EXPECT_FALSE(std::filesystem::exists(Documents() + "/Foo/crash"));
  // The signal came from this test: the dump says so, and its frames name
  // the program's functions down to main.
  std::string dump;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    auto bytes = ReadFile(entry.path());
    if (bytes) dump.assign(bytes->begin(), bytes->end());
  }
  EXPECT_NE(dump.find("sent by process " + std::to_string(getpid()) + " "), std::string::npos) << dump.substr(0, 400);
  EXPECT_NE(dump.find("CKestra::MainLoop()+0x"), std::string::npos) << dump.substr(dump.find("frames:"));
  EXPECT_NE(dump.find(" main+0x"), std::string::npos);
}

// The demo interface: includes.lua, the English texts and UI.menu load at
// start-up, and the start screen opens its menu once.
TEST_F(ProgramTest, StartScreenOpensTheStartMenuOfTheDemoInterface) {
  Install({"--menus", "--user-folder", Documents() + "/Meridian Engine - Renewal Cut", "--option",
           "Program Options/Cucumber/1", "--cucumber",
           "n = 0\nfunction tick_cucumber() n = n + 1\n"
           "  if n == 3 then\n"
           "    print('start ' .. tostring(Meridian_IsMenuOnStack('START')) .. ' opened ' .. startOpened ..\n"
           "          ' title ' .. tostring(uiStrings and uiStrings.START_TITLE))\n"
           "  end\n"
           "  if n == 4 then Meridian_PushMenu('JOURNAL')\n"
           "    print('journal ' .. tostring(Meridian_IsMenuOnStack('JOURNAL')) .. ' row [' .. journalRowText(1) .. ']')\n"
           "  end\n"
           "end\n"});
  ProgramRun run;
  ASSERT_TRUE(run.Start(Options()));
  EXPECT_TRUE(run.WaitForLog("LPRINT: start 1 opened 1 title Vortan", 120000)) << run.log();
  // The journal's menu is there, empty in a run without a game.
  EXPECT_TRUE(run.WaitForLog("LPRINT: journal 1 row []", 120000)) << run.log();
  run.Signal(SIGKILL);
  for (const char* bad : {"Invalid token in menu", "Error loading menu", "ATTEMPT TO", "Err: ", "Error ["}) {
    EXPECT_EQ(run.log().find(bad), std::string::npos) << bad << "\n" << run.log();
  }
}

// A menu text with a bad token and a generated function that does not
// compile: both are reported once, the other menus load and the program runs.
// In debug mode the syntax error also goes to a "Menu Error" box (a log line
// in headless runs).
TEST_F(ProgramTest, MenuErrorsAreReportedOnceAndTheProgramRunsOn) {
  Install({"--user-folder", Documents() + "/Meridian Engine - Renewal Cut", "--option", "Program Options/Cucumber/1",
           "--option", "Program Options/Debug Mode/1", "--cucumber",
           "n = 0\nfunction tick_cucumber() n = n + 1\n"
           "  if n == 3 then Meridian_PushMenu('FIRST'); Meridian_PushMenu('LAST')\n"
           "    print('stacked ' .. tostring(Meridian_IsMenuOnStack('FIRST')) .. tostring(Meridian_IsMenuOnStack('LAST'))"
           " .. tostring(Meridian_IsMenuOnStack('START')))\n"
           "  end\n"
           "end\n"});
  ASSERT_EQ(RunFixtureGen({"menu-broken", install.str()}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(Options()));
  EXPECT_TRUE(run.WaitForLog("LPRINT: stacked 111", 120000)) << run.log();
  run.Signal(SIGKILL);
  auto count = [&](const std::string& needle) {
    size_t n = 0;
    for (size_t at = run.log().find(needle); at != std::string::npos; at = run.log().find(needle, at + 1)) ++n;
    return n;
  };
  // The log line and the box's line.
  EXPECT_EQ(count("Invalid token in menu: [stray] on line 4, character 38"), 2u) << run.log();
  EXPECT_EQ(count("Invalid token in menu"), 2u) << run.log();
  EXPECT_EQ(count("Menu Error: Invalid token in menu: [stray]"), 1u) << run.log();
  EXPECT_EQ(count("Error loading menu: "), 1u) << run.log();
}

}  // namespace
}  // namespace vortan::testing
