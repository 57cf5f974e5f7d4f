// Whole program on the X server: the demo save's party dies, the death movie plays, the death panel shows over the world and its load button leads to the load screen, from which the demo save loads again.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "ScriptedRun.h"
#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The demo's menus on the 1024 x 768 window: START's load button, LOAD's
// second row (the demo save), and WORLD_DEATH (vgen/menus.py): its text
// in 312 300 400 100 and its load button at 462 410 100 x 40.
struct Point {
  int x, y;
};
constexpr Point kStartLoad{417, 358}, kLoadRow2{512, 326}, kDeathLoad{512, 430};

bool Red(uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) < 60 && (c & 0xFF) < 60; }

// Logs each change of the watched menus; once the loaded world has run a
// second, the party's only member dies (a death effect).
constexpr char kScript[] = R"(
local last = ''
local worldTicks = 0
local killed = false
function tick_cucumber()
  local names = {}
  for _, m in ipairs({'START', 'LOAD', 'WORLD_ACTIONBAR', 'WORLD_DEATH'}) do
    if Meridian_IsMenuOnStack(m) then names[#names + 1] = m end
  end
  local now = table.concat(names, ',')
  if now ~= last then
    last = now
    print('menus: ' .. now)
    if now == 'WORLD_ACTIONBAR' then TestHook_LogGame() end
  end
  if now == 'WORLD_ACTIONBAR' and not killed then
    worldTicks = worldTicks + 1
    if worldTicks == 30 then print('death: alive') end
    if worldTicks == 40 then
      killed = true
      print('death: kill')
      print('death: killed ' .. tostring(TestHook_KillPortrait(0)))
    end
  end
end
)";

class DeathPanelProgram : public ::testing::Test {
 protected:
  // Clicks until `text` follows the click (the first clicks may come before
  // the menu takes input). A click the menu took answers within a few of
  // the program's ticks, one that loads a game within `firstMs`; a click
  // repeated on the screen the first one opened would act there.
  bool ClickUntil(Point p, const std::string& text, int firstMs = 10000) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const size_t from = run.log().size();
      if (!x.Click(window, p.x, p.y)) return false;
      if (run.WaitForLogAfter(from, text, attempt < 3 ? firstMs : 60000)) return true;
    }
    return false;
  }
  XServer x;
  TempDir work, home;
  ProgramRun run;
  unsigned long window = 0;
};

TEST_F(DeathPanelProgram, ThePartyDiesAndTheDeathPanelLoadsTheDemoSaveAgain) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  const std::string demo = work.str() + "/demo", scripts = work.str() + "/observer";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  // The death movie: a second of red.
  const std::string tool = std::string(VORTAN_TEST_BINARY_DIR) + "/tests/fixtures/tools/webm_writer/webm_writer";
  ASSERT_EQ(std::system(("'" + tool + "' '" + demo + "/override/DEATHAND.wbm' --size 64x48 --fps 30 --color ff0000ff:30")
                            .c_str()),
            0);
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kScript;
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts, kDocumentsInDemo);
  o.env.push_back({"DISPLAY", x.display()});
  ASSERT_TRUE(run.Start(o));
  window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: menus: START", 120000)) << run.log();
  ASSERT_TRUE(ClickUntil(kStartLoad, "LPRINT: menus: LOAD")) << run.log();
  ASSERT_TRUE(ClickUntil(kLoadRow2, "LPRINT: menus: WORLD_ACTIONBAR", 60000)) << run.log();

  ASSERT_TRUE(run.WaitForLog("LPRINT: death: alive", 60000)) << run.log();
  ScreenPicture alive;
  ASSERT_TRUE(x.Capture(window, alive));
  const size_t killedAt = run.log().size();
  ASSERT_TRUE(run.WaitForLog("LPRINT: death: kill", 60000)) << run.log();
  // The death movie fills the window with red, and the panel comes after it.
  ScreenPicture movie;
  // The movie lasts a second: the first picture of its red is kept.
  bool red = false;
  EXPECT_TRUE(run.WaitUntil(
      [&] {
        if (red) return true;
        ScreenPicture now;
        if (!x.Capture(window, now) || now.width < 1024) return false;
        movie = std::move(now);
        return red = Red(movie.At(512, 384));
      },
      60000, "the death movie's red"))
      << std::hex << (movie.width >= 1024 ? movie.At(512, 384) : 0u) << "\n" << run.log();
  ASSERT_TRUE(run.WaitForLogAfter(killedAt, "WORLD_DEATH", 120000)) << run.log();
  ScreenPicture panel;
  ASSERT_TRUE(run.WaitUntil(
      [&] { return x.Capture(window, panel) && Changed(alive, panel, 312, 300, 712, 400) > 20000; }, 60000,
      "the death panel on the screen"))
      << Changed(alive, panel, 312, 300, 712, 400) << "\n" << run.log();
  // Its load button stands below the text.
  EXPECT_GT(Changed(alive, panel, 462, 410, 562, 450), 2000);

  // Load leads to the load screen, and the demo save loads from it.
  ASSERT_TRUE(ClickUntil(kDeathLoad, "LPRINT: menus: LOAD")) << run.log();
  const size_t loadAt = run.log().size();
  ASSERT_TRUE(ClickUntil(kLoadRow2, "LPRINT: menus: WORLD_ACTIONBAR", 60000)) << run.log();
  ASSERT_TRUE(run.WaitForLogAfter(loadAt, "Game state: ", 60000)) << run.log();
  EXPECT_NE(run.log().find("party 1: aria@AR0100", loadAt), std::string::npos) << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

}  // namespace
}  // namespace vortan::testing
