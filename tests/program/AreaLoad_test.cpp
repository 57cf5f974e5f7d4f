// Whole program: an automation script loads the start area of the installation and the log counts each section's objects.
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

TEST(AreaLoadProgram, TheStartAreaIsSetUpFromItsAreaFile) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then\n"
      "    print(TestHook_LoadArea('AR0100') and 'loaded' or 'failed')\n"
      "    print(TestHook_LoadArea('NOSUCH') and 'loaded' or 'failed')\n"
      "  end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Areas", script, {"--start-area"}));
  ASSERT_TRUE(run.WaitForLog("LPRINT: failed", 120000)) << run.log();
  const std::string log = run.log();
  // Four actors, of which the one whose removal time has passed at the
  // program's game time is skipped.
  const size_t at = log.find("Area AR0100 set up: ");
  ASSERT_NE(at, std::string::npos) << log;
  unsigned made = 0, skipped = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "Area AR0100 set up: %u actors (%u skipped)", &made, &skipped), 2);
  EXPECT_EQ(made + skipped, 4u);
  EXPECT_NE(log.find("skipped), 1 doors, 2 regions, 1 tiled objects, 1 spawn points, 2 ambient sounds, 1 animations, "
                     "2 containers, 2 variables, 2 entrances, 1 map notes", at),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("TestHook_LoadArea AR0100: slot 0, 768 x 512 pixels"), std::string::npos) << log;
  // The named creature is built from its actor record and its own file: its
  // name (the record's, as its file names it by no strref), hit points, the
  // fist in slot 10 and the sword in the first weapon slot.
  EXPECT_NE(log.find("TestHook_LoadArea creature named [Orla the Smith]: hit points 30/30, slots: 10=FIST 35=SW1H01"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("LPRINT: loaded"), std::string::npos);
  EXPECT_NE(log.find("TestHook_LoadArea NOSUCH: not loaded"), std::string::npos);
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
