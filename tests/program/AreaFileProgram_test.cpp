// Whole program: an automation script builds the party area, drags over it and stores its area file; the generator's parser reads every field of the file.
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

TEST(AreaFileProgram, TheVisibleAreasFileIsStoredAndReadsBackFieldByField) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 1 then TestHook_BuildPartyArea(640, 480) end\n"
      "  if n == 2 then TestHook_AreaMouse('down', 100, 380) TestHook_AreaMouse('move', 260, 460) end\n"
      "  if n == 4 then print('saved ' .. tostring(TestHook_SaveAreaFile('home:/areafiles'))) end\n"
      "  if n == 5 then TestHook_AreaMouse('up', 260, 460) TestHook_ReleasePartyArea() print('ran') end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "AreaFile", script));
  ASSERT_TRUE(run.WaitForLog("LPRINT: ran", 120000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("LPRINT: saved true"), std::string::npos) << log;
  const size_t at = log.find("Area file: PARTYAR, ");
  ASSERT_NE(at, std::string::npos) << log;
  // The fixed part and the explored mask of 21 x 16 cells; the two party
  // creatures are the game file's to keep, so the area writes no actors.
  const unsigned long bytes = std::stoul(log.substr(at + 20));
  EXPECT_EQ(bytes, 656u + 42u);
  run.Signal(SIGKILL);
  run.Wait();
  const std::filesystem::path folder = home.path() / "Documents" / "AreaFile" / "areafiles";
  std::string file;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().stem() == "PARTYAR") file = e.path().string();
  ASSERT_FALSE(file.empty()) << "no area file in " << folder;
  EXPECT_EQ(RunFixtureGen({"are-check", file}), 0);
}

}  // namespace
}  // namespace vortan::testing
