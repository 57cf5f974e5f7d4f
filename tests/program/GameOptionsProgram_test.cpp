// Whole program: an option set through the options pages' access reaches the options file and the next run reads it back.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// Both runs play the same script: a run that finds the mouse scroll speed's
// slider below its top sets it there and quits; a run that finds it at the
// top says so and quits.
TEST(GameOptionsProgram, AnOptionSetByScriptIsReadBackByTheNextRun) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  const std::string script = std::string(kFixturePrintIni) +
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n ~= 3 then return end\n"
      "  local position = Meridian_GetOption(2, 8)\n"
      "  print('scroll position ' .. position)\n"
      "  if position ~= 39 then Meridian_ChangeOption(2, 39, 8) end\n"
      "  TestHook_Quit()\n"
      "end\n";
  {
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Opts", script));
    ASSERT_TRUE(run.WaitForLog("LPRINT: scroll position 6", 120000)) << run.log();
    ASSERT_TRUE(run.Wait(60000)) << run.log();
    EXPECT_EQ(run.exitCode(), 0) << run.log();
  }
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.env.push_back({"CUCUMBER_TEST_ROOT", install.str()});
  ProgramRun second;
  ASSERT_TRUE(second.Start(options));
  ASSERT_TRUE(second.WaitForLog("LPRINT: scroll position 39", 120000)) << second.log();
  ASSERT_TRUE(second.Wait(60000)) << second.log();
  EXPECT_EQ(second.exitCode(), 0) << second.log();
}

}  // namespace
}  // namespace vortan::testing
