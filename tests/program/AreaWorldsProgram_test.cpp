// Whole program on the demo installation: the game's own worlds behind the new game's start area (its spawn point, its day-time ambient sound) and the party roster.
#include <gtest/gtest.h>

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

// A new game at 9000 ticks (hour 2) with its clock running: the start
// area's spawn point (tests/fixtures/vgen/installareas.py) lies out of the
// party's sight but near it; it and the "Meadow" sound (vgen/startvisuals.py)
// work from 8:00 to 15:59. The clock is moved on to 8:30 at frame 80 and to
// 16:30 at frame 140; the world screen's update runs the areas.
constexpr char kScript[] = R"(
local ticks = 0
function tick_cucumber()
  ticks = ticks + 1
  if ticks == 1 then
    print("worlds: new game " .. tostring(TestHook_NewGame()))
    TestHook_ShowArea("AR0100", 0, 0)
    TestHook_StartWorldTimer()
    TestHook_LogPartyRoster()
  end
  TestHook_FollowVisibleArea()
  if ticks == 70 or ticks == 130 then TestHook_LogAreaCreatures() end
  if ticks == 80 then
    -- A jump of the clock regroups a party round its leader; the leader
    -- alone stays where it looks past the wall.
    for _, name in ipairs({"friend", "scout", "sage", "warden", "bard"}) do
      TestHook_LeaveParty(TestHook_ScriptState(name).id)
    end
    print("worlds: morning")
    TestHook_AdvanceWorldTime(27000)
  end
  if ticks == 140 then
    print("worlds: afternoon")
    TestHook_AdvanceWorldTime(36000)
  end
  if ticks == 200 then TestHook_Quit() end
end
)";

class AreaWorldsProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveDisplay()) return;
    s_work = new TempDir;
    TempDir home;
    const std::string demo = s_work->str() + "/demo";
    ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
    const std::string scripts = s_work->str() + "/script";
    fs::create_directories(scripts);
    std::ofstream(scripts + "/cucumber.lua") << kScript;
    ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts);
    // The run can be made again as it was: one that ended in the leak
    // checker's own fault is run once more.
    const std::unique_ptr<ProgramRun> run = RunToExit(o, 120000);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->exited()) << run->log();
    EXPECT_EQ(run->exitCode(), 0) << run->log();
    s_log = new std::string(run->log());
  }
  static void TearDownTestSuite() {
    delete s_log;
    s_log = nullptr;
    delete s_work;
    s_work = nullptr;
  }
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ASSERT_NE(s_log, nullptr);
    ASSERT_NE(s_log->find("LPRINT: worlds: new game true"), std::string::npos) << *s_log;
  }
  // The text of the first line holding `key`, from `key` on; empty without one.
  static std::string Line(const std::string& key, size_t from = 0) {
    const size_t at = s_log->find(key, from);
    if (at == std::string::npos) return "";
    return s_log->substr(at, s_log->find('\n', at) - at);
  }
  static size_t At(const std::string& key) { return s_log->find(key); }
  static TempDir* s_work;
  static std::string* s_log;
};

TempDir* AreaWorldsProgram::s_work = nullptr;
std::string* AreaWorldsProgram::s_log = nullptr;

// The spawn runs once (flag 0x2) in the day hours only. Its first
// formation place is drawn at random: inside the wall the party does not see
// it and the creature stands in the area; where the party's sight reaches
// past the wall the rule deletes it before it appears, and the spawn says so.
TEST_F(AreaWorldsProgram, TheSpawnPointMakesItsCreatureInTheAreaInItsHours) {
  const size_t morning = At("LPRINT: worlds: morning");
  ASSERT_NE(morning, std::string::npos) << *s_log;
  const size_t spawn = At("Spawn point SpawnA: ");
  ASSERT_NE(spawn, std::string::npos) << *s_log;
  EXPECT_GT(spawn, morning) << "not in the night hours";
  EXPECT_EQ(Line("Area creatures:").find(" VNSPAWN("), std::string::npos) << *s_log;
  const bool seen = At("Spawn point SpawnA: a creature's place (") != std::string::npos;
  EXPECT_NE(At(seen ? "SpawnA: 0 creatures made at (16, 16)" : "SpawnA: 1 creatures made at (16, 16)"), std::string::npos)
      << *s_log;
  EXPECT_EQ(Line("Area creatures:", morning).find(" VNSPAWN(") != std::string::npos, !seen) << *s_log;
  EXPECT_EQ(s_log->find("creatures made", At("creatures made") + 1), std::string::npos) << "one spawn only";
}

TEST_F(AreaWorldsProgram, TheDaySoundPlaysInItsHoursAndStopsAfterThem) {
  const size_t morning = At("LPRINT: worlds: morning"), afternoon = At("LPRINT: worlds: afternoon");
  ASSERT_NE(morning, std::string::npos) << *s_log;
  ASSERT_NE(afternoon, std::string::npos) << *s_log;
  // The every-hour sound starts at once; the day sound not before 8:00.
  const size_t birds = At("Area sound VNBIRDS: channel 1, looping, volume 100");
  EXPECT_LT(birds, morning) << *s_log;
  const size_t plays = At("Area sound VNMEADOW: channel 1, looping, volume 80");
  ASSERT_NE(plays, std::string::npos) << *s_log;
  EXPECT_GT(plays, morning) << *s_log;
  EXPECT_LT(plays, afternoon) << *s_log;
  const size_t stops = At("Area sound VNMEADOW stops");
  ASSERT_NE(stops, std::string::npos) << *s_log;
  EXPECT_GT(stops, afternoon) << *s_log;
  EXPECT_EQ(At("Area sound VNBIRDS stops"), std::string::npos) << *s_log;
}

// The game file's members join in portrait order: their names from the
// talk table (vgen/newgame.py), their voices on the party's channels 7 + slot
// and their loop sounds on the party's loop channel.
TEST_F(AreaWorldsProgram, ThePartyMembersJoinWithTheirNamesAndVoices) {
  EXPECT_EQ(Line("Party roster:"),
            "Party roster: Tamsin voice 7 loop 18; Orrin voice 8 loop 18; Brenna voice 9 loop 18; Corvin voice 10 loop "
            "18; Ilse voice 11 loop 18; Perrin voice 12 loop 18")
      << *s_log;
}

}  // namespace
}  // namespace vortan::testing
