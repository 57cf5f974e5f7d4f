// Whole program on the demo installation, two runs with one user folder: what the first run changes in the world comes back from its save in the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/SaveRoundTrip.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// A new game; the party's area runs a few frames, then the door opens, the
// ring leaves the chest for the first member's backpack, the hidden second
// area is revealed and a note is written.
constexpr char kPlay[] = R"(
function play(tick)
  if tick == 1 then print("play: new game " .. tostring(TestHook_NewGame())) end
  TestHook_RunVisibleArea()
  if tick < 4 then return false end
  print("play: doors " .. TestHook_ToggleAreaObjects())
  -- The chest holds MISC01, POTN01, RING01, SCRL01: the ring is entry 2.
  TestHook_ContainerSwap("Chest", 2, 1)
  print("play: into the backpack " .. TestHook_BackpackSwap(20))
  TestHook_LogItems("Chest")
  print("play: revealed " .. tostring(TestHook_RevealWorldMapArea("VNDEMO")))
  print("play: note " .. TestHook_AddJournalNote("The chest held a ring."))
  return true
end
)";

// After the load: a second note, then the world again.
constexpr char kAfterLoad[] = R"(
function after_load(tick)
  if tick == 2 then
    print("after load: note " .. TestHook_AddJournalNote("A second note."))
    TestHook_LogWorld()
  end
  return tick >= 3
end
)";

long Printed(const std::string& log, const std::string& label) {
  const size_t at = log.find("LPRINT: " + label);
  return at == std::string::npos ? -1 : std::stol(log.substr(at + 8 + label.size()));
}

TEST(SavedWorld, TheDoorTheTakenRingTheRevealedAreaAndTheNoteComeBackFromTheSave) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  SaveRoundTripOptions o;
  o.install = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", o.install}), 0);
  o.home = home.str();
  o.scriptFolder = work.str() + "/scripts";
  o.play = kPlay;
  o.afterLoad = kAfterLoad;
  const SaveRoundTripResult r = RunSaveRoundTrip(o);
  ASSERT_TRUE(r.saved) << r.firstLog;
  ASSERT_TRUE(r.loaded) << r.secondLog;
  ASSERT_NE(r.firstLog.find("LPRINT: play: new game true"), std::string::npos) << r.firstLog;
  ASSERT_NE(r.firstLog.find("LPRINT: play: revealed true"), std::string::npos) << r.firstLog;

  // What the first run did, as it was saved.
  const std::vector<std::string>& saved = r.savedWorld;
  const long note = Printed(r.firstLog, "play: note ");
  EXPECT_GE(note, 3000000) << r.firstLog;
  EXPECT_TRUE(HasWorldLine(saved, "area AR0100 door Door1 open")) << r.firstLog;
  EXPECT_TRUE(HasWorldLine(saved, "20=RING01 x")) << r.firstLog;
  EXPECT_FALSE(HasWorldLine(saved, "container Chest at (50,60) items MISC01 x1 POTN01 x2 RING01")) << r.firstLog;
  EXPECT_TRUE(HasWorldLine(saved, "map 0 VNDEMO flags 0x7")) << r.firstLog;
  EXPECT_TRUE(HasWorldLine(saved, "strref " + std::to_string(note) + " type 0 text \"The chest held a ring.\""))
      << r.firstLog;

  // The second run loaded the same world, field by field.
  EXPECT_EQ(WorldDifferences(saved, r.loadedWorld), "") << r.secondLog;

  // The next note takes a strref of its own, and both read their texts.
  const long next = Printed(r.secondLog, "after load: note ");
  EXPECT_GT(next, note) << r.secondLog;
  const std::vector<std::string> later = WorldLines(r.secondLog, r.secondLog.find("LPRINT: after load: note "));
  EXPECT_TRUE(HasWorldLine(later, "strref " + std::to_string(note) + " type 0 text \"The chest held a ring.\""))
      << r.secondLog;
  EXPECT_TRUE(HasWorldLine(later, "strref " + std::to_string(next) + " type 0 text \"A second note.\"")) << r.secondLog;
}

// The start area's header flags say "never saved": the save leaves it out,
// and the load reads the installation's copy, its door closed again.
TEST(SavedWorld, AnAreaWhoseHeaderFlagsSayNeverSavedComesBackAsInstalled) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  SaveRoundTripOptions o;
  o.install = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", o.install}), 0);
  const std::string areaFile = o.install + "/override/AR0100.are";
  std::optional<Bytes> area = ReadFile(areaFile);
  ASSERT_TRUE(area && area->size() > 0x14);
  ASSERT_EQ((*area)[0x14] & 1, 0);
  (*area)[0x14] |= 1;
  WriteFile(areaFile, *area);
  o.home = home.str();
  o.scriptFolder = work.str() + "/scripts";
  o.saveName = "never";
  o.play = R"(
function play(tick)
  if tick == 1 then TestHook_NewGame() end
  TestHook_RunVisibleArea()
  if tick < 4 then return false end
  print("play: doors " .. TestHook_ToggleAreaObjects())
  return true
end
)";
  const SaveRoundTripResult r = RunSaveRoundTrip(o);
  ASSERT_TRUE(r.saved) << r.firstLog;
  ASSERT_TRUE(r.loaded) << r.secondLog;
  EXPECT_TRUE(HasWorldLine(r.savedWorld, "area AR0100 door Door1 open")) << r.firstLog;
  const std::vector<std::string> entries =
      SaveArchiveEntryNames(home.str() + "/Documents/Vortan/save/never/VORTAN.SAV");
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "AR0100.are"), 0) << r.firstLog;
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "WORLDMAP.wmp"), 1) << r.firstLog;
  EXPECT_TRUE(HasWorldLine(r.loadedWorld, "area AR0100 door Door1 closed")) << r.secondLog;
}

// The start area's tiled object "Gate", installed closed, is opened by
// the area script's action 172 in the first run; the save keeps it open,
// and the second run, which would read it closed from the installation,
// loads it open.
TEST(SavedWorld, ATiledObjectOpenedByItsScriptActionComesBackOpen) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  SaveRoundTripOptions o;
  o.install = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", o.install}), 0);
  const std::string areaFile = o.install + "/override/AR0100.are";
  std::optional<Bytes> area = ReadFile(areaFile);
  ASSERT_TRUE(area && area->size() > 0xBC);
  auto u32 = [&](size_t at) {
    const Bytes& b = *area;
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
  };
  ASSERT_EQ(u32(0xB4), 1u);
  const size_t flags = u32(0xB8) + 0x28;
  ASSERT_LT(flags, area->size());
  ASSERT_EQ((*area)[flags] & 1, 0);
  (*area)[flags] |= 1;  // closed
  ASSERT_TRUE(WriteFile(areaFile, *area));
  o.home = home.str();
  o.scriptFolder = work.str() + "/scripts";
  o.saveName = "gate";
  // The action waits in the area script runner's queue behind the area
  // script's own one-second wait, so the clock runs; the game is saved a
  // few frames after the runner took the action up.
  o.play = R"(
local queued, taken = nil, nil
function play(tick)
  if tick == 1 then
    TestHook_NewGame()
    TestHook_StartWorldTimer()
  end
  TestHook_UpdateWorldTimer()
  TestHook_RunVisibleArea()
  if tick < 4 then return false end
  if queued == nil then
    TestHook_LogWorld()
    print("play: queued " .. tostring(TestHook_QueueAction("area runner", 172, 1, 0, 0, "", "", "Gate")))
    queued = tick
    return false
  end
  local s = TestHook_ScriptState("area runner")
  if taken == nil and s ~= nil and #s.queue == 0 then taken = tick end
  return (taken ~= nil and tick >= taken + 5) or tick > queued + 900
end
)";
  const SaveRoundTripResult r = RunSaveRoundTrip(o);
  ASSERT_TRUE(r.saved) << r.firstLog;
  ASSERT_TRUE(r.loaded) << r.secondLog;
  ASSERT_NE(r.firstLog.find("LPRINT: play: queued true"), std::string::npos) << r.firstLog;
  EXPECT_TRUE(HasWorldLine(WorldLines(r.firstLog), "area AR0100 tiled object Gate closed flags 0x1")) << r.firstLog;
  EXPECT_TRUE(HasWorldLine(r.savedWorld, "area AR0100 tiled object Gate open flags 0x0")) << r.firstLog;
  EXPECT_TRUE(HasWorldLine(r.loadedWorld, "area AR0100 tiled object Gate open flags 0x0")) << r.secondLog;
  EXPECT_EQ(WorldDifferences(r.savedWorld, r.loadedWorld), "") << r.secondLog;
}

}  // namespace
}  // namespace vortan::testing
