// Whole program on a private X server: the demo's saved game loaded onto the world screen draws its area under the menus with no scene hook, and the X pointer selects the member and walks it to a clicked goal.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The demo area's ground is green (dark under the saved game's light); the
// screens before it have none.
bool Ground(uint32_t c) {
  const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
  return g >= 16 && g >= r + 6 && g >= b + 12;
}

int CountGround(const ScreenPicture& p, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = std::max(0, top); y < std::min(p.height, bottom); ++y)
    for (int x = std::max(0, left); x < std::min(p.width, right); ++x) n += Ground(p.At(x, y));
  return n;
}

struct Member {
  int id = -1, x = 0, y = 0;
  long tick = -1;
};

// The first member and the tick of the last "party N selected; id(x,y) ... tick T" line.
Member LastMember(const std::string& log, int* selected = nullptr) {
  Member m;
  const size_t at = log.rfind("LPRINT: party ");
  if (at == std::string::npos) return m;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  if (selected != nullptr) std::sscanf(line.c_str(), "LPRINT: party %d selected", selected);
  const size_t first = line.find("; ");
  if (first != std::string::npos) std::sscanf(line.c_str() + first, "; %d(%d,%d)", &m.id, &m.x, &m.y);
  const size_t tick = line.rfind(" tick ");
  if (tick != std::string::npos) m.tick = std::strtol(line.c_str() + tick + 6, nullptr, 10);
  return m;
}

// The script loads the save when the pointer is parked at (1000, 700), so
// the test sees the screen before; then it reports the party whenever it
// changes, with the tick.
const char kScript[] = R"(
local n = 0
local loaded = false
local last = ''
function tick_cucumber()
  n = n + 1
  if n == 2 then print('world: before the load') end
  local _, _, mx, my = TestHook_MenuInputState()
  if not loaded and mx == 1000 and my == 700 then
    loaded = true
    print('world: loaded ' .. tostring(TestHook_LoadGame('000000001-Demo')))
    TestHook_ShowWorld()
    TestHook_StartWorldTimer()
  end
  if loaded then
    local s = TestHook_PartyVoiceState()
    if s ~= last then print('party ' .. s .. ' tick ' .. n) last = s end
  end
end
)";

TEST(WorldScreenWindowProgram, ALoadedGameDrawsItsAreaAndTheXPointerWalksTheMember) {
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
  ASSERT_TRUE(run.WaitForLog("LPRINT: world: before the load", 120000)) << "the start:\n" << run.log();
  // A moment for the screens before the load to be drawn.
  run.ReadFor(500);
  // No visible area yet: nothing of the area's ground on the screen.
  ScreenPicture before;
  ASSERT_TRUE(x.Capture(window, before));
  EXPECT_EQ(CountGround(before, 0, 0, before.width, before.height), 0);

  size_t from = run.log().size();
  // The pointer is parked again now and then: a move the program's window
  // missed while it was still coming up is not seen twice.
  long nextMove = 0;
  ASSERT_TRUE(run.WaitUntil(
      [&] {
        if (run.log().find("LPRINT: party ", from) != std::string::npos) return true;
        if (MonotonicMs() >= nextMove) {
          x.MoveTo(window, 1000, 700);
          nextMove = MonotonicMs() + 5000;
        }
        return false;
      },
      120000, "the save's load once the pointer is parked"))
      << "the pointer parked to load the save:\n" << run.log();
  EXPECT_NE(run.log().find("LPRINT: world: loaded true"), std::string::npos) << run.log();
  EXPECT_EQ(run.log().find("TestHook_ShowArea"), std::string::npos);
  const Member hero = LastMember(run.log());
  ASSERT_GE(hero.id, 0) << run.log();
  ASSERT_GT(hero.x, 8);
  ASSERT_GT(hero.y, 8);

  // The area's tiles under the menus: its ground round the member (the
  // window shows world (0, 0) at its top left).
  ScreenPicture area;
  ASSERT_TRUE(run.WaitUntil(
      [&] {
        return x.Capture(window, area) &&
               CountGround(area, hero.x - 100, hero.y - 100, hero.x + 100, hero.y + 100) > 2000;
      },
      60000, "the area's ground round the member"))
      << "the loaded area drawn:\n" << run.log().substr(from);

  // A click on the member (the save has it selected already: it stays the
  // one selected); the first events may come while the window is being
  // mapped, so the click is given until the area has taken one.
  ASSERT_TRUE(x.Click(window, hero.x, hero.y - 2));
  run.ReadFor(1000);
  int selected = 0;
  LastMember(run.log(), &selected);
  ASSERT_EQ(selected, 1) << run.log();

  // A click on the ground away from it: it walks there within a bounded
  // number of ticks.
  const int goalX = hero.x > 400 ? hero.x - 200 : hero.x + 200, goalY = hero.y;
  const long clickTick = LastMember(run.log()).tick;
  ASSERT_TRUE(x.Click(window, goalX, goalY));
  Member now;
  ASSERT_TRUE(run.WaitUntil(
      [&] {
        now = LastMember(run.log());
        return std::abs(now.x - goalX) <= 16 && std::abs(now.y - goalY) <= 12;
      },
      60000, "the member's walk to the clicked ground"))
      << "the click on the ground:\n" << run.log();
  EXPECT_LT(now.tick - clickTick, 600) << run.log();
  run.Signal(SIGKILL);
  run.Wait(60000);
}

}  // namespace
}  // namespace vortan::testing
