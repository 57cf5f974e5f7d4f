// Whole program: an automation script rests the party in its area (one round, 36000 ticks) and exports a member.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

TEST(RestExportProgram, TheLuaRestMakesOneRoundAndTheExportLandsInTheCharactersFolder) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 1 then TestHook_BuildPartyArea(640, 480) end\n"
      "  if n == 2 then TestHook_RestParty(1) end\n"
      "  if n == 3 then TestHook_ExportCharacter(0, 'RESTED') TestHook_ExportCharacter(1, '../escape') end\n"
      "  if n == 4 then TestHook_ReleasePartyArea() print('ran') end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Resting", script));
  ASSERT_TRUE(run.WaitForLog("LPRINT: ran", 60000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("Rest: done, rounds 1 ticks 36000"), std::string::npos) << log;
  const std::filesystem::path folder = home.path() / "Documents" / "Resting" / "characters";
  EXPECT_TRUE(std::filesystem::exists(folder / "RESTED.chr")) << log;
  EXPECT_FALSE(std::filesystem::exists(home.path() / "Documents" / "Resting" / "escape.chr"));
  EXPECT_NE(log.find("refused the file name"), std::string::npos) << log;
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
