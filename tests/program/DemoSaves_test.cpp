// Whole program: the demo installation's saved game and world map, as ./run.sh starts it.
#include <gtest/gtest.h>

#include <string>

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
  ProgramRunOptions o;
  o.program = "/bin/bash";
  o.args = {"-c", "./run.sh --scene saves"};
  o.installFolder = VORTAN_TEST_SOURCE_DIR;
  o.home = home.str();
  o.env.push_back({"VORTAN_PROGRAM", ProgramPath()});
  o.env.push_back({"VORTAN_DEMO", work.str() + "/demo"});
  o.env.push_back({"CUCUMBER_TEST_ROOT", std::nullopt});
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.Wait(90000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
  const std::string& log = run.log();
  EXPECT_NE(log.find("LPRINT: saves scene: done"), std::string::npos) << log;
  // Start-up: the save root and the one demo save.
  EXPECT_NE(log.find("Saved games in home:/save: 1"), std::string::npos) << log;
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

}  // namespace
}  // namespace vortan::testing
