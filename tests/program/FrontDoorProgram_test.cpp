// Whole program through the front door on the X server: ./run.sh opens on the start menu, the frontdoor scene, and a player's way from START through a load, a save under a typed name and a second load to quit.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The demo's menus on the 1024 x 768 window (vgen/menus.py and
// vgen/frontdoor_menus.py), each centred: START 400 x 520 at (312, 124),
// LOAD 400 x 390 at (312, 189), SAVE 400 x 430 at (312, 169), ESC_MENU
// 400 x 280 at (312, 244); the world's options button at the bottom right.
constexpr int kStartX = 312, kStartY = 124;
constexpr uint32_t kPanel = 0x182860;  // fill 'panel'
struct Point {
  int x, y;
};
constexpr Point kStartQuit{512, 304}, kStartLoad{417, 358};
constexpr Point kLoadRow1{512, 286}, kLoadRow2{512, 326};
constexpr Point kWorldOptions{968, 738};
constexpr Point kEscSave{512, 304}, kEscLoad{512, 364}, kEscQuit{512, 424};
constexpr Point kSaveEdit{452, 516}, kSaveNew{617, 516};
// WORLD_DIALOG, 600 x 330 at the bottom centre (212, 438): the creature's
// text in 20 10 560 80, the replies from (20, 90) every 34 pixels.
constexpr int kDialogX = 212, kDialogY = 438;
constexpr Point kDialogReply1{512, 543};

// An automation script that only watches: each change of the front door's
// menus on the stack is logged, and the game's state on the way.
constexpr char kObserver[] = R"(
local last = ''
function watch_menus()
  local names = {}
  for _, m in ipairs({'START', 'LOAD', 'SAVE', 'ESC_MENU', 'WORLD_ACTIONBAR', 'WORLD_DIALOG', 'POPUP_INFO'}) do
    if Meridian_IsMenuOnStack(m) then names[#names + 1] = m end
  end
  local now = table.concat(names, ',')
  if now ~= last then
    last = now
    print('menus: ' .. now)
    if now == 'SAVE' or now == 'WORLD_ACTIONBAR' then TestHook_LogGame() end
  end
  return now
end
function tick_cucumber() watch_menus() end
)";

// The journey's script: the observer, and once the first loaded world has
// run a second, where the demo's smith Orla stands on the screen (the
// test clicks her there: the party's leader Aria goes to talk with her).
constexpr char kTalk[] = R"(
local worldTicks = 0
function tick_cucumber()
  if watch_menus() == 'WORLD_ACTIONBAR' and worldTicks >= 0 then
    worldTicks = worldTicks + 1
    if worldTicks == 30 then
      worldTicks = -1
      local x, y = TestHook_ScreenPointOf('named')
      print('journey: Orla at ' .. tostring(x) .. ',' .. tostring(y))
    end
  end
end
)";

// The game state line after `from`: its time in ticks and the rest (gold
// and party); time -1 when there is none.
struct State {
  long time = -1;
  std::string rest;
};
State StateAfter(const std::string& log, size_t from) {
  State s;
  const size_t at = log.find("Game state: time ", from);
  if (at == std::string::npos) return s;
  const size_t number = at + std::strlen("Game state: time ");
  s.time = std::strtol(log.c_str() + number, nullptr, 10);
  const size_t gold = log.find(" gold", number), end = log.find(" variables", number);
  if (gold != std::string::npos && end != std::string::npos) s.rest = log.substr(gold, end - gold);
  return s;
}

TEST(FrontDoorProgram, RunShOpensOnTheStartMenuAndItsQuitEndsTheProgram) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir work, home;
  ProgramRunOptions o = RunShOptions(work, home);
  o.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  // run.sh makes its demo folder before the program starts.
  const unsigned long window = x.FindWindow("Vortan - ", 180000);
  ASSERT_NE(window, 0u) << run.log();
  ScreenPicture shown;
  EXPECT_TRUE(run.WaitUntil(
      [&] { return x.Capture(window, shown) && shown.width == 1024 && shown.At(kStartX + 50, kStartY + 200) == kPanel; },
      60000, "the start menu's panel"))
      << std::hex << (shown.width == 1024 ? shown.At(kStartX + 50, kStartY + 200) : 0u) << "\n" << run.log();
  EXPECT_EQ(run.log().find("CUCUMBER"), std::string::npos) << "no automation without a scene\n" << run.log();
  bool ended = false;
  for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
    ASSERT_TRUE(x.Click(window, kStartQuit.x, kStartQuit.y));
    ended = WaitForEnd(run, attempt < 2 ? 15000 : 60000);
  }
  ASSERT_TRUE(ended) << "Quit on the start menu did not end the program\n" << run.log();
  ASSERT_TRUE(run.Wait(60000)) << run.log();
  EXPECT_TRUE(run.exited());
  EXPECT_EQ(run.exitCode(), 0) << run.log();
}

TEST(FrontDoorProgram, TheFrontdoorSceneLoadsTheDemoSaveFromTheStartMenu) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  ProgramRun run;
  ASSERT_TRUE(run.Start(RunShOptions(work, home, "frontdoor")));
  // run.sh makes its demo folder before the program starts.
  ASSERT_TRUE(run.WaitForLog("LPRINT: frontdoor scene: in the world", 180000)) << run.log();
  const std::string& log = run.log();
  EXPECT_NE(log.find("LPRINT: frontdoor scene: START shown"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: frontdoor scene: LOAD lists 000000002-World 000000001-Demo"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: frontdoor scene: load 000000001-Demo true"), std::string::npos) << log;
  EXPECT_TRUE(run.WaitForLog("Game state: time ", 60000)) << log;
  EXPECT_NE(run.log().find("party 1: aria@AR0100"), std::string::npos) << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

class FrontDoorJourney : public ::testing::Test {
 protected:
  // Clicks until the log shows `text` after the click (the first clicks may
  // come before the menu takes input). A click the menu took answers within
  // a few of the program's ticks, one that loads or saves a game within
  // `firstMs`; a click repeated on the screen the first one opened would
  // act there.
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

// Pixels of the rectangle that are not the panel's fill.
int NotPanel(const ScreenPicture& p, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += p.At(x, y) != kPanel;
  return n;
}

// A player's way: START, Load, the demo's save, the world; a click on Orla
// sends the party's leader to talk with her, her line shows in the dialog
// panel and the reply "Farewell." ends it; the options button, Save under "Test" (the demo's SAVENAME has 6 rows and its saves
// end at 2: the seventh number); the options button, Load of that save, the
// party and time as saved; quit to START and quit the program.
TEST_F(FrontDoorJourney, LoadSaveUnderATypedNameLoadItAgainAndQuit) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  const std::string demo = work.str() + "/demo", scripts = work.str() + "/observer";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kObserver << kTalk;
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts, kDocumentsInDemo);
  o.env.push_back({"DISPLAY", x.display()});
  ASSERT_TRUE(run.Start(o));
  window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: menus: START", 120000)) << run.log();

  ASSERT_TRUE(ClickUntil(kStartLoad, "LPRINT: menus: LOAD")) << run.log();
  ASSERT_TRUE(ClickUntil(kLoadRow2, "LPRINT: menus: WORLD_ACTIONBAR", 60000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("Game state: ", 60000)) << run.log();

  // The dialog: the panel on the screen with the text's pixels in its text
  // area (the empty reply rows below the two replies show only the fill).
  ASSERT_TRUE(run.WaitForLog("LPRINT: journey: Orla at ", 60000)) << run.log();
  Point orla{-1, -1};
  std::sscanf(run.log().c_str() + run.log().find("LPRINT: journey: Orla at "), "LPRINT: journey: Orla at %d,%d", &orla.x,
              &orla.y);
  ASSERT_GE(orla.x, 0) << run.log();
  // Just above her foot point, inside her shape.
  ASSERT_TRUE(ClickUntil({orla.x, orla.y - 4}, "LPRINT: menus: WORLD_DIALOG")) << run.log();
  ScreenPicture talk;
  ASSERT_TRUE(run.WaitUntil(
      [&] {
        return x.Capture(window, talk) && talk.width == 1024 && talk.At(kDialogX + 5, kDialogY + 5) == kPanel &&
               NotPanel(talk, kDialogX + 20, kDialogY + 10, kDialogX + 580, kDialogY + 90) > 40;
      },
      60000, "the dialog panel with Orla's line"))
      << run.log();
  EXPECT_GT(NotPanel(talk, kDialogX + 20, kDialogY + 90, kDialogX + 580, kDialogY + 158), 40) << "two replies";
  EXPECT_EQ(NotPanel(talk, kDialogX + 20, kDialogY + 192, kDialogX + 580, kDialogY + 284), 0) << "no third reply";
  EXPECT_TRUE(run.WaitForLog("Dialog line: Orla the Smith: Well met, traveller.", 60000)) << run.log();
  ASSERT_TRUE(ClickUntil(kDialogReply1, "LPRINT: menus: WORLD_ACTIONBAR")) << run.log();
  EXPECT_TRUE(run.WaitForLog("Dialog VNTALK ends", 60000)) << run.log();

  ASSERT_TRUE(ClickUntil(kWorldOptions, "LPRINT: menus: ESC_MENU")) << run.log();
  size_t saveShown = run.log().size();
  ASSERT_TRUE(ClickUntil(kEscSave, "LPRINT: menus: SAVE")) << run.log();
  ASSERT_TRUE(run.WaitForLogAfter(saveShown, "Game state: ", 60000)) << run.log();
  const State saved = StateAfter(run.log(), saveShown);
  ASSERT_TRUE(x.Click(window, kSaveEdit.x, kSaveEdit.y));
  ASSERT_TRUE(x.Type(window, "Test"));
  ASSERT_TRUE(ClickUntil(kSaveNew, "LPRINT: menus: WORLD_ACTIONBAR", 60000)) << run.log();
  const std::string folder = demo + "/documents/Vortan/save/000000007-Test";
  EXPECT_TRUE(fs::exists(folder + "/VORTAN.gam")) << run.log();

  ASSERT_TRUE(ClickUntil(kWorldOptions, "LPRINT: menus: ESC_MENU")) << run.log();
  ASSERT_TRUE(ClickUntil(kEscLoad, "LPRINT: menus: LOAD")) << run.log();
  const size_t loading = run.log().size();
  ASSERT_TRUE(ClickUntil(kLoadRow1, "LPRINT: menus: WORLD_ACTIONBAR", 60000)) << run.log();
  ASSERT_TRUE(run.WaitForLogAfter(loading, "Game state: ", 60000)) << run.log();
  // The game file keeps the time in seconds of 15 ticks.
  const State loaded = StateAfter(run.log(), loading);
  EXPECT_EQ(loaded.rest, saved.rest) << run.log();
  EXPECT_LE(std::labs(loaded.time - saved.time), 15) << run.log();

  ASSERT_TRUE(ClickUntil(kWorldOptions, "LPRINT: menus: ESC_MENU")) << run.log();
  ASSERT_TRUE(ClickUntil(kEscQuit, "LPRINT: menus: START", 60000)) << run.log();
  bool ended = false;
  for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
    ASSERT_TRUE(x.Click(window, kStartQuit.x, kStartQuit.y));
    ended = WaitForEnd(run, attempt < 2 ? 15000 : 60000);
  }
  ASSERT_TRUE(ended) << "Quit on the start menu did not end the program\n" << run.log();
  ASSERT_TRUE(run.Wait(60000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
}

bool Dark(uint32_t c) { return (c >> 16 & 0xFF) < 16 && (c >> 8 & 0xFF) < 16 && (c & 0xFF) < 16; }
bool Red(uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) < 60 && (c & 0xFF) < 60; }

// The start screen's first tick plays "LOGO": a 4:1 movie on the 4:3 window
// is fitted to the width and centred, so the X server shows it 1024 x 256
// from row 256 with black bands above and below (the outermost columns may
// blend the colour conversion at the edge). A click ends it and START
// shows.
TEST_F(FrontDoorJourney, TheLogoMovieIsLetterboxedOnTheScreen) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir dump;
  x.dumpFolder = dump.str();
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  const std::string demo = work.str() + "/demo", scripts = work.str() + "/observer";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string tool = std::string(VORTAN_TEST_BINARY_DIR) + "/tests/fixtures/tools/webm_writer/webm_writer";
  const std::string movie = demo + "/override/LOGO.wbm";
  ASSERT_EQ(std::system(("'" + tool + "' '" + movie + "' --size 64x16 --fps 30 --color ff0000ff:900").c_str()), 0);
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kObserver;
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts, kDocumentsInDemo);
  o.env.push_back({"DISPLAY", x.display()});
  ASSERT_TRUE(run.Start(o));
  window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  // What reached the screen: the server's frame-buffer dump, the window at
  // its place on it.
  ScreenPicture screen;
  int left = 0, top = 0;
  auto at = [&](int px, int py) { return screen.At(left + px, top + py); };
  struct Probe {
    int x, y;
    bool red;
  };
  const Probe probes[] = {{512, 4, false},   {512, 250, false}, {512, 262, true},  {16, 384, true},
                          {1007, 384, true}, {512, 506, true},  {512, 518, false}, {512, 764, false}};
  auto letterboxed = [&] {
    for (const Probe& p : probes)
      if (!(p.red ? Red(at(p.x, p.y)) : Dark(at(p.x, p.y)))) return false;
    return true;
  };
  // The dump is read while the server draws: the first frames of the
  // movie can stand half put on the screen, so the whole picture is waited
  // for, and a letterbox that never shows fails on its probes below.
  run.WaitUntil(
      [&] {
        const WindowState place = x.State(window);
        left = place.x;
        top = place.y;
        return place.viewable && x.ReadDump(screen) && Red(at(512, 384)) && letterboxed();
      },
      60000, "the letterboxed logo movie in the server's dump");
  ASSERT_TRUE(screen.width >= left + 1024 && screen.height >= top + 768 && Red(at(512, 384))) << run.log();
  for (const Probe& p : probes) {
    const uint32_t c = at(p.x, p.y);
    EXPECT_TRUE(p.red ? Red(c) : Dark(c)) << p.x << "," << p.y << " " << std::hex << c;
  }
  EXPECT_EQ(run.log().find("LPRINT: menus: START"), std::string::npos) << "the movie plays first";
  for (int attempt = 0; attempt < 4 && !run.WaitForLog("LPRINT: menus: START", attempt == 0 ? 3000 : 10000);
       ++attempt)
    ASSERT_TRUE(x.Click(window, 512, 384));
  ASSERT_TRUE(run.WaitForLog("LPRINT: menus: START", 60000)) << "clicks on the logo movie did not end it\n"
                                                              << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

}  // namespace
}  // namespace vortan::testing
