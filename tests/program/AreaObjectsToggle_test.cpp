// Whole program: the automation mode opens the start area's door and toggles its tiled object; exactly their tile cells change on the X server and in the screenshots.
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

// The start area's door "DOOR01" covers tile cells (4, 3) and (5, 3), its
// tiled object's entry "TILE01" the cells (8, 5) and (9, 5): at view (0, 0)
// the screen pixels 256..383 x 192..255 and 512..639 x 320..383.
bool InDoorCells(int x, int y) {
  return (x >= 256 && x < 384 && y >= 192 && y < 256) || (x >= 512 && x < 640 && y >= 320 && y < 384);
}

// The ground pile's three icons (10 x 8 each, side by side from (85, 93)):
// their tint still changes from frame to frame, so they are left out.
bool InPileIcons(int x, int y) { return x >= 85 && x < 119 && y >= 93 && y < 101; }

// Pixels that changed outside the objects' cells and pixels of the cells
// that did not change (each cell's closed tile has a colour of its own).
void CompareAroundTheDoor(const ScreenPicture& before, const ScreenPicture& after, int& outside, int& unchanged) {
  outside = unchanged = 0;
  for (int y = 0; y < 768 && y < before.height; ++y)
    for (int x = 0; x < 1024 && x < before.width; ++x) {
      if (InPileIcons(x, y)) continue;
      const bool changed = before.At(x, y) != after.At(x, y);
      if (changed && !InDoorCells(x, y)) ++outside;
      if (!changed && InDoorCells(x, y)) ++unchanged;
    }
}

TEST(AreaObjectsProgram, OpeningTheDoorAndTogglingTheTiledObjectChangeExactlyTheirTileCells) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1280, 1024)) << "Xvfb could not be started";
  TempDir install, home;
  const std::string user = home.str() + "/Documents/AreaDoors";
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then\n"
      "    print('loaded ' .. tostring(TestHook_LoadArea('AR0100')))\n"
      "    print('shown ' .. tostring(TestHook_ShowArea('AR0100', 0, 0)))\n"
      "  end\n"
      "  if n == 150 then Meridian_TakeScreenshot() end\n"
      "  if n == 153 then print('before') end\n"
      "  if n == 300 then print('toggled ' .. table.concat({TestHook_ToggleAreaObjects()}, ' ')) end\n"
      "  if n == 304 then Meridian_TakeScreenshot() end\n"
      "  if n == 307 then print('after') end\n"
      "end\n";
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "AreaDoors", "--user-folder", user, "--start-area",
                           "--option", "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: before", 120000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: shown true"), std::string::npos) << run.log();
  const unsigned long window = x.FindWindow("AreaDoors - ", 60000);
  ASSERT_NE(window, 0u) << run.log();
  ScreenPicture closed, open;
  ASSERT_TRUE(x.Capture(window, closed));
  ASSERT_TRUE(run.WaitForLog("LPRINT: after", 60000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: toggled 1 1"), std::string::npos) << run.log();
  // The frames after the toggle reach the X server in their own time.
  int outside = 0, unchanged = 0;
  run.WaitUntil(
      [&] {
        if (!x.Capture(window, open)) return false;
        CompareAroundTheDoor(closed, open, outside, unchanged);
        return outside == 0 && unchanged == 0;
      },
      60000, "the opened door's cells on the X server");
  ASSERT_GT(open.width, 0) << "no picture of the window after the toggle";
  const std::string log = run.log();
  run.Signal(SIGKILL);
  run.Wait();

  EXPECT_EQ(outside, 0) << "on the X server";
  EXPECT_EQ(unchanged, 0) << "on the X server";
  EXPECT_NE(log.find("TestHook_ToggleAreaObjects: 1 doors opened, 1 tiled objects toggled"), std::string::npos) << log;
  const std::vector<std::string> shots = Screenshots(user + "/ScrnShot");
  ASSERT_EQ(shots.size(), 2u) << run.log();
  ScreenPicture a, b;
  ASSERT_TRUE(ReadPng(shots[0], a));
  ASSERT_TRUE(ReadPng(shots[1], b));
  CompareAroundTheDoor(a, b, outside, unchanged);
  EXPECT_EQ(outside, 0) << "in the screenshots";
  EXPECT_EQ(unchanged, 0) << "in the screenshots";
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// The info region "Sign" (500, 380)..(600, 460) and the travel region
// (700, 100)..(767, 300) are outlined only while the show-regions toggle is
// on; nothing else of the view changes with it.
TEST(AreaObjectsProgram, TheShowRegionsToggleOutlinesTheInfoAndTravelRegions) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1280, 1024)) << "Xvfb could not be started";
  TempDir install, home;
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then\n"
      "    TestHook_LoadArea('AR0100')\n"
      "    print('shown ' .. tostring(TestHook_ShowArea('AR0100', 0, 0)))\n"
      "  end\n"
      "  if n == 150 then print('off') end\n"
      "  if n == 160 then print('regions ' .. tostring(TestHook_ShowRegions(true))) end\n"
      "  if n == 170 then print('on') end\n"
      "end\n";
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "AreaRegions", "--user-folder",
                           home.str() + "/Documents/AreaRegions", "--start-area", "--option",
                           "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: off", 120000)) << run.log();
  const unsigned long window = x.FindWindow("AreaRegions - ", 60000);
  ASSERT_NE(window, 0u) << run.log();
  ScreenPicture off, on;
  ASSERT_TRUE(x.Capture(window, off));
  ASSERT_TRUE(run.WaitForLog("LPRINT: on", 60000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: regions true"), std::string::npos) << run.log();

  // An outlined region is edged and its inside shaded.
  auto inBox = [](int px, int py, int l, int t, int r, int b) {
    return px >= l - 2 && px <= r + 2 && py >= t - 2 && py <= b + 2;
  };
  int elsewhere = 0, info = 0, travel = 0;
  // The frames after the toggle reach the X server in their own time.
  run.WaitUntil(
      [&] {
        if (!x.Capture(window, on)) return false;
        elsewhere = info = travel = 0;
        for (int py = 0; py < 768 && py < off.height && py < on.height; ++py)
          for (int px = 0; px < 1024 && px < off.width && px < on.width; ++px) {
            if (InPileIcons(px, py) || off.At(px, py) == on.At(px, py)) continue;
            if (inBox(px, py, 500, 380, 600, 460)) ++info;
            else if (inBox(px, py, 700, 100, 767, 300)) ++travel;
            else ++elsewhere;
          }
        return info > 101 * 81 / 2 && travel > 68 * 201 / 2 && elsewhere == 0;
      },
      60000, "the outlined regions on the X server");
  ASSERT_GT(on.width, 0) << "no picture of the window after the toggle";
  run.Signal(SIGKILL);
  run.Wait();
  EXPECT_GT(info, 101 * 81 / 2);
  EXPECT_GT(travel, 68 * 201 / 2);
  EXPECT_EQ(elsewhere, 0);
  // The edge is drawn in the full outline colour, brighter than the shade.
  auto brightest = [](uint32_t c) { return std::max({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu}); };
  EXPECT_GE(brightest(on.At(550, 380)), 0xC0u) << std::hex << on.At(550, 380);
  EXPECT_LT(brightest(on.At(550, 420)), 0xC0u) << std::hex << on.At(550, 420);
}

}  // namespace
}  // namespace vortan::testing
