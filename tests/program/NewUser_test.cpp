// Whole-program tests of what a new user meets: the demo's new game, the window's place over restarts, a start without a display, the crash message box.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The log's lines that start with one of the prefixes.
std::vector<std::string> LinesStartingWith(const std::string& log, std::initializer_list<const char*> prefixes) {
  std::vector<std::string> found;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    for (const char* prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

// The demo installation's new game, as ./run.sh plays it on a first start
// (a fresh HOME): it runs some seconds without a warning or an error, and
// the missing options file is one plain line, not a failure.
TEST(NewUser, TheDemosNewGameOnAFirstStartLogsNoWarningOrError) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.args = {"--set", "Program Options", "Cucumber", "1"};
  options.env.push_back({"CUCUMBER_TEST_ROOT", install.str() + "/scenes/newgame"});
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  // The scene logs the game's state at its tenth tick; then it plays on.
  ASSERT_TRUE(run.WaitForLog("Game state: ", 120000)) << run.log();
  // It plays on: four seconds of the programs' progress without an end.
  EXPECT_TRUE(run.ReadFor(4000)) << "the scene after its tenth tick:\n" << run.log();
  run.Signal(SIGTERM);
  ASSERT_TRUE(run.Wait(60000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();

  EXPECT_NE(run.log().find("LPRINT: new game scene: true"), std::string::npos) << run.log();
  EXPECT_NE(run.log().find(" journal 1 "), std::string::npos) << run.log();
  const std::vector<std::string> bad = LinesStartingWith(run.log(), {"WARN", "ERROR"});
  EXPECT_TRUE(bad.empty()) << bad.size() << " lines, the first: " << (bad.empty() ? "" : bad[0]) << "\n" << run.log();
  EXPECT_EQ(LinesStartingWith(run.log(), {"INFO: no options file yet; using defaults"}).size(), 1u) << run.log();
  EXPECT_EQ(run.log().find("status: 1"), std::string::npos) << run.log();
  EXPECT_EQ(run.log().find("file pointer"), std::string::npos) << run.log();
}

// A start without a display to show the window on ends at once, non-zero,
// and says why (SDL would otherwise run on its off-screen driver, unseen).
TEST(NewUser, AStartWithoutADisplaySaysWhyAndExitsNonZero) {
  TempDir install, home;
  ASSERT_EQ(RunFixtureGen({"install", install.str()}), 0);
  struct Case {
    std::optional<std::string> display;
    const char* says;
  } cases[] = {
      {std::nullopt, "ERROR: cannot open the window: there is no display to show it on (DISPLAY is not set)"},
      {":99999", "ERROR: cannot open the window: no X server answers at DISPLAY \":99999\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display.value_or("DISPLAY unset"));
    ProgramRunOptions options;
    options.installFolder = install.str();
    options.home = home.str();
    options.env = {{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
    ProgramRun run;
    ASSERT_TRUE(run.Start(options));
    ASSERT_TRUE(run.Wait(60000)) << run.log();
    EXPECT_TRUE(run.exited());
    EXPECT_EQ(run.termSignal(), 0) << run.log();
    EXPECT_EQ(run.exitCode(), 1) << run.log();
    EXPECT_NE(run.log().find(c.says), std::string::npos) << run.log();
  }
  // Asked for by name, the off-screen driver is the user's choice and runs.
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.args = {"--set", "Program Options", "Cucumber", "1"};
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--cucumber",
                           "n = 0\nfunction tick_cucumber() n = n + 1 if n == 3 then print('drawn') end end\n"}),
            0);
  options.env = {{"DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "offscreen"}, {"CUCUMBER_TEST_ROOT", install.str()}};
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  EXPECT_TRUE(run.WaitForLog("LPRINT: drawn", 120000)) << run.log();
  EXPECT_EQ(run.log().find("cannot open the window"), std::string::npos) << run.log();
  run.Signal(SIGKILL);
  run.Wait();
}

// Five windowed starts, each ended in order, on one options file: the
// window opens where the last one was, with and without a window manager
// (whose decoration lies between the frame the start places and the client
// area the program's move events report).
class WindowPlaceTest : public ::testing::TestWithParam<bool> {};

TEST_P(WindowPlaceTest, AWindowedStartOpensWhereTheLastOneWas) {
  const bool manager = GetParam();
  XServer x;
  ASSERT_TRUE(x.Start(1280, 1024, manager)) << "Xvfb or openbox could not be started";
  TempDir install, home;
  const std::string folder = home.str() + "/Documents/Place";
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "Place", "--user-folder", folder, "--option",
                           "Window/Full Screen/0", "--option", "Window/w/640", "--option", "Window/h/480", "--option",
                           "Window/x/100", "--option", "Window/y/90", "--option", "Program Options/Cucumber/1",
                           "--cucumber",
                           std::string(kFixturePrintIni) +
                               "n = 0\nfunction tick_cucumber() n = n + 1 if n == 20 then print('drawn') end end\n"}),
            0);
  std::vector<std::pair<int, int>> places;
  for (int start = 0; start < 5; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    ProgramRunOptions options;
    options.installFolder = install.str();
    options.home = home.str();
    options.env = {{"CUCUMBER_TEST_ROOT", install.str()}, {"DISPLAY", x.display()}};
    ProgramRun run;
    ASSERT_TRUE(run.Start(options));
    const unsigned long window = x.FindWindow("Place - ", 120000);
    ASSERT_NE(window, 0u) << run.log();
    ASSERT_TRUE(run.WaitForLog("LPRINT: drawn", 120000)) << run.log();
    const WindowState state = x.State(window);
    places.push_back({state.x, state.y});
    run.Signal(SIGTERM);
    ASSERT_TRUE(run.Wait(60000)) << run.log();
    ASSERT_EQ(run.exitCode(), 0) << run.log();
    // What the start placed is what was saved: the frame's place.
    auto text = ReadFile(folder + "/Vortan.lua");
    ASSERT_TRUE(text.has_value());
    const std::string written(text->begin(), text->end());
    EXPECT_NE(written.find("SetPrivateProfileString(\"Window\", \"x\", \"100\")"), std::string::npos) << written;
    EXPECT_NE(written.find("SetPrivateProfileString(\"Window\", \"y\", \"90\")"), std::string::npos) << written;
  }
  for (size_t i = 1; i < places.size(); ++i) {
    EXPECT_EQ(places[i].first, places[0].first) << "start " << i + 1;
    EXPECT_EQ(places[i].second, places[0].second) << "start " << i + 1;
  }
  // The client area lies inside the frame at 100,90: on it without a
  // window manager, below the title bar with one.
  EXPECT_EQ(places[0].first == 100 && places[0].second == 90, !manager) << places[0].first << "," << places[0].second;
  EXPECT_GE(places[0].first, 100);
  EXPECT_GE(places[0].second, 90);
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowPlaceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "Bare"; });

// The crash message of a full-screen run (the window holds the pointer)
// closes on a click on its button, and the crashed program then ends by
// its signal.
TEST(NewUser, TheCrashMessageClosesOnAClickOnItsButton) {
  XServer x;
  ASSERT_TRUE(x.Start(1280, 1024)) << "Xvfb could not be started";
  TempDir install, home;
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "Crash", "--user-folder",
                           home.str() + "/Documents/Crash", "--option", "Program Options/Cucumber/1", "--cucumber",
                           "n = 0\nfunction tick_cucumber() n = n + 1 if n == 10 then print('running') end end\n"}),
            0);
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.env = {{"CUCUMBER_TEST_ROOT", install.str()}, {"DISPLAY", x.display()}, {"VORTAN_HEADLESS", std::nullopt}};
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  ASSERT_TRUE(run.WaitForLog("LPRINT: running", 120000)) << run.log();
  ASSERT_NE(run.log().find("Window: switched to full screen"), std::string::npos) << run.log();
  run.Signal(SIGSEGV);
  // The message's log line comes first (a full pipe would hold it, and the
  // box, back): the box is looked for once it has been read.
  ASSERT_TRUE(run.WaitForLog("A crash report was saved to:", 60000)) << "the crash (SIGSEGV) sent:\n" << run.log();
  const unsigned long box = x.FindWindow("Error", 60000);
  ASSERT_NE(box, 0u) << run.log();

  // The button: the lowest wide run of pixels unlike the box's background
  // is its lower edge; up its middle to the background is its height.
  ScreenPicture shown;
  ASSERT_TRUE(XServer::WaitUntil([&] { return x.Capture(box, shown); }, 60000)) << run.log();
  const uint32_t background = shown.At(1, 1);
  int left = -1, right = -1, bottom = -1;
  for (int y = shown.height - 1; y >= 0 && bottom < 0; --y) {
    for (int x0 = 0; x0 < shown.width; ++x0) {
      int x1 = x0;
      while (x1 < shown.width && shown.At(x1, y) != background) ++x1;
      if (x1 - x0 >= 40) {
        left = x0;
        right = x1;
        bottom = y;
        break;
      }
      x0 = x1;
    }
  }
  ASSERT_GE(bottom, 0) << "no button found in the box";
  const int middle = (left + right) / 2;
  int top = bottom;
  while (top > 0 && shown.At(middle, top - 1) != background) --top;
  const int clickX = middle + shown.originX, clickY = (top + bottom) / 2 + shown.originY;

  // It stays up until it is answered, then a click on the button closes it.
  run.ReadFor(1000);
  EXPECT_TRUE(x.State(box).viewable) << run.log();
  ASSERT_TRUE(x.Click(box, clickX, clickY)) << "xdotool failed";
  EXPECT_TRUE(run.WaitUntil([&] { return !x.State(box).viewable; }, 60000, "the box's close"))
      << "the box stayed after a click at " << clickX << "," << clickY << "\n" << run.log();
  ASSERT_TRUE(run.Wait(60000)) << run.log();
  EXPECT_EQ(run.termSignal(), SIGSEGV) << run.log();
}

}  // namespace
}  // namespace vortan::testing
