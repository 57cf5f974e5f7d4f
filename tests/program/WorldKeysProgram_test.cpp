// Whole program on a private X server: the demo's saved game on the world screen takes its hot keys from the keyboard (scrolling, the pause, a portrait key).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

void ReadLog(ProgramRun& run, int ms) { run.WaitForLogAfter(run.log().size(), "\n", ms); }

// The script loads the save when the pointer is parked at (1000, 700); then
// it prints the keys' state and the party's selection whenever they change.
const char kScript[] = R"(
local n = 0
local loaded = false
local last = ''
function tick_cucumber()
  n = n + 1
  if n == 2 then print('keys: before the load') end
  local _, _, mx, my = TestHook_MenuInputState()
  if not loaded and mx == 1000 and my == 700 then
    loaded = true
    print('keys: loaded ' .. tostring(TestHook_LoadGame('000000001-Demo')))
    TestHook_ShowWorld()
    TestHook_StartWorldTimer()
  end
  if loaded then
    local s = TestHook_WorldKeyState() .. ' party ' .. TestHook_PartyVoiceState()
    if s ~= last then print('state ' .. s) last = s end
  end
end
)";

// The last "state ..." line's value after `field` (-1 without one).
int Field(const std::string& log, const std::string& field) {
  const size_t at = log.rfind("LPRINT: state ");
  if (at == std::string::npos) return -1;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  const size_t f = line.find(" " + field + " ");
  if (f == std::string::npos) return -1;
  return std::atoi(line.c_str() + f + field.size() + 2);
}

bool WaitField(ProgramRun& run, const std::string& field, int value, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 100) {
    if (Field(run.log(), field) == value) return true;
    ReadLog(run, 100);
  }
  return Field(run.log(), field) == value;
}

bool Press(XServer& x, unsigned long window, const std::string& key) {
  return x.KeyDown(window, key) && x.KeyUp(window, key);
}

TEST(WorldKeysProgram, TheKeyboardScrollsPausesAndSelects) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir work, home;
  const std::string demo = work.str() + "/demo", scene = work.str() + "/scene";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  std::filesystem::create_directories(scene);
  std::ofstream(scene + "/cucumber.lua") << kScript;
  ProgramRunOptions o;
  o.installFolder = demo;
  o.home = home.str();
  o.args = {"--set", "Program Options", "Cucumber", "1"};
  o.env = {{"CUCUMBER_TEST_ROOT", scene}, {"XDG_DOCUMENTS_DIR", demo + "/documents"}, {"DISPLAY", x.display()}};
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  const unsigned long window = x.FindWindow("Vortan - ", 60000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: keys: before the load", 60000)) << run.log();
  const size_t from = run.log().size();
  bool loaded = false;
  for (int attempt = 0; attempt < 3 && !loaded; ++attempt) {
    ASSERT_TRUE(x.MoveTo(window, 1000, 700));
    loaded = run.WaitForLogAfter(from, "LPRINT: state ", 10000);
  }
  ASSERT_TRUE(loaded) << run.log();
  ASSERT_NE(run.log().find("LPRINT: keys: loaded true"), std::string::npos) << run.log();

  // Up, then Right too: up-right; releasing both stops.
  ASSERT_TRUE(x.KeyDown(window, "Up"));
  ASSERT_TRUE(WaitField(run, "scroll", 1)) << run.log();
  ASSERT_TRUE(x.KeyDown(window, "Right"));
  EXPECT_TRUE(WaitField(run, "scroll", 2)) << run.log();
  ASSERT_TRUE(x.KeyUp(window, "Up"));
  EXPECT_TRUE(WaitField(run, "scroll", 3)) << run.log();
  ASSERT_TRUE(x.KeyUp(window, "Right"));
  EXPECT_TRUE(WaitField(run, "scroll", 0)) << run.log();

  // Space pauses and unpauses; the pause binding (z) only pauses.
  ASSERT_TRUE(Press(x, window, "space"));
  ASSERT_TRUE(WaitField(run, "paused", 1)) << run.log();
  ReadLog(run, 1600);  // a toggle too soon after the last is refused
  ASSERT_TRUE(Press(x, window, "space"));
  ASSERT_TRUE(WaitField(run, "paused", 0)) << run.log();
  ReadLog(run, 1600);
  ASSERT_TRUE(Press(x, window, "z"));
  ASSERT_TRUE(WaitField(run, "paused", 1)) << run.log();
  ReadLog(run, 1600);
  ASSERT_TRUE(Press(x, window, "z"));
  ReadLog(run, 500);
  EXPECT_EQ(Field(run.log(), "paused"), 1) << run.log();

  // The first portrait's key leaves the fighter the one selected.
  ASSERT_TRUE(Press(x, window, "1"));
  ReadLog(run, 500);
  EXPECT_NE(run.log().rfind("party 1 selected"), std::string::npos) << run.log();
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
