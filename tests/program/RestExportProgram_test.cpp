// Whole program: an automation script rests the demo party in the demo area (one round, 36000 ticks, hit points back) and exports a member.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The new game's party in the start area: both members wounded, the Lua
// rest (one hit point a round), then the export.
constexpr char kScript[] = R"(
local n = 0
function tick_cucumber()
  n = n + 1
  if n == 1 then
    print("new game " .. tostring(TestHook_NewGame()))
    TestHook_ShowArea("AR0100", 0, 0)
  end
  if n == 3 then
    TestHook_WoundPartyMember(0, 3)
    TestHook_WoundPartyMember(1, 1)
    print("wounded")
    TestHook_LogHitPoints(0)
    TestHook_LogHitPoints(1)
    TestHook_RestParty(1)
  end
  if n == 6 then
    print("rested")
    TestHook_LogHitPoints(0)
    TestHook_LogHitPoints(1)
  end
  if n == 7 then
    TestHook_ExportCharacter(0, 'RESTED')
    TestHook_ExportCharacter(1, '../escape')
  end
  if n == 8 then print("ran") TestHook_Quit() end
end
)";

// The hit points of member `index` logged after `mark`: {current, maximum}.
std::pair<int, int> HitPointsAfter(const std::string& log, const std::string& mark, int index) {
  const size_t from = log.find(mark);
  if (from == std::string::npos) return {-1, -1};
  const std::string key = "Hit points " + std::to_string(index) + ": ";
  const size_t at = log.find(key, from);
  if (at == std::string::npos) return {-1, -1};
  int current = -1, maximum = -1;
  std::sscanf(log.c_str() + at + key.size(), "%d of %d", &current, &maximum);
  return {current, maximum};
}

TEST(RestExportProgram, TheDemoPartyRestsOneRoundGetsItsHitPointsBackAndAMemberIsExported) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scripts = work.str() + "/script";
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kScript;
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts);
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.Wait(120000)) << run.log();
  const std::string log = run.log();
  ASSERT_NE(log.find("LPRINT: new game true"), std::string::npos) << log;
  ASSERT_NE(log.find("LPRINT: ran"), std::string::npos) << log;
  EXPECT_NE(log.find("Rest: done, rounds 1 ticks 36000"), std::string::npos) << log;
  // Member 0 misses 3 and gets the round's one back; member 1 misses one
  // and is whole again.
  const auto before0 = HitPointsAfter(log, "LPRINT: wounded", 0), after0 = HitPointsAfter(log, "LPRINT: rested", 0);
  const auto before1 = HitPointsAfter(log, "LPRINT: wounded", 1), after1 = HitPointsAfter(log, "LPRINT: rested", 1);
  ASSERT_GT(before0.second, 3) << log;
  EXPECT_EQ(after0.first, before0.first + 1) << log;
  EXPECT_EQ(after1.first, after1.second) << log;
  EXPECT_LT(before1.first, before1.second) << log;
  const fs::path folder = home.path() / "Documents" / "Vortan" / "characters";
  EXPECT_TRUE(fs::exists(folder / "RESTED.chr")) << log;
  EXPECT_FALSE(fs::exists(home.path() / "Documents" / "Vortan" / "escape.chr"));
  EXPECT_NE(log.find("refused the file name"), std::string::npos) << log;
}

}  // namespace
}  // namespace vortan::testing
