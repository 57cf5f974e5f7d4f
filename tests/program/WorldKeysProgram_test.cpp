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

bool WaitField(ProgramRun& run, const std::string& field, int value) {
  return run.WaitUntil([&] { return Field(run.log(), field) == value; }, 60000,
                       "\"" + field + " " + std::to_string(value) + "\" in a state line");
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
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: keys: before the load", 120000)) << "the start:\n" << run.log();
  const size_t from = run.log().size();
  // The pointer is parked again now and then: a move the program's window
  // missed while it was still coming up is not seen twice.
  long nextMove = 0;
  ASSERT_TRUE(run.WaitUntil(
      [&] {
        if (run.log().find("LPRINT: state ", from) != std::string::npos) return true;
        if (MonotonicMs() >= nextMove) {
          x.MoveTo(window, 1000, 700);
          nextMove = MonotonicMs() + 5000;
        }
        return false;
      },
      120000, "the save's load once the pointer is parked"))
      << "the pointer parked to load the save:\n" << run.log();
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
  // A toggle too soon after the last is refused: each next one waits past
  // the program's 1.5 s of its own clock (a window that is at least as long
  // in the wall clock).
  run.ReadFor(1600);
  ASSERT_TRUE(Press(x, window, "space"));
  ASSERT_TRUE(WaitField(run, "paused", 0)) << run.log();
  run.ReadFor(1600);
  ASSERT_TRUE(Press(x, window, "z"));
  ASSERT_TRUE(WaitField(run, "paused", 1)) << run.log();
  run.ReadFor(1600);
  // The second z leaves the game paused: nothing unpauses it within 2 s
  // of the programs' progress.
  ASSERT_TRUE(Press(x, window, "z"));
  run.ReadFor(2000);
  EXPECT_EQ(Field(run.log(), "paused"), 1) << "a second pause key pressed:\n" << run.log();

  // The first portrait's key leaves the fighter the one selected.
  ASSERT_TRUE(Press(x, window, "1"));
  EXPECT_TRUE(run.WaitUntil(
      [&] {
        const size_t at = run.log().rfind("LPRINT: state ");
        return at != std::string::npos && run.log().find("party 1 selected", at) != std::string::npos;
      },
      60000, "\"party 1 selected\" in the last state line"))
      << "the first portrait's key pressed:\n" << run.log();
  run.Signal(SIGKILL);
  run.Wait(60000);
}

}  // namespace
}  // namespace vortan::testing
