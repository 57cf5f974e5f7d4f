// Whole program: the party's rest runs each member's rest action (fatigue gone, spells and rechargeable charges back); a member's song reaches the whole party; a thief's stealth holds as often as its chance says, and the stealth scene hides it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The per-frame script's head: frame 1 starts a new game in AR0100.
constexpr char kNewGameFrame[] = R"(
local n = 0
function tick_cucumber()
  n = n + 1
  if n == 1 then
    print("new game " .. tostring(TestHook_NewGame()))
    TestHook_ShowArea("AR0100", 0, 0)
    TestHook_StartWorldTimer()
  end
)";

// Member 0 is tired, its two first-level spells spent and its recharging
// wand down to one charge; member 1 carries the demo wand, which rest does
// not recharge.
constexpr char kScript[] = R"(
  if n == 3 then
    TestHook_TireMember(0, 12, 2, "DEMORCH")
    TestHook_TireMember(1, 7, 0, "DEMOWND")
  end
  if n == 5 then
    print("tired")
    TestHook_LogRestState(0)
    TestHook_LogRestState(1)
    TestHook_RestParty(1)
  end
  if n == 20 then
    print("rested")
    TestHook_LogRestState(0)
    TestHook_LogRestState(1)
  end
  if n == 21 then print("ran") TestHook_Quit() end
)";

// The "Rest state" line of member `index` after `mark`.
std::string RestStateAfter(const std::string& log, const std::string& mark, int index) {
  const size_t from = log.find(mark);
  if (from == std::string::npos) return "";
  const std::string key = "Rest state " + std::to_string(index) + ": ";
  const size_t at = log.find(key, from);
  if (at == std::string::npos) return "";
  return log.substr(at + key.size(), log.find('\n', at) - at - key.size());
}

// Runs `steps` (the body of the per-frame script after a first frame that
// starts a new game in the start area with the world clock running) in a
// fresh demo installation to its end; the run's log. Call under
// ASSERT_NO_FATAL_FAILURE.
void RunDemoScript(const char* steps, std::string& log) {
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scripts = work.str() + "/script";
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kNewGameFrame << steps << "end\n";
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), scripts)));
  ASSERT_TRUE(run.Wait(120000)) << run.log();
  log = run.log();
}

TEST(CreatureStateProgram, ThePartysRestRunsEachMembersRestAction) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  std::string log;
  ASSERT_NO_FATAL_FAILURE(RunDemoScript(kScript, log));
  ASSERT_NE(log.find("LPRINT: ran"), std::string::npos) << log;
  EXPECT_EQ(RestStateAfter(log, "LPRINT: tired", 0), "fatigue 12, spells 0 of 2, charges 1") << log;
  EXPECT_EQ(RestStateAfter(log, "LPRINT: tired", 1), "fatigue 7, spells 0 of 0, charges 1") << log;
  EXPECT_NE(log.find("Rest: done"), std::string::npos) << log;
  EXPECT_EQ(RestStateAfter(log, "LPRINT: rested", 0), "fatigue 0, spells 2 of 2, charges 5") << log;
  EXPECT_EQ(RestStateAfter(log, "LPRINT: rested", 1), "fatigue 0, spells 0 of 0, charges 1") << log;
}

// Six members; the first sings. The built-in song (no BARDSONG in this
// installation) hands its four effects to every member on each of the
// singer's modal turns, one update in a hundred of its own clock.
// Each frame steps the area (its members update every second frame).
constexpr char kSongScript[] = R"(
local n = 0
function tick_cucumber()
  n = n + 1
  if n == 1 then
    TestHook_BuildPartyArea(640, 480, 6)
    TestHook_StartWorldTimer()
    TestHook_LogHandOuts(true)
    TestHook_SetModalState(0, 1)
  end
  -- The built area is none of the game's loaded ones: the script steps it.
  if n > 1 then TestHook_UpdateShownArea() end
  if n % 100 == 0 then TestHook_LogModalState(0) end
  if n == 460 then
    TestHook_LogHandOuts(false)
    print("sung")
    TestHook_Quit()
  end
end
)";

TEST(CreatureStateProgram, ASongReachesAllSixMembersOnEachOfTheSingersTurns) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Song", kSongScript));
  ASSERT_TRUE(run.Wait(120000)) << run.log();
  const std::string log = run.log();
  ASSERT_NE(log.find("LPRINT: sung"), std::string::npos) << log;
  // Opcode 142 (the song's icon) by target.
  std::map<int, int> icons;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("Effect handed out: opcode 142 ");
    if (at == std::string::npos) continue;
    const size_t to = line.rfind(" to ");
    if (to != std::string::npos) ++icons[std::stoi(line.substr(to + 4))];
  }
  ASSERT_EQ(icons.size(), 6u) << log;
  // Two turns of the singer's clock fit in the run; every member got the
  // song from each.
  for (const auto& [id, count] : icons) EXPECT_GE(count, 2) << "member " << id << "\n" << log;
}

// A thief of skills 60 in the start area: a thousand seeded stealth checks.
constexpr char kStealthScript[] = R"(
  if n == 3 then TestHook_SetStealthSkills(0, 60, 60) end
  if n == 5 then
    TestHook_StealthSteps(0, 1000, 7)
    print("stepped")
    TestHook_Quit()
  end
)";

// Each check holds when its roll 1..100 is at most the chance, and never
// on a roll of 100.
TEST(CreatureStateProgram, AThiefStaysHiddenAsOftenAsItsChanceSays) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  std::string log;
  ASSERT_NO_FATAL_FAILURE(RunDemoScript(kStealthScript, log));
  ASSERT_NE(log.find("LPRINT: stepped"), std::string::npos) << log;
  const size_t at = log.find("Stealth 0: ");
  ASSERT_NE(at, std::string::npos) << log;
  int hidden = -1, steps = -1, chance = -1, light = -1;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "Stealth 0: %d of %d hidden, chance %d, light %d", &hidden, &steps, &chance,
                        &light),
            4)
      << log;
  ASSERT_EQ(steps, 1000);
  ASSERT_GT(chance, 0) << log;
  ASSERT_LT(chance, 100) << log;
  EXPECT_NEAR(hidden, 10 * chance, 50) << "light " << light;
}

// The demo scene as ./run.sh --scene stealth plays it.
TEST(CreatureStateProgram, TheStealthSceneHidesTheThiefAndWalksItPastTheGuard) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), demo + "/scenes/stealth")));
  ASSERT_TRUE(run.WaitForLog("LPRINT: stealth scene: hidden", 120000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: stealth scene: past the guard", 60000)) << run.log();
  // Still in stealth after the walk there and back.
  const size_t past = run.log().find("LPRINT: stealth scene: past the guard");
  ASSERT_TRUE(run.WaitForLogAfter(past, "Modal state 0: 3,", 10000)) << run.log();
}

}  // namespace
}  // namespace vortan::testing
