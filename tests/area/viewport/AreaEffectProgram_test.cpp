// The whole program places effect 0x0000 on the demo area through the automation mode: it is drawn with the area, in sequence 0 first and sequence 1 a few frames later, on the X server and in screenshots.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The effect stands at (320, 240) with the view at (0, 0). Every frame k of
// its BAM is (4 + k) x (3 + k) with centre (k, 2k); the frames of direction
// 0 (k <= 20) all lie in this box.
constexpr int kLeft = 280, kTop = 180, kRight = 340, kBottom = 260;

bool Inside(int x, int y) { return x >= kLeft && x < kRight && y >= kTop && y < kBottom; }

struct Comparison {
  int inside = 0, outside = 0;  // differing pixels
  int minX = 1 << 30, maxX = -1;  // the differing columns
  int Width() const { return maxX < minX ? 0 : maxX - minX + 1; }
};

Comparison Compare(const ScreenPicture& a, const ScreenPicture& b) {
  Comparison c;
  if (a.width != b.width || a.height != b.height) {
    c.outside = -1;
    return c;
  }
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if ((a.At(x, y) & 0xFFFFFF) == (b.At(x, y) & 0xFFFFFF)) continue;
      if (!Inside(x, y)) {
        ++c.outside;
        continue;
      }
      ++c.inside;
      c.minX = std::min(c.minX, x);
      c.maxX = std::max(c.maxX, x);
    }
  return c;
}

TEST(AreaEffectProgram, EffectZeroOnTheDemoAreaInSequenceZeroThenOne) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1280, 1024)) << "Xvfb could not be started";
  TempDir install, home;
  const std::string user = home.str() + "/Documents/AreaEffect";
  // The first screenshot is asked for in the tick that places the effect,
  // so it shows sequence 0; the second comes when sequence 0 (two frames)
  // has long given way to the looping sequence 1.
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then print('shown ' .. tostring(TestHook_ShowArea('VNDEMO', 0, 0))) end\n"
      "  if n == 4 then\n"
      "    print('placed ' .. TestHook_PlaceAnimation(0x0000, 320, 240, 0, 0))\n"
      "    Meridian_TakeScreenshot()\n"
      "  end\n"
      "  if n == 12 then Meridian_TakeScreenshot() end\n"
      "  if n == 15 then print('taken') end\n"
      "end\n";
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "AreaEffect", "--user-folder", user, "--demo-area",
                           "--demo-effects", "--option", "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: taken", 60000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: shown true"), std::string::npos) << run.log();
  EXPECT_EQ(run.log().find("LPRINT: placed -1"), std::string::npos) << run.log();
  const ScreenPicture plain = DemoAreaView();
  ASSERT_EQ(plain.width, 1024);

  // What the X server shows: the area, with the effect drawn inside its box.
  const unsigned long window = x.FindWindow("AreaEffect - ");
  ASSERT_NE(window, 0u) << run.log();
  ScreenPicture shown;
  ASSERT_TRUE(x.Capture(window, shown));
  const Comparison onScreen = Compare(shown, plain);
  EXPECT_EQ(onScreen.outside, 0);
  EXPECT_GT(onScreen.inside, 0);
  run.Signal(SIGKILL);
  run.Wait();

  const std::vector<std::string> shots = Screenshots(user + "/ScrnShot");
  ASSERT_EQ(shots.size(), 2u) << run.log();
  ScreenPicture first, second;
  ASSERT_TRUE(ReadPng(shots[0], first));
  ASSERT_TRUE(ReadPng(shots[1], second));
  const Comparison a = Compare(first, plain), b = Compare(second, plain), ab = Compare(first, second);
  EXPECT_EQ(a.outside, 0);
  EXPECT_EQ(b.outside, 0);
  EXPECT_EQ(ab.outside, 0);
  EXPECT_GT(ab.inside, 0);
  // Sequence 0's frames (k 0 and 1) are at most 5 wide; sequence 1's
  // (k 18 to 20) at least 22.
  EXPECT_GT(a.inside, 0);
  EXPECT_LE(a.Width(), 5);
  EXPECT_GE(b.Width(), 22);
  EXPECT_LE(b.Width(), 30);
}

}  // namespace
}  // namespace vortan::testing
