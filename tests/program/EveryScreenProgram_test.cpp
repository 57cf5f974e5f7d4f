// Whole program on the X server: a player of the demo reaches the front-end, record and stored-spell choice screens through the demo's own menus and keys, and each screen's picture shows its items.
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScriptedRun.h"
#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

constexpr uint32_t kPanel = 0x182860;  // fill 'panel'
struct Point {
  int x, y;
};
struct Rect {
  int left, top, right, bottom;
};
// A menu item's rectangle on the 1024 x 768 window: the menu's corner plus
// the item's area.
constexpr Rect Item(Point menu, int x, int y, int w, int h) { return {menu.x + x, menu.y + y, menu.x + x + w, menu.y + y + h}; }
constexpr Point Centre(Rect r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

constexpr Point kCorner{0, 0};

// The demo's menus (vgen/menus.py, frontdoor_menus.py, story_menus.py,
// chargenstepmenus.py, connectiondialogs.py, characterscene.py,
// recorddemo.py), each centred unless said: START 400 x 520.
constexpr Point kStart{312, 124};
constexpr Rect kStartNew = Item(kStart, 100, 100, 200, 40), kStartQuit = Item(kStart, 100, 160, 200, 40),
               kStartLoad = Item(kStart, 40, 214, 150, 40), kStartOptions = Item(kStart, 210, 214, 150, 40),
               kStartMultiplayer = Item(kStart, 100, 280, 200, 40), kStartParty = Item(kStart, 100, 340, 200, 40),
               kStartImport = Item(kStart, 100, 456, 200, 28);
// Under the party button, where only the panel shows.
constexpr Rect kStartEmpty = Item(kStart, 40, 388, 320, 60);
// OPTIONS_GAMEPLAY 400 x 160.
constexpr Point kOptions{312, 304};
constexpr Rect kOptionsMovies = Item(kOptions, 100, 58, 200, 36), kOptionsBack = Item(kOptions, 100, 100, 200, 40);
// MOVIES 600 x 330: six rows, then play, credits and done.
constexpr Point kMovies{212, 219};
constexpr Rect kMoviesRow1 = Item(kMovies, 20, 20, 560, 30), kMoviesRow2 = Item(kMovies, 20, 54, 560, 30),
               kMoviesPlay = Item(kMovies, 20, 280, 170, 40), kMoviesCredits = Item(kMovies, 215, 280, 170, 40),
               kMoviesDone = Item(kMovies, 410, 280, 170, 40);
// IMPORTPARTY 400 x 560: a name and a create or delete button per place.
constexpr Point kParty{312, 104};
constexpr Rect kPartyName1 = Item(kParty, 40, 60, 230, 34), kPartyButton1 = Item(kParty, 280, 60, 70, 34),
               kPartyBack = Item(kParty, 210, 500, 150, 40);
// The connection dialogs, 400 x 200: the title line, the buttons on one row.
constexpr Point kDialog{312, 284};
constexpr Rect kDialogTitle = Item(kDialog, 10, 10, 380, 50), kDialogEdit = Item(kDialog, 40, 70, 320, 34);
constexpr Rect kProviderBack = Item(kDialog, 20, 140, 170, 40), kProviderTcpIp = Item(kDialog, 200, 140, 170, 40);
constexpr Rect kAddressBack = Item(kDialog, 260, 140, 110, 40);
// LOAD 400 x 390: the first row is the save "000000002-World" (Aria may be
// exported), the second "000000001-Demo" (Orla stands in view).
constexpr Point kLoad{312, 189};
constexpr Rect kLoadRow1 = Item(kLoad, 40, 80, 320, 40), kLoadRow2 = Item(kLoad, 40, 120, 320, 40);
// The world's options button at the bottom right, and the escape menu
// (400 x 280) that it opens.
constexpr Rect kWorldOptions = Item(kCorner, 920, 716, 96, 44);
constexpr Point kEsc{312, 244};
constexpr Rect kEscLoad = Item(kEsc, 100, 100, 200, 40);
// The record screen's menus stand at the top left.
constexpr Rect kRecordCustomize = Item(kCorner, 240, 250, 200, 40), kRecordExport = Item(kCorner, 20, 300, 200, 40),
               kRecordBack = Item(kCorner, 240, 300, 200, 40);
constexpr Rect kCustomizeRows = Item(kCorner, 40, 110, 320, 240), kCustomizeCancel = Item(kCorner, 220, 600, 160, 40);
constexpr Rect kExportEdit = Item(kCorner, 40, 60, 320, 30), kExportDone = Item(kCorner, 40, 110, 160, 40);
// WORLD_ACTIONBAR: button i is 52 x 52 at (4 + 56 i, 712). The last one
// lists the selected member's innate spells from the first button on.
constexpr Rect ActionButton(int i) { return Item(kCorner, 4 + 56 * i, 712, 48, 48); }
// The icon of the innate spell that opens the stored-spell choice
// (vgen/spellbookdemo.py's CHOOSER_ICON): palette index 130 of
// vgen/actionbarcells.py's palette, where index i is (i ^ 0x55, 255 - i, i).
constexpr uint32_t kChooserIcon = (130u ^ 0x55u) << 16 | (255u - 130u) << 8 | 130u;
// CONTINGENCY at the top left: the title, the spells to place, those
// placed, the condition, the target, done and cancel.
constexpr Rect kChoiceTitle = Item(kCorner, 20, 20, 600, 40), kChoiceSpell1 = Item(kCorner, 60, 120, 400, 44),
               kChoiceSpell2 = Item(kCorner, 60, 180, 400, 44), kChoicePlaced1 = Item(kCorner, 520, 120, 440, 44),
               kChoicePlaced2 = Item(kCorner, 520, 180, 440, 44), kChoicePlaced3 = Item(kCorner, 520, 240, 440, 44),
               kChoiceCondition = Item(kCorner, 60, 380, 440, 44), kChoiceTarget = Item(kCorner, 520, 380, 440, 44),
               kChoiceDone = Item(kCorner, 200, 480, 200, 36), kChoiceCancel = Item(kCorner, 600, 480, 200, 36);
// WORLD_DIALOG 600 x 330 at the bottom centre: the replies every 34 pixels.
constexpr Point kTalk{212, 438};
constexpr Rect kTalkText = Item(kTalk, 20, 10, 560, 80), kTalkReply2 = Item(kTalk, 20, 124, 560, 30);

// The demo's movies (vgen/demomovies.py) and splash picture (vgen/demosplash.py).
constexpr uint32_t kLogoColour = 0x203C78, kCreditsColour = 0x601818;
constexpr uint32_t kSplashFill = 0x284818, kSplashFrame = 0xE6C85A;
// The subtitles stand centred at the bottom of the screen, above its margin.
constexpr Rect kSubtitleBand{160, 640, 864, 736};

// The pixels of a rectangle unlike the colour: the ink of its labels.
int Ink(const ScreenPicture& p, Rect r, uint32_t background = kPanel) {
  int n = 0;
  for (int y = r.top; y < r.bottom && y < p.height; ++y)
    for (int x = r.left; x < r.right && x < p.width; ++x) n += !Near(p.At(x, y), background, 6);
  return n;
}
// The white labels' pixels (style 'button') in a rectangle, where a menu
// stands over the game's area rather than a panel.
int White(const ScreenPicture& p, Rect r) {
  int n = 0;
  for (int y = r.top; y < r.bottom && y < p.height; ++y)
    for (int x = r.left; x < r.right && x < p.width; ++x) n += Near(p.At(x, y), 0xFFFFFF, 24);
  return n;
}
// The subtitle font's light pixels (tinted 0xCCCCCC) in a rectangle.
int Light(const ScreenPicture& p, Rect r) {
  int n = 0;
  for (int y = r.top; y < r.bottom && y < p.height; ++y)
    for (int x = r.left; x < r.right && x < p.width; ++x) {
      const uint32_t c = p.At(x, y);
      n += (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) > 150 && (c & 0xFF) > 150;
    }
  return n;
}

// Whether the folder holds the file, its name compared in lower case.
bool Exported(const std::string& folder, const std::string& lowerName) {
  std::error_code error;
  for (const auto& e : fs::directory_iterator(folder, error)) {
    std::string name = e.path().filename().string();
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == lowerName) return true;
  }
  return false;
}

// Watches only: each change of the menus on the stack is logged, and each
// time the world has run a second after its menus came, where the demo's
// smith Orla stands on the screen (the test clicks her there).
constexpr char kObserver[] = R"(
local watched = { 'START', 'OPTIONS_GAMEPLAY', 'MOVIES', 'IMPORTPARTY', 'CONNECTION',
  'CONNECTION_WAITING_FOR_PROVIDER', 'CONNECTION_IP', 'LOAD', 'WORLD_ACTIONBAR', 'CHARACTER',
  'CHARACTER_CUSTOMIZE', 'CHARACTER_EXPORT', 'ESC_MENU', 'WORLD_DIALOG', 'MAGE', 'CONTINGENCY' }
local last, worldTicks = nil, 0
function tick_cucumber()
  local names = {}
  for _, m in ipairs(watched) do
    if Meridian_IsMenuOnStack(m) then names[#names + 1] = m end
  end
  local now = table.concat(names, ',')
  if now ~= last then
    last = now
    print('menus: [' .. now .. ']')
  end
  if now ~= 'WORLD_ACTIONBAR' then worldTicks = 0 end
  if now == 'WORLD_ACTIONBAR' and worldTicks >= 0 then
    worldTicks = worldTicks + 1
    if worldTicks == 30 then
      worldTicks = -1
      local x, y = TestHook_ScreenPointOf('named')
      print('screens: Orla at ' .. tostring(x) .. ',' .. tostring(y))
    end
  end
end
)";

class EveryScreenProgram : public ::testing::Test {
 protected:
  void TearDown() override {
    if (run.pid() > 0 && !run.exited()) {
      run.Signal(SIGKILL);
      run.Wait();
    }
  }
  // Clicks the rectangle's centre until the observer logs the menus.
  bool ClickUntil(Rect r, const std::string& menus) {
    const Point p = Centre(r);
    return ClickUntilLogged(x, window, run, p.x, p.y, "LPRINT: menus: [" + menus + "]\n");
  }
  bool KeyUntil(const std::string& key, const std::string& menus) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const size_t from = run.log().size();
      if (!x.KeyDown(window, key) || !x.KeyUp(window, key)) return false;
      if (run.WaitForLogAfter(from, "LPRINT: menus: [" + menus + "]\n", attempt < 3 ? 15000 : 60000)) return true;
    }
    return false;
  }
  // Captures until the picture holds what `ready` asks.
  bool Shows(const std::function<bool(const ScreenPicture&)>& ready, const std::string& what) {
    return run.WaitUntil([&] { return x.Capture(window, shown) && shown.width == 1024 && ready(shown); }, 60000,
                         what);
  }

  XServer x;
  TempDir work, home;
  ProgramRun run;
  unsigned long window = 0;
  ScreenPicture shown;
};

TEST_F(EveryScreenProgram, ThePlayerReachesEachScreenThroughTheDemosMenusAndSeesItsItems) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  const std::string demo = work.str() + "/demo", scripts = work.str() + "/observer";
  const std::string tool = std::string(VORTAN_TEST_BINARY_DIR) + "/tests/fixtures/tools/webm_writer/webm_writer";
  ASSERT_EQ(RunFixtureGen({"demo", demo, "--movie-tool", tool}), 0);
  ASSERT_TRUE(fs::exists(demo + "/override/LOGO.wbm") && fs::exists(demo + "/override/CREDITS.wbm"));
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kObserver;
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts, kDocumentsInDemo);
  o.env.push_back({"DISPLAY", x.display()});
  ASSERT_TRUE(run.Start(o));
  window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();

  // The opening logo plays first; the start menu follows it.
  ASSERT_TRUE(run.WaitForLog("LPRINT: menus: [START]\n", 120000)) << run.log();
  ASSERT_TRUE(Shows([](const ScreenPicture& p) { return Ink(p, kStartNew) > 0 && p.At(kStart.x + 50, kStart.y + 200) == kPanel; },
                    "the start menu"))
      << run.log();
  for (Rect r : {kStartNew, kStartQuit, kStartLoad, kStartOptions, kStartMultiplayer, kStartParty, kStartImport})
    EXPECT_GT(Ink(shown, r), 40) << "a label at " << r.left << "," << r.top;
  // Nothing of the menu tests' probes: the panel alone under the buttons.
  EXPECT_EQ(Ink(shown, kStartEmpty), 0);

  // Options, its movies list: the watched logo is listed.
  ASSERT_TRUE(ClickUntil(kStartOptions, "OPTIONS_GAMEPLAY")) << run.log();
  ASSERT_TRUE(Shows([](const ScreenPicture& p) { return Ink(p, kOptionsMovies) > 40; }, "the options page")) << run.log();
  EXPECT_GT(Ink(shown, kOptionsBack), 40);
  ASSERT_TRUE(ClickUntil(kOptionsMovies, "MOVIES")) << run.log();
  ASSERT_TRUE(Shows([](const ScreenPicture& p) { return Ink(p, kMoviesRow1) > 40; }, "the movies list")) << run.log();
  EXPECT_EQ(Ink(shown, kMoviesRow2), 0) << "one movie watched";
  for (Rect r : {kMoviesCredits, kMoviesDone}) EXPECT_GT(Ink(shown, r), 40);
  EXPECT_EQ(Ink(shown, kMoviesPlay), 0) << "play waits for a choice";

  // The listed logo, once chosen, plays again with its subtitle, and the
  // list comes back.
  ASSERT_TRUE(x.Click(window, Centre(kMoviesRow1).x, Centre(kMoviesRow1).y));
  ASSERT_TRUE(Shows([](const ScreenPicture& p) { return Ink(p, kMoviesPlay) > 40; }, "the play button")) << run.log();
  ASSERT_TRUE(ClickUntil(kMoviesPlay, "")) << run.log();
  EXPECT_TRUE(Shows([](const ScreenPicture& p) { return Near(p.At(512, 300), kLogoColour, 16) && Light(p, kSubtitleBand) > 30; },
                    "the logo movie with its subtitle"))
      << std::hex << shown.At(512, 300) << "\n" << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: menus: [MOVIES]\n", 60000)) << run.log();
  // The credits, with theirs.
  ASSERT_TRUE(ClickUntil(kMoviesCredits, "")) << run.log();
  EXPECT_TRUE(Shows([](const ScreenPicture& p) { return Near(p.At(512, 300), kCreditsColour, 16) && Light(p, kSubtitleBand) > 30; },
                    "the credits movie with its subtitle"))
      << std::hex << shown.At(512, 300) << "\n" << run.log();
  const size_t credits = run.log().size();
  ASSERT_TRUE(run.WaitForLogAfter(credits, "LPRINT: menus: [MOVIES]\n", 60000)) << run.log();
  ASSERT_TRUE(ClickUntil(kMoviesDone, "OPTIONS_GAMEPLAY")) << run.log();
  ASSERT_TRUE(ClickUntil(kOptionsBack, "START")) << run.log();

  // Party creation: the places with their names and buttons.
  ASSERT_TRUE(ClickUntil(kStartParty, "IMPORTPARTY")) << run.log();
  ASSERT_TRUE(Shows([](const ScreenPicture& p) { return Ink(p, kPartyName1) > 40; }, "the party's places")) << run.log();
  EXPECT_GT(Ink(shown, kPartyButton1), 40);
  EXPECT_GT(Ink(shown, kPartyBack), 40);
  ASSERT_TRUE(ClickUntil(kPartyBack, "START")) << run.log();

  // Multiplayer: the wait for the game service, the TCP/IP choice and its
  // address dialog, and back.
  ASSERT_TRUE(ClickUntil(kStartMultiplayer, "CONNECTION,CONNECTION_WAITING_FOR_PROVIDER")) << run.log();
  ASSERT_TRUE(Shows([](const ScreenPicture& p) { return Ink(p, kDialogTitle) > 40; }, "the provider wait")) << run.log();
  EXPECT_GT(Ink(shown, kProviderBack), 40);
  EXPECT_GT(Ink(shown, kProviderTcpIp), 40);
  ASSERT_TRUE(ClickUntil(kProviderTcpIp, "CONNECTION,CONNECTION_IP")) << run.log();
  ASSERT_TRUE(Shows([](const ScreenPicture& p) { return Ink(p, kDialogTitle) > 40 && Ink(p, kAddressBack) > 40; },
                    "the address dialog"))
      << run.log();
  ASSERT_TRUE(ClickUntil(kAddressBack, "START")) << run.log();

  // The world save, its record screen with the customisation and the
  // export.
  ASSERT_TRUE(ClickUntil(kStartLoad, "LOAD")) << run.log();
  ASSERT_TRUE(ClickUntil(kLoadRow1, "WORLD_ACTIONBAR")) << run.log();
  ASSERT_TRUE(KeyUntil("c", "CHARACTER")) << run.log();
  ASSERT_TRUE(Shows([](const ScreenPicture& p) { return White(p, kRecordCustomize) > 30; }, "the record screen"))
      << run.log();
  EXPECT_GT(White(shown, kRecordExport), 30);
  EXPECT_GT(White(shown, kRecordBack), 30);
  const ScreenPicture record = shown;
  ASSERT_TRUE(ClickUntil(kRecordCustomize, "CHARACTER,CHARACTER_CUSTOMIZE")) << run.log();
  ASSERT_TRUE(Shows([&](const ScreenPicture& p) { return White(p, kCustomizeRows) > White(record, kCustomizeRows) + 150; },
                    "the customisation panel's rows"))
      << run.log();
  ASSERT_TRUE(ClickUntil(kCustomizeCancel, "CHARACTER")) << run.log();
  ASSERT_TRUE(ClickUntil(kRecordExport, "CHARACTER,CHARACTER_EXPORT")) << run.log();
  ASSERT_TRUE(Shows([&](const ScreenPicture& p) { return White(p, kExportDone) > White(record, kExportDone) + 30; },
                    "the export panel"))
      << run.log();
  ASSERT_TRUE(x.Click(window, Centre(kExportEdit).x, Centre(kExportEdit).y));
  ASSERT_TRUE(x.Type(window, "Roadwise"));
  ASSERT_TRUE(ClickUntil(kExportDone, "CHARACTER")) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return Exported(demo + "/documents/Vortan/characters", "roadwise.chr"); }, 60000,
                            "the exported character file"))
      << run.log();
  ASSERT_TRUE(ClickUntil(kRecordBack, "WORLD_ACTIONBAR")) << run.log();

  // The escape menu's load of the demo save, where Orla stands in view.
  ASSERT_TRUE(ClickUntil(kWorldOptions, "ESC_MENU")) << run.log();
  ASSERT_TRUE(ClickUntil(kEscLoad, "LOAD")) << run.log();
  ASSERT_TRUE(ClickUntil(kLoadRow2, "WORLD_ACTIONBAR")) << run.log();

  // Aria's innate spell, from the action bar's last button, opens the
  // choice of a contingency's spells on the mage book.
  bool listed = false;
  for (int attempt = 0; attempt < 4 && !listed; ++attempt) {
    ASSERT_TRUE(x.Click(window, Centre(ActionButton(11)).x, Centre(ActionButton(11)).y));
    listed = run.WaitUntil(
        [&] {
          return x.Capture(window, shown) && shown.width == 1024 &&
                 CountNear(shown, kChooserIcon, ActionButton(0).left, ActionButton(0).top, ActionButton(0).right,
                           ActionButton(0).bottom, 3) > 100;
        },
        attempt < 3 ? 15000 : 60000, "the innate spell on the action bar");
  }
  ASSERT_TRUE(listed) << run.log();
  ASSERT_TRUE(ClickUntil(ActionButton(0), "CONTINGENCY")) << run.log();
  ASSERT_TRUE(Shows([](const ScreenPicture& p) { return Ink(p, kChoiceSpell1) > 40; }, "the spells to place"))
      << run.log();
  for (Rect r : {kChoiceTitle, kChoiceCondition, kChoiceTarget, kChoiceDone, kChoiceCancel})
    EXPECT_GT(Ink(shown, r), 40) << "a label at " << r.left << "," << r.top;
  // One wizard spell known, none placed yet.
  for (Rect r : {kChoiceSpell2, kChoicePlaced1, kChoicePlaced2, kChoicePlaced3})
    EXPECT_EQ(Ink(shown, r), 0) << "an empty row at " << r.left << "," << r.top;
  const ScreenPicture opened = shown;

  // Both memorised copies placed: the choice holds two, and the spell has
  // no ready copy left to offer.
  for (const Rect placed : {kChoicePlaced1, kChoicePlaced2}) {
    const size_t from = run.log().size();
    ASSERT_TRUE(x.Click(window, Centre(kChoiceSpell1).x, Centre(kChoiceSpell1).y));
    ASSERT_TRUE(run.WaitForLogAfter(from, "LPRINT: contingency: placed SPWI101\n", 60000)) << run.log();
    ASSERT_TRUE(Shows([&](const ScreenPicture& p) { return Ink(p, placed) > 40; }, "a placed spell")) << run.log();
  }
  ASSERT_TRUE(Shows([](const ScreenPicture& p) { return Ink(p, kChoiceSpell1) == 0; }, "no copy left to place"))
      << run.log();
  EXPECT_EQ(Ink(shown, kChoicePlaced3), 0) << "a choice of two spells";
  // The second condition: its own text.
  ASSERT_TRUE(x.Click(window, Centre(kChoiceCondition).x, Centre(kChoiceCondition).y));
  EXPECT_TRUE(Shows([&](const ScreenPicture& p) { return Ink(p, kChoiceCondition) != Ink(opened, kChoiceCondition); },
                    "the next condition"))
      << run.log();
  const size_t done = run.log().size();
  ASSERT_TRUE(ClickUntil(kChoiceDone, "WORLD_ACTIONBAR")) << run.log();
  EXPECT_NE(run.log().find("LPRINT: contingency: condition 2 target 1\n", done), std::string::npos) << run.log();
  EXPECT_NE(run.log().find("LPRINT: contingency: done\n", done), std::string::npos) << run.log();

  const size_t loaded = run.log().size();
  ASSERT_TRUE(run.WaitForLogAfter(loaded, "LPRINT: screens: Orla at ", 60000)) << run.log();
  Point orla{-1, -1};
  std::sscanf(run.log().c_str() + run.log().find("LPRINT: screens: Orla at ", loaded), "LPRINT: screens: Orla at %d,%d",
              &orla.x, &orla.y);
  ASSERT_GE(orla.x, 0) << run.log();

  // Orla's farewell ends the demo: the splash picture, then the start menu.
  ASSERT_TRUE(ClickUntil({orla.x - 2, orla.y - 6, orla.x + 2, orla.y - 2}, "WORLD_DIALOG")) << run.log();
  ASSERT_TRUE(Shows([](const ScreenPicture& p) { return Ink(p, kTalkText) > 40; }, "Orla's line")) << run.log();
  ASSERT_TRUE(run.WaitForLog("Dialog line: Orla the Smith: Well met", 60000)) << run.log();
  const size_t forge = run.log().size();
  ASSERT_TRUE(x.Click(window, Centre(kTalkReply2).x, Centre(kTalkReply2).y));
  ASSERT_TRUE(run.WaitForLogAfter(forge, "It burns again when the ore comes.", 60000)) << run.log();
  ASSERT_TRUE(run.WaitUntil(
      [&] { return x.Capture(window, shown) && shown.width == 1024 && Ink(shown, kTalkReply2) > 40; }, 60000,
      "the farewell reply"))
      << run.log();
  const size_t farewell = run.log().size();
  ASSERT_TRUE(ClickUntil(kTalkReply2, "")) << run.log();
  EXPECT_TRUE(Shows([](const ScreenPicture& p) {
                return Near(p.At(512, 384), kSplashFill, 8) && Near(p.At(512 - 160 + 3, 384), kSplashFrame, 8) &&
                       Near(p.At(512 - 160 - 4, 384), 0, 8);
              }, "the splash picture"))
      << std::hex << shown.At(512, 384) << "\n" << run.log();
  const size_t splash = run.log().size();
  ASSERT_TRUE(run.WaitForLogAfter(splash, "LPRINT: menus: [START]\n", 60000)) << run.log().substr(farewell);
  EXPECT_TRUE(Shows([](const ScreenPicture& p) { return p.At(kStart.x + 50, kStart.y + 200) == kPanel && Ink(p, kStartNew) > 40; },
                    "the start menu after the splash"))
      << run.log();

  bool ended = false;
  for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
    ASSERT_TRUE(x.Click(window, Centre(kStartQuit).x, Centre(kStartQuit).y));
    ended = WaitForEnd(run, attempt < 2 ? 15000 : 60000);
  }
  ASSERT_TRUE(ended) << "Quit on the start menu did not end the program\n" << run.log();
  ASSERT_TRUE(run.Wait(60000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
}

}  // namespace
}  // namespace vortan::testing
