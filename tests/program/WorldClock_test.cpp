// Whole program: an automation script runs the world clock for 300 frames and logs the demo calendar's date.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// The date text's strref in an installation made with --calendar: one
// entry, five duration texts, five month names and two day formats come
// before it (tests/fixtures/vgen/calendar.py).
constexpr int kDateStrref = 13;

TEST(WorldClockProgram, ThreeHundredFramesAreOneHundredFiftyTicksOnTheDemoCalendar) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  if n == 0 then TestHook_StartWorldTimer() end\n"
      "  n = n + 1\n"
      "  TestHook_UpdateWorldTimer()\n"
      "  if n == 300 then TestHook_LogWorldTime(" + std::to_string(kDateStrref) + ") print('ran') end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Clock", script, {"--calendar"}));
  ASSERT_TRUE(run.WaitForLog("LPRINT: ran", 60000)) << run.log();
  // Day 45 of a 120-day year that starts with two 30-day months: the 17th
  // of the second month, at game time 0 and still 150 ticks later.
  EXPECT_NE(run.log().find("Calendar start: 17 Greening, year 1207"), std::string::npos) << run.log();
  EXPECT_NE(run.log().find("World time: 150 ticks, 17 Greening, year 1207, 0:0 (day 1, 0 hours)"), std::string::npos)
      << run.log();
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
