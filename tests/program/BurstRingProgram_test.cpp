// Whole program: a kind-3 burst in the effect scene draws its ring of burst visuals, cut at the wall, on the X server's pixels and in the program's screenshot.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// vgen/burstring.py: the ring animation's 8 x 8 squares of one colour.
constexpr uint32_t kRing = (200u ^ 0x55) << 16 | (255u - 200) << 8 | 200;
// The scene (640 x 480) puts its wall column at x 272 (320 - 48), one
// search-map cell wide; the burst's centre lies east of it.
constexpr int kWallLeft = 272, kWallRight = 288, kCentreX = 310, kCentreY = 240;

const char kScript[] = R"(
n = 0
function tick_cucumber()
  n = n + 1
  if n == 2 then
    TestHook_EffectScene(640, 480)
    print('burst ' .. tostring(TestHook_CreateAreaBurst(3, 310, 240, 240, 16)))
    TestHook_StepEffectScene(8)
  end
  if n == 12 then Meridian_TakeScreenshot() end
  if n == 18 then print('drawn') end
end
)";

struct Ring {
  int west = 0, east = 0, left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Ring FindRing(const ScreenPicture& p) {
  Ring r;
  for (int y = 0; y < std::min(p.height, 480); ++y)
    for (int x = 0; x < std::min(p.width, 640); ++x) {
      if ((p.At(x, y) & 0xFFFFFF) != kRing) continue;
      (x < kWallLeft ? r.west : r.east) += 1;
      r.left = std::min(r.left, x), r.right = std::max(r.right, x);
      r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
    }
  return r;
}

TEST(BurstRingProgram, RingOfTheBurstStopsAtTheWallOnScreenAndInTheShot) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "BurstRing", "--user-folder",
                           home.str() + "/Documents/BurstRing", "--demo-vfx", "--option",
                           "Game Options/Area Effects Density/250", "--option", "Program Options/Cucumber/1",
                           "--cucumber", kScript}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: drawn", 120000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("LPRINT: burst true"), std::string::npos) << log;
  // After the eight updates: the live visuals all lie east of the wall.
  const size_t at = log.find("Effect scene: ");
  ASSERT_NE(at, std::string::npos) << log;
  int cells = 0, placed = 0, placedWest = 0, placedEast = 0, sounds = 0, visuals = 0, west = 0, east = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at,
                        "Effect scene: %d cells, %d burst animations (%d west of the wall, %d east), %d sounds, "
                        "%d burst visuals (%d west, %d east)",
                        &cells, &placed, &placedWest, &placedEast, &sounds, &visuals, &west, &east),
            8)
      << log.substr(at, 160);
  EXPECT_GT(visuals, 3) << log.substr(at, 160);

  EXPECT_EQ(west, 0);
  EXPECT_EQ(east, visuals);

  const unsigned long window = x.FindWindow("BurstRing - ", 60000);
  ASSERT_NE(window, 0u) << log;
  // The ring spreads round the centre but is cut short by the wall 22
  // pixels west of it: squares reach it and none lies beyond. The picture
  // is awaited until the scene's frames show it so.
  ScreenPicture shown;
  Ring ring;
  run.WaitUntil(
      [&] {
        if (!x.Capture(window, shown)) return false;
        ring = FindRing(shown);
        return ring.east > 3 * 64 && ring.west == 0 && ring.left >= kWallRight - 4 && ring.left < kWallRight + 12 &&
               ring.right > kCentreX + 80 && ring.top < kCentreY - 40 && ring.bottom > kCentreY + 40;
      },
      60000, "the burst's ring on the screen");
  EXPECT_GT(ring.east, 3 * 64) << ring.east;
  EXPECT_EQ(ring.west, 0);
  EXPECT_GE(ring.left, kWallRight - 4);
  EXPECT_LT(ring.left, kWallRight + 12);
  EXPECT_GT(ring.right, kCentreX + 80);
  EXPECT_LT(ring.top, kCentreY - 40);
  EXPECT_GT(ring.bottom, kCentreY + 40);

  // The program's own screenshot shows the same ring.
  const std::vector<std::string> shots = Screenshots(home.str() + "/Documents/BurstRing/ScrnShot");
  ASSERT_EQ(shots.size(), 1u) << log;
  ScreenPicture shot;
  ASSERT_TRUE(ReadPng(shots[0], shot));
  const Ring inShot = FindRing(shot);
  EXPECT_EQ(inShot.east, ring.east);
  EXPECT_EQ(inShot.west, 0);
  EXPECT_EQ(inShot.left, ring.left);
  EXPECT_EQ(inShot.right, ring.right);
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
