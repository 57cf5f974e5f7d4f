// Whole program on the demo installation: a new game whose time runs and whose door is opened, saved as "test1"; a second run loads it back.
#include <gtest/gtest.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/SaveRoundTrip.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

constexpr char kFirstRun[] = R"(
local ticks = 0
function tick_cucumber()
  ticks = ticks + 1
  if ticks == 1 then
    print("run one: new game " .. tostring(TestHook_NewGame()))
    TestHook_ShowArea("AR0100", 0, 0)
    TestHook_StartWorldTimer()
  end
  TestHook_FollowVisibleArea()
  if ticks == 20 then print("run one: doors " .. TestHook_ToggleAreaObjects()) end
  if ticks == 40 then
    TestHook_LogGame()
    print("run one: saved " .. tostring(TestHook_SaveGame("test1")))
    TestHook_LogWorld()
  end
  if ticks == 70 then TestHook_Quit() end
end
)";

constexpr char kSecondRun[] = R"(
local ticks = 0
function tick_cucumber()
  ticks = ticks + 1
  if ticks == 1 then
    print("run two: loaded " .. tostring(TestHook_LoadGame("test1")))
    TestHook_LogWorld()
    TestHook_ShowArea("AR0100", 0, 0)
  end
  -- The area's layers take the objects placed on it in its update (the
  -- world screen's).
  TestHook_FollowVisibleArea()
  if ticks == 4 then TestHook_LogGame() end
  if ticks == 6 then TestHook_Quit() end
end
)";

// The one "Game state:" line of a log, without its log prefix.
std::string GameState(const std::string& log) {
  const size_t at = log.find("Game state:");
  if (at == std::string::npos) return "";
  return log.substr(at, log.find('\n', at) - at);
}

unsigned TimeOf(const std::string& state) {
  const size_t at = state.find("time ");
  return at == std::string::npos ? 0u : unsigned(std::stoul(state.substr(at + 5)));
}

// The line after its time, the visible area's object count included
// (its objects themselves are compared through the world lines).
std::string AfterTime(const std::string& state) {
  const size_t at = state.find(" gold ");
  if (at == std::string::npos) return state;
  return state.substr(at);
}

std::string RunDemo(const std::string& demo, const std::string& home, const std::string& scriptFolder,
                    const char* script) {
  fs::create_directories(scriptFolder);
  std::ofstream(scriptFolder + "/cucumber.lua") << script;
  ProgramRunOptions o = DemoRunOptions(demo, home, scriptFolder);
  // Both runs can be made again as they were: one that ended in the leak
  // checker's own fault is run once more.
  const std::unique_ptr<ProgramRun> run = RunToExit(o, 120000);
  if (run == nullptr) {
    ADD_FAILURE() << "the program did not start";
    return std::string();
  }
  EXPECT_TRUE(run->exited()) << run->log();
  EXPECT_EQ(run->exitCode(), 0) << run->log();
  return run->log();
}

TEST(NewGameSaveLoad, ANewGameSavedAsTest1LoadsBackInASecondRun) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);

  const std::string first = RunDemo(demo, home.str(), work.str() + "/first", kFirstRun);
  ASSERT_NE(first.find("LPRINT: run one: new game true"), std::string::npos) << first;
  ASSERT_NE(first.find("LPRINT: run one: saved true"), std::string::npos) << first;
  const std::string saved = GameState(first);
  // The party stands at its slots' start points of the demo's start table,
  // the game file's gold, variable and journal entry came along, and the
  // clock ran on from the game file's 9000 ticks.
  EXPECT_NE(saved.find("party 6: hero@AR0100(380,300) friend@AR0100(420,300) scout@AR0100(400,330) sage@AR0100(360,330) "
                         "warden@AR0100(440,330) bard@AR0100(400,360)"), std::string::npos) << saved;
  EXPECT_NE(saved.find("gold 100"), std::string::npos) << saved;
  EXPECT_NE(saved.find("START_FLAG=1"), std::string::npos) << saved;
  EXPECT_NE(saved.find("journal 1"), std::string::npos) << saved;
  EXPECT_GT(TimeOf(saved), 9000u) << saved;

  const fs::path folder = fs::path(home.str()) / "Documents" / "Vortan" / "save" / "test1";
  // The save's files and nothing else: the pictures came with the frame
  // after the save (one portrait per member, no expansion copy).
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"PORTRT0.bmp", "PORTRT1.bmp", "PORTRT2.bmp", "PORTRT3.bmp", "PORTRT4.bmp",
                                          "PORTRT5.bmp", "VORTAN.SAV", "VORTAN.bmp", "VORTAN.gam"}))
      << first;
  // The archive holds the start area, the world map and the override table.
  const std::vector<std::string> entries = SaveArchiveEntryNames((folder / "VORTAN.SAV").string());
  EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()),
            (std::set<std::string>{"AR0100.are", "WORLDMAP.wmp", "DEFAULT.toh"}))
      << first;
  // The screenshot is the drawn area, reduced: a 24-bit picture of many
  // colours, not an empty frame.
  const std::optional<Bytes> shot = ReadFile(folder / "VORTAN.bmp");
  ASSERT_TRUE(shot && shot->size() > 54);
  const Bytes& b = *shot;
  auto u32 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[28], 24);
  const uint32_t width = u32(18), height = u32(22);
  EXPECT_GE(width, 100u);
  EXPECT_GE(height, 75u);
  std::set<uint32_t> colours;
  for (size_t at = 54; at + 3 <= b.size(); at += 3) colours.insert(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16);
  EXPECT_GT(colours.size(), 8u);

  const std::string second = RunDemo(demo, home.str(), work.str() + "/second", kSecondRun);
  ASSERT_NE(second.find("LPRINT: run two: loaded true"), std::string::npos) << second;
  // Time (the game file keeps whole seconds of 15 ticks), gold, party and
  // where it stands, variables and journal: all as they were saved.
  const std::string loaded = GameState(second);
  EXPECT_EQ(TimeOf(loaded), TimeOf(saved) / 15 * 15) << second;
  EXPECT_EQ(AfterTime(loaded), AfterTime(saved)) << second;
  // The opened door came back from the saved area, not from the
  // installation's, and so did the rest of the world.
  const std::vector<std::string> savedWorld = WorldLines(first, first.find("LPRINT: run one: saved"));
  EXPECT_TRUE(HasWorldLine(savedWorld, "area AR0100 door Door1 open")) << first;
  EXPECT_EQ(WorldDifferences(savedWorld, WorldLines(second, second.find("LPRINT: run two: loaded"))), "") << second;
}

// ./run.sh with the "newgame" scene, from the source tree with this build's
// program and a demo folder of the test's own: a new game in the demo start
// area.
TEST(NewGameSaveLoad, RunShStartsANewGameInTheDemoStartArea) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  ProgramRunOptions o = RunShOptions(work, home, "newgame");
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  // run.sh makes its demo folder before the program starts.
  ASSERT_TRUE(run.WaitForLog("Game state:", 180000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: new game scene: true"), std::string::npos) << run.log();
  EXPECT_NE(run.log().find("party 6: hero@AR0100(380,300) friend@AR0100(420,300) scout@AR0100(400,330) sage@AR0100(360,330) "
                         "warden@AR0100(440,330) bard@AR0100(400,360)"), std::string::npos) << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

}  // namespace
}  // namespace vortan::testing
