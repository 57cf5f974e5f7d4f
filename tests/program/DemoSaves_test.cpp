// Whole program: the demo installation's saved game and world map, as ./run.sh starts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// ./run.sh --scene saves from the source tree, with this build's program
// and a demo folder of the test's own: the start-up lists the demo's save
// by name, the scene logs its slot and reads the demo's world map.
TEST(DemoSaves, RunShListsTheDemoSlotAndReadsItsWorldMap) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  ProgramRunOptions o = RunShOptions(work, home);
  o.args = {"-c", "./run.sh --scene saves"};
  const std::unique_ptr<ProgramRun> ended = RunToExit(o, 120000);
  ASSERT_NE(ended, nullptr);
  const ProgramRun& run = *ended;
  ASSERT_TRUE(run.exited()) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
  const std::string& log = run.log();
  EXPECT_NE(log.find("LPRINT: saves scene: done"), std::string::npos) << log;
  // Start-up: the save root and the demo saves.
  EXPECT_NE(log.find("Saved games in home:/save: 2"), std::string::npos) << log;
  EXPECT_NE(log.find("Saved game: 000000001-Demo\n"), std::string::npos) << log;
  // The scene: the slot as the load screen describes it.
  EXPECT_NE(log.find("Saved game: 000000001-Demo, slot \"Demo\", Aria, chapter 1"), std::string::npos) << log;
  EXPECT_NE(log.find("screenshot"), std::string::npos) << log;
  // The world map named by the saved game: two areas, one link between;
  // the second is hidden until the game reveals it, so no route leads there.
  EXPECT_NE(log.find("World map WORLDMAP: 1 maps, 2 areas on map 0: AR0100 VNDEMO"), std::string::npos) << log;
  EXPECT_NE(log.find("World map WORLDMAP: route from area 0 to area 1: none"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: saves scene: world map areas 2"), std::string::npos) << log;
}

// The demo's saved game is one the program reads as its own: loading it
// logs no ERROR line (its archive, its whole creature), its slot shows its
// preview picture, and so does the slot after the loaded game is saved
// again under its name (the save writes the picture with itself, with no
// in-game screen drawing).
TEST(DemoSaves, TheDemoSaveLoadsWithoutAnErrorAndKeepsItsPreviewWhenSavedAgain) {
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
    print("demo save: loaded " .. tostring(TestHook_LoadGame("000000001-Demo")))
    TestHook_LogGame()
    TestHook_LogSaveSlots()
    print("demo save: saved " .. tostring(TestHook_SaveGame("000000001-Demo")))
  end
  if ticks == 62 then
    TestHook_LogSaveSlots()
    TestHook_Quit()
  end
end
)";
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scene, kDocumentsInDemo);
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.Wait(120000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
  const std::string& log = run.log();
  ASSERT_NE(log.find("LPRINT: demo save: loaded true"), std::string::npos) << log;
  const size_t saved = log.find("LPRINT: demo save: saved true");
  ASSERT_NE(saved, std::string::npos) << log;
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
  // The member came from its whole creature image, standing where the save
  // put it.
  EXPECT_NE(log.find("party 1: aria@AR0100(380,300)"), std::string::npos) << log;
  const std::string slot = "Saved game: 000000001-Demo, slot \"Demo\", Aria, chapter 1";
  const size_t before = log.find(slot);
  ASSERT_LT(before, saved) << log;
  EXPECT_EQ(log.compare(log.find('\n', before) - 12, 12, ", screenshot"), 0) << log;
  const size_t after = log.find(slot, saved);
  ASSERT_NE(after, std::string::npos) << log;
  EXPECT_EQ(log.compare(log.find('\n', after) - 12, 12, ", screenshot"), 0) << log;
  // The folder holds what the save wrote, and nothing of its writing is
  // left beside it.
  const std::filesystem::path root = demo + "/documents/Vortan/save";
  std::set<std::string> files, folders;
  for (const auto& e : std::filesystem::directory_iterator(root / "000000001-Demo")) files.insert(e.path().filename().string());
  for (const auto& e : std::filesystem::directory_iterator(root)) folders.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"PORTRT0.bmp", "VORTAN.SAV", "VORTAN.bmp", "VORTAN.gam"}));
  EXPECT_EQ(folders, (std::set<std::string>{"000000001-Demo", "000000002-World"}));
}

}  // namespace
}  // namespace vortan::testing
