// Whole program in the demo installation: the world map opened for travel from the demo's world save, a click on the linked area and on "Travel" save the game and bring the party there, the day advanced.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The menu "WORLD_MAP" (vgen/worldmap_menus.py) is 1000 x 616, centred in
// the 1024 x 768 window. The demo's map picture VNWMBACK (800 x 400) is
// smaller than the 1000 x 564 view both ways, so it is centred with the
// scroll (-100, -82); VNDEMO's icon stands at map point (200, 60).
constexpr int kMenuLeft = 12, kMenuTop = 76;
constexpr int kVndemoX = kMenuLeft + 200 + 100, kVndemoY = kMenuTop + 60 + 82;
constexpr int kTravelX = kMenuLeft + 660, kTravelY = kMenuTop + 598;

TEST(WorldMapTravelProgram, AClickOnTheLinkedAreaAndTravelSavesAndMovesThePartyThere) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  const std::string script =
      "n = 0\n"
      "arrived = false\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then\n"
      "    print('loaded ' .. tostring(TestHook_LoadGame('000000002-World')))\n"
      "    TestHook_LoadArea('AR0100')\n"
      "    TestHook_RevealWorldMapArea('VNDEMO')\n"
      "    TestHook_ShowWorld()\n"
      "  elseif n == 4 then\n"
      "    start = game:GetWorldTimer():GetCurrentTime()\n"
      "    TestHook_OpenWorldMapTravel(8)\n"
      "    print('map open ' .. tostring(start))\n"
      "  elseif n > 4 and not arrived and TestHook_PartyInArea('VNDEMO') > 0 then\n"
      "    arrived = true\n"
      "    print('arrived after ' .. tostring(game:GetWorldTimer():GetCurrentTime() - start))\n"
      "  end\n"
      "end\n";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  // The demo's saves, in this run's Documents folder.
  std::filesystem::copy(install.str() + "/documents/Vortan/save", home.str() + "/Documents/Vortan/save",
                        std::filesystem::copy_options::recursive);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: map open ", 60000)) << run.log();
  const unsigned long window = x.FindWindow("Vortan - ", 60000);
  ASSERT_NE(window, 0u) << run.log();
  run.WaitForLogAfter(run.log().size(), "\n", 1000);
  ASSERT_TRUE(x.Click(window, kVndemoX, kVndemoY));
  run.WaitForLogAfter(run.log().size(), "\n", 500);
  ASSERT_TRUE(x.Click(window, kTravelX, kTravelY));
  ASSERT_TRUE(run.WaitForLog("LPRINT: arrived after ", 60000)) << run.log();
  const size_t at = run.log().find("LPRINT: arrived after ");
  int ticks = -1;
  std::sscanf(run.log().c_str() + at, "LPRINT: arrived after %d", &ticks);
  // One link of time 1: four hours (the clock's own steps around the
  // travel move it by a few ticks).
  EXPECT_NEAR(ticks, 18000, 60) << run.log();
  // The automatic save before the party moved: a third saved game.
  int saves = 0;
  for (const auto& e : std::filesystem::directory_iterator(home.str() + "/Documents/Vortan/save")) saves += e.is_directory();
  EXPECT_EQ(saves, 3) << run.log();
  ScreenPicture shown;
  EXPECT_TRUE(x.Capture(window, shown));
  run.Signal(SIGTERM);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
