// Whole program: the demo's saved game on the world screen: the world update moves the clock, the pause binding stops it and the message box shows the pause.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// The game times of the "World time: N ticks" lines, in order.
std::vector<long> WorldTimes(const std::string& log) {
  std::vector<long> out;
  const std::string key = "World time: ";
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
    out.push_back(std::strtol(log.c_str() + at + key.size(), nullptr, 10));
  return out;
}

TEST(WorldScreenProgram, TheUpdateRunsTheClockAndThePauseStopsIt) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scene = work.str() + "/scene";
  std::filesystem::create_directories(scene);
  std::ofstream(scene + "/cucumber.lua") << R"(
local ticks = 0
function tick_cucumber()
  ticks = ticks + 1
  if ticks == 2 then
    print("world: loaded " .. tostring(TestHook_LoadGame("000000001-Demo")))
    TestHook_ShowWorld()
    -- The first frame drawn of the area ends its settling and starts the clock.
    print("world: shown " .. tostring(TestHook_ShowArea("AR0100", 0, 0)))
  end
  if ticks == 6 or ticks == 26 then TestHook_LogWorldTime(0) end
  if ticks == 27 then
    print("world: paused " .. tostring(worldScreen:CheckIfPaused()))
    worldScreen:TogglePauseGame(true)
    print("world: paused " .. tostring(worldScreen:CheckIfPaused()))
    print("world: box [" .. tostring(worldMessageBoxText) .. "]")
  end
  if ticks == 29 or ticks == 49 then TestHook_LogWorldTime(0) end
  if ticks == 50 then TestHook_Quit() end
end
)";
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scene, kDocumentsInDemo);
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.Wait(120000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
  const std::string& log = run.log();
  ASSERT_NE(log.find("LPRINT: world: loaded true"), std::string::npos) << log;
  // The binding pauses the running game.
  const size_t running = log.find("LPRINT: world: paused false");
  ASSERT_NE(running, std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: world: paused true", running), std::string::npos) << log;
  const std::vector<long> times = WorldTimes(log);
  ASSERT_EQ(times.size(), 4u) << log;
  EXPECT_GT(times[1], times[0]) << log;   // the world update moves the clock
  EXPECT_EQ(times[3], times[2]) << log;   // the pause stops it
  // The pause's line, in red, in the message box.
  EXPECT_NE(log.find("^0xff0000ffGame Paused^-"), std::string::npos) << log;
}

// The "World areas: ..." lines: for each, the update count of the named area.
std::vector<long> AreaUpdates(const std::string& log, const std::string& area) {
  std::vector<long> out;
  const std::string key = "World areas: ";
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    const size_t end = log.find('\n', at);
    const size_t name = log.find(area + " updates ", at);
    if (name == std::string::npos || name > end) continue;
    out.push_back(std::strtol(log.c_str() + name + area.size() + 9, nullptr, 10));
  }
  return out;
}

// The generator's two-area save: loaded and shown on the world screen, its
// game time moves each tick and both areas update; the pause binding stops
// the clock and its text reaches the message box.
TEST(WorldScreenProgram, TheTwoAreaSaveRunsOnTheWorldScreen) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scene = work.str() + "/scene";
  std::filesystem::create_directories(scene);
  std::ofstream(scene + "/cucumber.lua") << R"(
local ticks = 0
function tick_cucumber()
  ticks = ticks + 1
  if ticks == 2 then
    print("world: loaded " .. tostring(TestHook_LoadGame("000000002-World")))
    -- Nobody stands in VNDEMO: the game loads only the master area. The
    -- second call makes AR0100 the visible area again.
    print("world: VNDEMO " .. tostring(TestHook_LoadArea("VNDEMO")))
    TestHook_LoadArea("AR0100")
    TestHook_ShowWorld()
    -- The world screen draws no area of its own yet: the hook's drawing of
    -- the visible area ends its settling, which starts the clock.
    print("world: shown " .. tostring(TestHook_ShowArea("AR0100", 0, 0)))
  end
  if ticks >= 4 and ticks <= 14 then TestHook_LogWorldTime(0) end
  if ticks == 4 or ticks == 14 or ticks == 30 then TestHook_LogWorldAreas() end
  if ticks == 31 then
    print("world: paused " .. tostring(worldScreen:CheckIfPaused()))
    worldScreen:TogglePauseGame(true)
    print("world: paused " .. tostring(worldScreen:CheckIfPaused()))
    print("world: box [" .. tostring(worldMessageBoxText) .. "]")
  end
  if ticks == 33 or ticks == 40 then TestHook_LogWorldTime(0) end
  if ticks == 41 then TestHook_Quit() end
end
)";
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scene, kDocumentsInDemo);
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.Wait(120000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
  const std::string& log = run.log();
  ASSERT_NE(log.find("LPRINT: world: loaded true"), std::string::npos) << log;
  ASSERT_NE(log.find("LPRINT: world: VNDEMO true"), std::string::npos) << log;
  // The clock takes one step every second game frame, each in turn.
  const std::vector<long> times = WorldTimes(log);
  ASSERT_EQ(times.size(), 13u) << log;
  for (size_t i = 2; i < 11; ++i) EXPECT_EQ(times[i], times[i - 2] + 1) << "tick " << i + 4 << "\n" << log;
  EXPECT_EQ(times[12], times[11]) << log;  // paused
  // Both areas take every world update; VNDEMO, where nobody stands, goes
  // after its idle ticks and the master area stays.
  const std::vector<long> master = AreaUpdates(log, "AR0100"), idle = AreaUpdates(log, "VNDEMO");
  ASSERT_EQ(master.size(), 3u) << log;
  EXPECT_EQ(master[1] - master[0], 10) << log;
  ASSERT_EQ(idle.size(), 2u) << log;
  EXPECT_EQ(idle[1] - idle[0], 10) << log;
  EXPECT_NE(log.find("world: area VNDEMO unloaded"), std::string::npos) << log;
  // Bran, dead in no area, keeps his place without breaking the run.
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
  const size_t running = log.find("LPRINT: world: paused false");
  ASSERT_NE(running, std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: world: paused true", running), std::string::npos) << log;
  EXPECT_NE(log.find("Game Paused^-]", running), std::string::npos) << log;
}

}  // namespace
}  // namespace vortan::testing
