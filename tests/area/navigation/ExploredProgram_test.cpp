// The whole program shows the demo area with its saved explored bits: the unexplored corner is shaded on the X server and in the screenshot, the rest is the plain area.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The generator leaves vision cells x < 8, y < 6 unexplored: the fog is
// opaque where all four corners of a cell are unexplored (x < 224, y < 160)
// and gone where none is (x >= 256 or y >= 192); between, it fades.
int CountWrongShading(const ScreenPicture& shown, const ScreenPicture& plain, std::string& first) {
  int wrong = 0;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      const uint32_t got = shown.At(x, y);
      bool ok = true;
      if (x < 224 && y < 160) {
        for (int s = 0; s < 24; s += 8) ok = ok && ((got >> s) & 0xFF) <= 8;  // near-black fog 0x030103
      } else if (x >= 256 || y >= 192) {
        ok = got == plain.At(x, y);
      }
      if (!ok && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    }
  return wrong;
}

TEST(ExploredProgram, TheUnexploredCornerOfTheDemoAreaIsShaded) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1280, 1024)) << "Xvfb could not be started";
  TempDir install, home;
  const std::string user = home.str() + "/Documents/Explored";
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then\n"
      "    print('shown ' .. tostring(TestHook_ShowArea('VNDEMO', 0, 0)))\n"
      "    print('explored ' .. tostring(TestHook_ShowExplored('VNDEMO', 1536, 1024)))\n"
      "  end\n"
      "  if n == 5 then Meridian_TakeScreenshot() end\n"
      "  if n == 8 then print('ready') end\n"
      "end\n";
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "Explored", "--user-folder", user, "--demo-area",
                           "--option", "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: ready", 60000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: shown true"), std::string::npos) << run.log();
  // 49 x 33 vision cells, 8 x 6 of them unexplored.
  EXPECT_NE(run.log().find("LPRINT: explored 1569"), std::string::npos) << run.log();
  const unsigned long window = x.FindWindow("Explored - ");
  ASSERT_NE(window, 0u) << run.log();
  const ScreenPicture plain = DemoAreaView();
  ASSERT_EQ(plain.width, 1024);
  ScreenPicture shown;
  ASSERT_TRUE(x.Capture(window, shown));
  ASSERT_EQ(shown.width, 1024);
  ASSERT_EQ(shown.height, 768);
  std::string where;
  EXPECT_EQ(CountWrongShading(shown, plain, where), 0) << "on the X server, first at " << where;
  run.Signal(SIGKILL);
  run.Wait();

  const std::vector<std::string> shots = Screenshots(user + "/ScrnShot");
  ASSERT_EQ(shots.size(), 1u) << run.log();
  ScreenPicture png;
  ASSERT_TRUE(ReadPng(shots[0], png));
  EXPECT_EQ(CountDifferences(png, shown, &where), 0) << "screenshot against the X server: " << where;
}

}  // namespace
}  // namespace vortan::testing
