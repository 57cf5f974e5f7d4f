// Whole program on the demo installation: the hero opens the start area's gold chest, the container panel takes the gold into the party's purse and the scroll into the backpack, and the X server shows the panel in place of the action bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The party gold of an "Items:" line.
long GoldOf(const std::string& line) {
  const size_t at = line.rfind(" gold ");
  return at == std::string::npos ? -1 : std::stol(line.substr(at + 6));
}

TEST(GoldChestProgram, TheContainerPanelTakesTheGoldIntoThePartyPurse) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1"}),
            0);
  const std::string captured = install.str() + "/captured";
  ASSERT_EQ(RunFixtureGen({"gold-chest-scene", install.str(), "--wait-file", captured}), 0);

  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: gold chest: before", 120000)) << run.log();
  ScreenPicture before;
  ASSERT_TRUE(x.Capture(window, before));
  ASSERT_TRUE(run.WaitForLog("LPRINT: gold chest: shown", 240000)) << run.log();
  // The panel's frames reach the X server in their own time; the scene
  // holds it until the file says the picture was taken.
  ScreenPicture shown;
  run.WaitUntil([&] { return x.Capture(window, shown) && Changed(before, shown, 4, 624, 300, 708) >= 500; }, 60000,
                "the container panel on the screen");
  std::ofstream(captured + "-1") << "1";
  ASSERT_TRUE(run.Wait(240000)) << run.log();
  const std::string log = run.log();
  EXPECT_EQ(run.exitCode(), 0);
  ASSERT_NE(log.find("LPRINT: gold chest: done"), std::string::npos) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);

  // Before the panel, after the first cell (the gold), after the second.
  const std::vector<std::string> items = Lines(log, "Items: GoldChest [");
  ASSERT_GE(items.size(), 3u) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  const std::string &start = items[0], &gold = items[1], &scroll = items[2];
  ASSERT_NE(start.find("MISC07"), std::string::npos) << start;
  // The gold left the chest for the party's purse, not the backpack.
  EXPECT_EQ(GoldOf(gold), GoldOf(start) + 120) << start << "\n" << gold;
  const size_t pack = gold.find("] backpack [");
  ASSERT_NE(pack, std::string::npos) << gold;
  EXPECT_EQ(gold.substr(0, pack).find("MISC07"), std::string::npos) << gold;
  EXPECT_EQ(gold.find("MISC07", pack), std::string::npos) << gold;
  // The scroll went into the backpack.
  const size_t pack2 = scroll.find("] backpack [");
  ASSERT_NE(pack2, std::string::npos) << scroll;
  EXPECT_NE(scroll.find("DEMOSCR", pack2), std::string::npos) << scroll;

  // The panel's cells stand where the action bar's row was.
  EXPECT_GE(Changed(before, shown, 4, 624, 300, 708), 500) << "the screen once the panel was shown";
}

}  // namespace
}  // namespace vortan::testing
