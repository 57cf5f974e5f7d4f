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

// The generator's picture of the demo area at a view position, 1024 x 768.
ScreenPicture ExpectedView(int x, int y) {
  TempDir dir;
  const std::string file = dir.str() + "/view.raw";
  ScreenPicture p;
  if (RunFixtureGen({"areaview", file, std::to_string(x), std::to_string(y), "1024", "768"}) != 0) return p;
  std::optional<Bytes> raw = ReadFile(file);
  if (!raw || raw->size() != size_t(1024) * 768 * 4) return p;
  p.width = 1024;
  p.height = 768;
  p.pixels.resize(size_t(1024) * 768);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    const uint8_t* b = raw->data() + 4 * i;
    p.pixels[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
  }
  return p;
}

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
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "AreaView", "--user-folder", user, "--demo-area",
                           "--option", "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.env.push_back({"CUCUMBER_TEST_ROOT", install.str()});
  options.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  ASSERT_TRUE(run.WaitForLog("LPRINT: first", 60000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: shown true"), std::string::npos) << run.log();
  const unsigned long window = x.FindWindow("AreaView - ");
  ASSERT_NE(window, 0u) << run.log();
  const ScreenPicture first = ExpectedView(0, 0);
  ASSERT_EQ(first.width, 1024);
  ScreenPicture shown;
  ASSERT_TRUE(x.Capture(window, shown));
  ASSERT_EQ(shown.width, 1024);
  ASSERT_EQ(shown.height, 768);
  std::string where;
  EXPECT_EQ(CountDifferences(shown, first, &where), 0) << "on the X server at (0, 0): " << where;
  ASSERT_TRUE(run.WaitForLog("LPRINT: second", 60000)) << run.log();
  const ScreenPicture second = ExpectedView(300, 140);
  ASSERT_TRUE(x.Capture(window, shown));
  EXPECT_EQ(CountDifferences(shown, second, &where), 0) << "on the X server at (300, 140): " << where;
  run.Signal(SIGKILL);
  run.Wait();

  const std::vector<std::string> shots = Screenshots(user + "/ScrnShot");
  ASSERT_EQ(shots.size(), 2u) << run.log();
  ScreenPicture png;
  ASSERT_TRUE(ReadPng(shots[0], png));
  EXPECT_EQ(CountDifferences(png, first, &where), 0) << "screenshot at (0, 0): " << where;
  ASSERT_TRUE(ReadPng(shots[1], png));
  EXPECT_EQ(CountDifferences(png, second, &where), 0) << "screenshot at (300, 140): " << where;
}

}  // namespace
}  // namespace vortan::testing
