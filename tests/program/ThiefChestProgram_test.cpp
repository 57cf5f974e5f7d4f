// Whole program on the demo installation: a thief finds the start area's chest trapped, picks its lock, disarms the trap and opens it; the party takes an item, the X server shows the trap's highlight and then the open chest, and another member drops its inventory into a ground pile.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ScriptedRun.h"
#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The outline colours as the X server shows them (0xRRGGBB): a highlighted
// trap, and a container while the highlight key is held.
constexpr uint32_t kTrapRed = 0xFF0000, kOutlineCyan = 0x00FFFF;
constexpr int kTolerance = 40;

int CountColour(const ScreenPicture& p, uint32_t colour) {
  return CountNear(p, colour, 0, 0, p.width, p.height, kTolerance);
}

struct Chest {
  unsigned flags = 0, trapped = 0, detected = 0;
  int highlight = -1, open = -1, user = -2, starts = -1;
  std::string world;
};
// The chest's state as the last "Container ThiefChest:" line before `until`
// logs it.
Chest ChestBefore(const std::string& log, size_t until) {
  Chest c;
  const size_t at = until == std::string::npos ? until : log.rfind("Container ThiefChest: ", until);
  if (at == std::string::npos) return c;
  char world[128] = {};
  std::sscanf(log.c_str() + at,
              "Container ThiefChest: flags 0x%X, trapped %u, detected %u, highlight %d, open %d by %d, starts %d, "
              "world %127[^\n]",
              &c.flags, &c.trapped, &c.detected, &c.highlight, &c.open, &c.user, &c.starts, world);
  c.world = world;
  return c;
}

std::string LineAt(const std::string& log, size_t at) {
  if (at == std::string::npos) return {};
  return log.substr(at, log.find('\n', at) - at);
}

TEST(ThiefChestProgram, AThiefPicksDisarmsAndOpensTheChestAndAMemberDropsItsInventory) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1"}),
            0);
  const std::string captured = install.str() + "/captured";
  ASSERT_EQ(RunFixtureGen({"thief-scene", install.str(), "--wait-file", captured}), 0);

  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  // The world clock is held at each picture; the files let the scene go on.
  ASSERT_TRUE(run.WaitForLog("LPRINT: thief: trap found", 120000)) << run.log();
  ScreenPicture trap;
  ASSERT_TRUE(x.Capture(window, trap));
  std::ofstream(captured + "-2") << "1";
  ASSERT_TRUE(run.WaitForLog("LPRINT: thief: open chest shown", 240000)) << run.log();
  ScreenPicture open;
  ASSERT_TRUE(x.Capture(window, open));
  std::ofstream(captured + "-7") << "1";
  ASSERT_TRUE(run.Wait(240000)) << run.log();
  const std::string log = run.log();
  EXPECT_EQ(run.exitCode(), 0);
  ASSERT_NE(log.find("LPRINT: thief: done"), std::string::npos) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);

  // Found: the trap is armed and highlighted, the chest still locked.
  const size_t found = log.find("LPRINT: thief: trap found");
  ASSERT_NE(found, std::string::npos);
  const Chest searched = ChestBefore(log, found);
  EXPECT_EQ(searched.flags & 0x1, 0x1u) << LineAt(log, log.rfind("Container ThiefChest: ", found));
  EXPECT_EQ(searched.trapped, 1u);
  EXPECT_EQ(searched.detected, 1u);
  EXPECT_GT(searched.highlight, 0);

  // Picked, then disarmed, in that order, each by the hero's one roll.
  const size_t picked = log.find("LPRINT: thief: picked"), disarmed = log.find("LPRINT: thief: disarmed");
  ASSERT_NE(picked, std::string::npos) << log.substr(found, 3000);
  ASSERT_NE(disarmed, std::string::npos) << log.substr(picked, 3000);
  EXPECT_LT(picked, disarmed);
  const Chest unlocked = ChestBefore(log, picked);
  EXPECT_EQ(unlocked.flags & 0x1, 0u);
  const Chest safe = ChestBefore(log, disarmed);
  EXPECT_EQ(safe.trapped, 0u);
  EXPECT_EQ(safe.highlight, 0) << "a disarmed trap keeps no highlight";

  // Opened: the game holds the chest as open, used by the hero, and the
  // world screen was asked for its container panel once.
  const size_t opened = log.find("LPRINT: thief: opened");
  ASSERT_NE(opened, std::string::npos) << log.substr(disarmed, 3000);
  const Chest panel = ChestBefore(log, opened);
  EXPECT_EQ(panel.open, 1) << LineAt(log, log.rfind("Container ThiefChest: ", opened));
  EXPECT_GE(panel.user, 0);
  EXPECT_EQ(panel.starts, 1);
  EXPECT_EQ(panel.world, "StartContainer()");

  // The party takes the wand out of the chest into the hero's backpack.
  const std::string items = LineAt(log, log.find("Items: ThiefChest [", opened));
  const size_t backpack = items.find("] backpack [");
  ASSERT_NE(backpack, std::string::npos) << log.substr(opened, 2000);
  EXPECT_EQ(items.substr(0, backpack).find("DEMOWND"), std::string::npos) << items;
  EXPECT_NE(items.substr(0, backpack).find("DEMOSCR"), std::string::npos) << items;
  EXPECT_NE(items.find("25=DEMOWND", backpack), std::string::npos) << items;

  // The X server showed the found trap's red outline, then the open chest's
  // outline under the highlight key, with the trap's outline gone.
  const int trapRed = CountColour(trap, kTrapRed), openRed = CountColour(open, kTrapRed);
  const int trapCyan = CountColour(trap, kOutlineCyan), openCyan = CountColour(open, kOutlineCyan);
  EXPECT_GE(trapRed - openRed, 100) << "red " << trapRed << " then " << openRed;
  EXPECT_GE(openCyan - trapCyan, 100) << "cyan " << trapCyan << " then " << openCyan;

  // 119: friend's scrolls leave its backpack for a ground pile at its feet.
  const size_t drop = log.find("LPRINT: thief: drop true");
  const size_t dropped = log.find("LPRINT: thief: dropped");
  ASSERT_NE(drop, std::string::npos);
  ASSERT_NE(dropped, std::string::npos);
  const size_t before = log.rfind("World: party 1 friend", drop), after = log.rfind("World: party 1 friend", dropped);
  ASSERT_NE(before, std::string::npos);
  ASSERT_GT(after, drop);
  EXPECT_NE(LineAt(log, before).find("20=DEMOSCR x3"), std::string::npos) << LineAt(log, before);
  EXPECT_EQ(LineAt(log, after).find("DEMOSCR"), std::string::npos) << LineAt(log, after);
  // The area's own pile (at (100, 100)) is listed too; the new one holds the scrolls.
  bool piled = false;
  for (size_t at = log.find("container  at (", drop); at < dropped; at = log.find("container  at (", at + 1))
    piled = piled || LineAt(log, at).find("DEMOSCR x3") != std::string::npos;
  EXPECT_TRUE(piled) << log.substr(drop, dropped - drop);
}

// The demo's "thief" scene plays the same steps to their end and keeps the
// program running.
TEST(ThiefChestProgram, TheThiefSceneOpensTheChestAndKeepsRunning) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), demo + "/scenes/thief")));
  const bool done = run.WaitForLog("LPRINT: thief: dropped", 180000);
  // Still running two seconds of the programs' progress on.
  const bool running = done && run.ReadFor(2000);
  run.Signal(SIGKILL);
  run.Wait(60000);
  const std::string log = run.log();
  ASSERT_TRUE(done) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  EXPECT_TRUE(running) << "the scene ended the program";
  size_t from = 0;
  for (const char* step : {"trap found", "picked", "disarmed", "opened", "took", "drop true"}) {
    from = log.find(std::string("LPRINT: thief: ") + step, from);
    ASSERT_NE(from, std::string::npos) << step;
  }
  EXPECT_EQ(log.find("LPRINT: thief: done"), std::string::npos);
}

}  // namespace
}  // namespace vortan::testing
