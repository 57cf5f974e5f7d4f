// Whole program on both back ends: the start area's creature, given the debris animation and selected, shows its body and its selection circle on the X server's pixels.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// vgen/creaturedraw.py: the debris animation 0x0100 shows DEBRIS, 8 x 8 of
// palette index 170 centred on the foot point.
constexpr uint32_t kDebris = (170u ^ 0x55u) << 16 | (255u - 170u) << 8 | 170u;
// A selected creature's circle without "Color Circles" (0xRRGGBB).
constexpr uint32_t kSelectedGreen = 0x00FA00;

const char kScript[] = R"(
n = 0
function tick_cucumber()
  n = n + 1
  if n == 2 then
    print('loaded ' .. tostring(TestHook_LoadArea('AR0100')))
    print('shown ' .. tostring(TestHook_ShowArea('AR0100', 0, 0)))
  end
  if n >= 2 then
    TestHook_ShowCreature(256)
    TestHook_RunVisibleArea()
  end
  if n == 40 then print('drawn') end
end
)";

class CreatureDrawProgram : public ::testing::TestWithParam<BackendCase> {};

TEST_P(CreatureDrawProgram, TheCreatureStandsWithItsCircle) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  std::vector<std::string> args = {"install", install.str(), "--name", "CreatureDraw", "--user-folder",
                                   home.str() + "/Documents/CreatureDraw", "--start-area", "--option",
                                   "Program Options/Cucumber/1", "--cucumber", kScript};
  for (const std::string& option : GetParam().options) args.insert(args.end(), {"--option", option});
  ASSERT_EQ(RunFixtureGen(args), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: drawn", 120000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("LPRINT: loaded true"), std::string::npos) << log;
  const size_t at = log.find("TestHook_ShowCreature: creature ");
  ASSERT_NE(at, std::string::npos) << log;
  int id = -1, cx = 0, cy = 0, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "TestHook_ShowCreature: creature %d at (%d, %d), circle %d x %d,", &id, &cx,
                        &cy, &w, &h),
            5)
      << log;
  const unsigned long window = x.FindWindow("CreatureDraw - ", 60000);
  ASSERT_NE(window, 0u) << log;
  // The area's light map tints the body a little below white.
  const int tolerance = 6;
  const int rx = w / 2 + 8, ry = h / 2 + 8;
  // The picture is awaited until the frames show the body and its circle.
  ScreenPicture shown;
  run.WaitUntil(
      [&] {
        return x.Capture(window, shown) && shown.width == 1024 &&
               CountNear(shown, kDebris, cx - 40, cy - 40, cx + 40, cy + 40, tolerance) == 64 &&
               CountNear(shown, kDebris, cx - 4, cy - 4, cx + 4, cy + 4, tolerance) == 64 &&
               CountNear(shown, kSelectedGreen, cx - rx, cy - ry, cx + rx, cy + ry, 8) > 8 &&
               CountNear(shown, kSelectedGreen, cx + rx + 20, cy - ry, cx + rx + 120, cy + ry, 8) == 0;
      },
      60000, "the creature and its circle on the screen");
  ASSERT_EQ(shown.width, 1024) << run.log();
  // The body: the 8 x 8 cell over the foot point (the view at (0, 0)).
  EXPECT_EQ(CountNear(shown, kDebris, cx - 4, cy - 4, cx + 4, cy + 4, tolerance), 64)
      << std::hex << shown.At(cx, cy) << std::dec << "\n" << log;
  EXPECT_EQ(CountNear(shown, kDebris, cx - 40, cy - 40, cx + 40, cy + 40, tolerance), 64);
  // The circle: green arcs round the foot point, none far from it.
  EXPECT_GT(CountNear(shown, kSelectedGreen, cx - rx, cy - ry, cx + rx, cy + ry, 8), 8) << w << " x " << h;
  EXPECT_EQ(CountNear(shown, kSelectedGreen, cx + rx + 20, cy - ry, cx + rx + 120, cy + ry, 8), 0);
  run.Signal(SIGKILL);
  run.Wait();
}

// vgen/creaturedraw.py's walking monster 0x7F61 over vgen/animscenes.py's
// flat cells: body 14 x 20 of palette index 40, foot point 4 in from the
// left, 18 down.
constexpr uint32_t kFlatBody = (40u ^ 0x55u) << 16 | (255u - 40u) << 8 | 40u;

const char kWalkScript[] = R"(
n = 0
function tick_cucumber()
  n = n + 1
  if n == 2 then
    print('loaded ' .. tostring(TestHook_LoadArea('AR0100')))
    print('shown ' .. tostring(TestHook_ShowArea('AR0100', 0, 0)))
  end
  if n == 3 then TestHook_StartWorldTimer() TestHook_ExploreShownArea() end
  if n >= 2 then
    local shot = n == 14 or n == 22 or n == 30
    TestHook_ShowCreature(0x7F61, shot)
    if shot then Meridian_TakeScreenshot() end
  end
  if n == 4 then TestHook_WalkCreature(520, 150) end
  if n > 2 then TestHook_UpdateWorldTimer() TestHook_UpdateShownArea() end
  if n == 40 then print('walked') end
end
)";

// The middle column of the body's colour in a picture near a point; -1
// when the body is not there.
int BodyColumn(const ScreenPicture& p, int x, int y) {
  int sum = 0, n = 0;
  for (int py = std::max(0, y - 30); py < std::min(p.height, y + 10); ++py)
    for (int px = std::max(0, x - 60); px < std::min(p.width, x + 60); ++px)
      if (Near(p.At(px, py), kFlatBody, 6)) sum += px, ++n;
  return n > 100 ? sum / n : -1;
}

TEST_P(CreatureDrawProgram, TheWalkShowsInThreeFrames) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  const std::string user = home.str() + "/Documents/CreatureWalk";
  std::vector<std::string> args = {"install", install.str(), "--name", "CreatureWalk", "--user-folder", user,
                                   "--start-area", "--demo-animations", "--option", "Program Options/Cucumber/1",
                                   "--cucumber", kWalkScript};
  for (const std::string& option : GetParam().options) args.insert(args.end(), {"--option", option});
  ASSERT_EQ(RunFixtureGen(args), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: walked", 120000)) << run.log();
  const std::string log = run.log();
  std::vector<std::pair<int, int>> at;
  for (size_t p = log.find(" now at ("); p != std::string::npos; p = log.find(" now at (", p + 1)) {
    int px = 0, py = 0;
    if (std::sscanf(log.c_str() + p, " now at (%d, %d)", &px, &py) == 2) at.emplace_back(px, py);
  }
  ASSERT_EQ(at.size(), 3u) << log;
  EXPECT_LT(at[0].first, at[1].first) << log;
  EXPECT_LT(at[1].first, at[2].first) << log;
  const std::vector<std::string> shots = Screenshots(user + "/ScrnShot");
  ASSERT_EQ(shots.size(), 3u) << log;
  int last = -1;
  for (size_t i = 0; i < 3; ++i) {
    ScreenPicture shot;
    ASSERT_TRUE(ReadPng(shots[i], shot));
    // The body's middle column: 7 - 4 = 3 right of the foot point, within
    // the steps of a frame either way.
    const int column = BodyColumn(shot, at[i].first, at[i].second);
    ASSERT_NE(column, -1) << "shot " << i;
    EXPECT_NEAR(column, at[i].first + 3, 12) << "shot " << i;
    EXPECT_GT(column, last);
    last = column;
  }
  run.Signal(SIGKILL);
  run.Wait();
}

const BackendCase kOpenGL{"OpenGL", {}};
const BackendCase kDirect3D{"Direct3D", {"Graphics/Backend/1"}};
INSTANTIATE_TEST_SUITE_P(Backends, CreatureDrawProgram, ::testing::Values(kOpenGL, kDirect3D),
                         [](const ::testing::TestParamInfo<BackendCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vortan::testing
