// Whole program: an automation script moves a stack of the demo arrows into the start area's chest and back, and fills the demo bag until it refuses.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

TEST(ItemMovesProgram, AStackGoesIntoTheChestAndBackAndTheBagRefusesPastItsCapacity) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then\n"
      "    TestHook_LoadArea('AR0100')\n"
      "    print('member ' .. TestHook_ItemMember(300, 300))\n"
      "    TestHook_HandItem('DEMOARW', 30)\n"
      "    TestHook_ContainerSwap('Chest', 32767)\n"
      "    TestHook_LogItems('Chest')\n"
      "    local at = TestHook_ContainerFind('Chest', 'DEMOARW')\n"
      "    TestHook_ContainerSwap('Chest', at, 10)\n"
      "    TestHook_BackpackSwap(18)\n"
      "    TestHook_LogItems('Chest')\n"
      "    TestHook_ContainerSwap('Chest', at, 65535)\n"
      "    TestHook_BackpackSwap(32767, 65535, 1)\n"
      "    TestHook_LogItems('Chest')\n"
      "    TestHook_HandItem('DEMOBAG')\n"
      "    TestHook_BackpackSwap(19)\n"
      "    TestHook_HandItem('DEMOARW', 25)\n"
      "    local r, strref = TestHook_BackpackSwap(19)\n"
      "    print(string.format('bag refused %d 0x%X', r, strref))\n"
      "    TestHook_HandItem('DEMOARW', 20)\n"
      "    TestHook_BackpackSwap(19)\n"
      "    TestHook_LogItems('Chest')\n"
      "    print('ran')\n"
      "  end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(
      StartScriptedRun(run, install, home, "Items", script, {"--start-area", "--demo-items"}));
  ASSERT_TRUE(run.WaitForLog("LPRINT: ran", 120000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("LPRINT: member 0"), std::string::npos) << log;
  // Each step's state, in order: the 30 appended to the chest; 10 taken into
  // the backpack; the other 20 stacked onto them; the bag's intake.
  const char* states[] = {
      ", DEMOARW x30] backpack [] hand - gold 0",
      ", DEMOARW x20] backpack [18=DEMOARW x10] hand - gold 0",
      "] backpack [18=DEMOARW x30] hand - gold 0",
      "] backpack [18=DEMOARW x30, 19=DEMOBAG] hand - gold ",
  };
  size_t at = 0;
  for (const char* state : states) {
    at = log.find(state, at);
    ASSERT_NE(at, std::string::npos) << state << "\n" << log;
  }
  // The bag's store paid one arrow's buy price for the stack of 20 it took:
  // 50 percent of 2.
  EXPECT_EQ(std::atoi(log.c_str() + at + std::string(states[3]).size()), 1) << log.substr(at, 120);
  // The chest's entry was taken whole: it is empty, not holding a stack of 0.
  EXPECT_EQ(log.find("DEMOARW x0"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: bag refused 0 0xF0033F"), std::string::npos) << log;
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
