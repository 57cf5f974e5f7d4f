// Whole program on the demo installation: the scene "console" checks the binding module's globals on the world screen and types console lines whose echo, output and errors reach the message box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The scene as the demo carries it, ended after its three lines.
constexpr char kQuitAfterThreeLines[] = R"(
local sceneTick = tick_cucumber
local frames = 0
function tick_cucumber()
  sceneTick()
  frames = frames + 1
  if frames == 200 then TestHook_Quit() end
end
)";

TEST(ConsoleScene, TheConsoleLineRunsOnTheWorldScreenAndTheMessageBoxShowsIt) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  std::ifstream scene(demo + "/scenes/console/cucumber.lua");
  ASSERT_TRUE(scene) << "the demo has no scene \"console\"";
  std::stringstream text;
  text << scene.rdbuf() << kQuitAfterThreeLines;
  const std::string scripts = work.str() + "/script";
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << text.str();

  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts);
  const std::unique_ptr<ProgramRun> run = RunToExit(o, 120000);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->exited()) << run->log();
  EXPECT_EQ(run->exitCode(), 0) << run->log();
  const std::string& log = run->log();
  EXPECT_NE(log.find("LPRINT: console scene: new game true"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: console scene: globals 26 of 26"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: console scene: world screen active true"), std::string::npos) << log;
  // Each line is echoed into the message box; a line that ran clears luaEdit.
  const size_t gift = log.find("INFO: C:AddGold(500)\n");
  ASSERT_NE(gift, std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: console scene: line 1 leaves luaEdit ''", gift), std::string::npos) << log;
  // The party's gold (the items line) before and after the gift.
  auto goldAt = [&log](size_t at) {
    const size_t g = log.find(" gold ", log.find("Items: -", at));
    return g == std::string::npos ? -1L : std::stol(log.substr(g + 6));
  };
  const long before = goldAt(log.find("LPRINT: console scene: world screen active"));
  ASSERT_GE(before, 0) << log;
  EXPECT_EQ(goldAt(gift), before + 500) << log;
  EXPECT_NE(log.find("INFO: Global: VISITS GLOBAL set to 3\n"), std::string::npos) << log;
  const size_t error = log.find("INFO: C:AddGold(\n");
  ASSERT_NE(error, std::string::npos) << log;
  EXPECT_NE(log.find("INFO: console:1: unexpected symbol near <eof>", error), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: console scene: line 3 leaves luaEdit 'C:AddGold('", error), std::string::npos) << log;
}

}  // namespace
}  // namespace vortan::testing
