// Whole program: an automation script orders the start area's first creature to a point; after the frames it needs the log shows it standing in the goal cell.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

TEST(CreatureWalkProgram, TheOrderedCreatureEndsInTheGoalCell) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  // Each frame: the clock, the shown area's update; the path search and
  // the creature's messages are the main loop's own.
  const std::string script =
      "n = 0\n"
      "id = -1\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then print(TestHook_LoadArea('AR0100') and 'loaded' or 'failed') end\n"
      "  if n == 3 then TestHook_StartWorldTimer() TestHook_ExploreShownArea() end\n"
      "  if n == 4 then id = TestHook_WalkCreature(120, 250) end\n"
      "  if n > 2 then TestHook_UpdateWorldTimer() TestHook_UpdateShownArea() end\n"
      "  if n == 400 then TestHook_LogCreature(id) print('walked') end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Areas", script, {"--start-area"}));
  ASSERT_TRUE(run.WaitForLog("LPRINT: walked", 120000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("LPRINT: loaded"), std::string::npos) << log;
  const size_t at = log.find("TestHook_WalkCreature: creature ");
  ASSERT_NE(at, std::string::npos) << log;
  int id = -1, fx = 0, fy = 0, gx = 0, gy = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "TestHook_WalkCreature: creature %d from cell (%d, %d) to cell (%d, %d)", &id,
                        &fx, &fy, &gx, &gy),
            5);
  EXPECT_TRUE(fx != gx || fy != gy);
  const std::string standing = "Creature " + std::to_string(id) + ": cell (" + std::to_string(gx) + ", " +
                               std::to_string(gy) + "), sequence 6, standing";
  EXPECT_NE(log.find(standing), std::string::npos) << log;
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
