// The whole program's visual-effect scene: a VVC composite and a kind-3 burst beside a wall, made by automation calls.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "ScriptedRun.h"

using namespace vortan::testing;

TEST(EffectSceneProgram, VvcCellAndBurstStopAtTheWall) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  // The wall column stands at x 272 (320 - 48); the burst's centre east of it.
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 1 then\n"
      "    TestHook_EffectScene(640, 480)\n"
      "    print('vvc ' .. TestHook_CreateVisualEffect('glow', 400, 200))\n"
      "    print('burst ' .. tostring(TestHook_CreateAreaBurst(3, 300, 240, 240, 16)))\n"
      "  end\n"
      "  if n == 2 then TestHook_StepEffectScene(20) TestHook_ReleaseEffectScene() print('ran') end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Effects", script, {"--demo-vfx"}));
  ASSERT_TRUE(run.WaitForLog("LPRINT: ran", 120000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("LPRINT: burst true"), std::string::npos) << log;
  EXPECT_EQ(log.find("LPRINT: vvc -1"), std::string::npos) << log;
  const size_t at = log.find("Effect scene: ");
  ASSERT_NE(at, std::string::npos) << log;
  int cells = 0, bursts = 0, west = 0, east = 0, sounds = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "Effect scene: %d cells, %d burst animations (%d west of the wall, %d east), %d sounds",
                        &cells, &bursts, &west, &east, &sounds),
            5)
      << log.substr(at, 120);
  EXPECT_EQ(cells, 1);      // the looping VVC cell lives on
  EXPECT_GT(east, 0);       // the centre and the eastern rays
  EXPECT_EQ(west, 0);       // nothing beyond the wall
  EXPECT_GE(sounds, 1);     // the burst's own sound
  run.Signal(SIGKILL);
  run.Wait();
}
