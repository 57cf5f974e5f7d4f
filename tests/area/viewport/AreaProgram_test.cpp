// The whole program shows the demo area through the automation mode at two view positions: what the X server shows and the screenshots equal the generator's pictures.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The script's log lines pace the test: each picture is captured only after the line that follows
// its view, and the same two reference pictures judge both the window and the saved screenshots.
TEST(AreaProgram, TheDemoAreaAtTwoViewPositionsOnTheScreenAndInScreenshots) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1280, 1024)) << "Xvfb could not be started";
  TempDir install, home;
  const std::string user = home.str() + "/Documents/AreaView";
  // The first view stays for a few hundred ticks (seconds), so the test can
  // look at the screen before the second view comes.
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then print('shown ' .. tostring(TestHook_ShowArea('VNDEMO', 0, 0))) end\n"
      "  if n == 5 then Meridian_TakeScreenshot() end\n"
      "  if n == 8 then print('first') end\n"
      "  if n == 300 then TestHook_ShowArea('VNDEMO', 300, 140) end\n"
      "  if n == 303 then Meridian_TakeScreenshot() end\n"
      "  if n == 306 then print('second') end\n"
      "end\n";
  // The install must exist before the program starts, since it carries the script; its user folder
  // is also where the screenshots are looked up at the end.
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "AreaView", "--user-folder", user, "--demo-area",
                           "--option", "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  // Printed at tick 8, three ticks after the first screenshot request; the capture below has to
  // happen before tick 300 moves the view.
  ASSERT_TRUE(run.WaitForLog("LPRINT: first", 60000)) << run.log();
  // "first" is printed whatever the hook returned, so its result is checked separately.
  EXPECT_NE(run.log().find("LPRINT: shown true"), std::string::npos) << run.log();
  const unsigned long window = x.FindWindow("AreaView - ");
  ASSERT_NE(window, 0u) << run.log();
  const ScreenPicture first = DemoAreaView(0, 0);
  ASSERT_EQ(first.width, 1024);
  ScreenPicture shown;
  ASSERT_TRUE(x.Capture(window, shown));
  ASSERT_EQ(shown.width, 1024);
  ASSERT_EQ(shown.height, 768);
  std::string where;
  EXPECT_EQ(CountDifferences(shown, first, &where), 0) << "on the X server at (0, 0): " << where;
  // Tick 306 comes six ticks after the view moves and three after the second screenshot request.
  ASSERT_TRUE(run.WaitForLog("LPRINT: second", 60000)) << run.log();
  const ScreenPicture second = DemoAreaView(300, 140);
  ASSERT_TRUE(x.Capture(window, shown));
  EXPECT_EQ(CountDifferences(shown, second, &where), 0) << "on the X server at (300, 140): " << where;
  // The script never ends the program, so it is killed once both window captures are done.
  run.Signal(SIGKILL);
  run.Wait();

  const std::vector<std::string> shots = Screenshots(user + "/ScrnShot");
  // One file per request; a fatal check, because both entries are indexed below, the (0, 0) view
  // first.
  ASSERT_EQ(shots.size(), 2u) << run.log();
  ScreenPicture png;
  ASSERT_TRUE(ReadPng(shots[0], png));
  EXPECT_EQ(CountDifferences(png, first, &where), 0) << "screenshot at (0, 0): " << where;
  ASSERT_TRUE(ReadPng(shots[1], png));
  EXPECT_EQ(CountDifferences(png, second, &where), 0) << "screenshot at (300, 140): " << where;
}

}  // namespace
}  // namespace vortan::testing
