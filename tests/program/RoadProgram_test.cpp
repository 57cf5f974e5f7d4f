// Whole program on a private X server with a fresh home, driven by the pointer and the keys only: the demo's scene "road" from START through a new fighter, the world (a walk, a talk with the smith, an attack on her), the inventory, the options, a save and its load, to the quit.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The demo's menus on the 1024 x 768 window (vgen/menus.py,
// vgen/chargendemo.py, vgen/frontdoor_menus.py, vgen/inventoryscene.py):
// START 400 x 520 at (312, 124); CHARGEN 300 x 400 at (0, 184); every
// generation step's sub-menu 400 x 560 at (312, 104), its rows at
// y 181 + 40 n; ESC_MENU and SAVE centred; WORLD_DIALOG 600 x 330 at
// (212, 438); INVENTORY from the top left.
struct Point {
  int x, y;
};
constexpr uint32_t kPanel = 0x182860;  // fill 'panel'
constexpr Point kStartNew{512, 244}, kStartQuit{512, 304};
constexpr Point kPregenCreate{512, 344};
constexpr Point kStepMenu{150, 264};
constexpr Point kDone{427, 624};
constexpr Point kAccept{150, 524};
constexpr Point Row(int n) { return {512, 181 + 40 * (n - 1)}; }
constexpr Point Plus(int n) { return {647, 181 + 40 * (n - 1)}; }
constexpr Point kSubMenuProbe{330, 130};
constexpr Point kWorldOptions{968, 738};
constexpr Point kEscSave{512, 304}, kEscLoad{512, 364}, kEscQuit{512, 424};
constexpr Point kSaveEdit{452, 516}, kSaveNew{617, 516};
constexpr Point kLoadRow1{512, 286};
constexpr Point kEscProbe{330, 260}, kSaveProbe{330, 185}, kStartProbe{350, 200};
// The inventory's panel, its backpack slot 30 and weapon slot 1 (centres).
constexpr Point kInventoryProbe{10, 10};
constexpr Point kPack30{400, 110}, kWeapon1{160, 110}, kWeapon2{210, 110};
// WORLD_DIALOG's first reply row; the action bar's buttons, 52 x 52 at
// (4 + 56 i, 712).
constexpr Point kDialogReply1{512, 543};
constexpr Point BarButton(int i) { return {4 + 56 * i + 24, 712 + 24}; }


class RoadProgram : public ::testing::Test {
 protected:
  // Reads what the program wrote meanwhile into the log.
  void Pump() { run.ReadFor(50); }
  // The last "road: KIND ..." line after `from`, "" when none.
  std::string Last(const std::string& kind, size_t from = 0) const {
    const std::string log = run.log();
    const std::string key = "LPRINT: road: " + kind + " ";
    const size_t at = log.rfind(key);
    if (at == std::string::npos || at < from) return "";
    return log.substr(at + key.size(), log.find('\n', at) - at - key.size());
  }
  // Until a "road: KIND" line after `from` holds every text.
  bool SeenAfter(size_t from, const std::string& kind, std::initializer_list<std::string> texts, int ms) {
    return XServer::WaitUntil(
        [&] {
          Pump();
          const std::string line = Last(kind, from);
          if (line.empty()) return false;
          for (const std::string& t : texts)
            if (line.find(t) == std::string::npos) return false;
          return true;
        },
        ms);
  }
  // Clicks until a "road: KIND" line after the click holds every text (the
  // first clicks may come before the menu takes input).
  bool ClickUntil(Point p, const std::string& kind, std::initializer_list<std::string> texts) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const size_t from = run.log().size();
      if (!x.Click(window, p.x, p.y)) return false;
      if (SeenAfter(from, kind, texts, 20000)) return true;
    }
    return false;
  }
  bool KeyUntil(const std::string& key, const std::string& kind, std::initializer_list<std::string> texts) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const size_t from = run.log().size();
      if (!x.KeyDown(window, key) || !x.KeyUp(window, key)) return false;
      if (SeenAfter(from, kind, texts, 20000)) return true;
    }
    return false;
  }
  // Whether the X server shows the panel's fill at a point.
  bool ShowsPanel(Point p) {
    return XServer::WaitUntil(
        [&] {
          ScreenPicture shown;
          return x.Capture(window, shown) && shown.width == 1024 && shown.At(p.x, p.y) == kPanel;
        },
        60000);
  }
  // Pixels of an inventory slot (40 x 40 around its centre) that show
  // neither the slot's fill (read at its corner) nor the panel's: its
  // item's icon.
  int IconPixels(Point centre) {
    ScreenPicture shown;
    if (!x.Capture(window, shown) || shown.width != 1024) return -1;
    const uint32_t kSlotFill = shown.At(centre.x - 19, centre.y - 19) & 0xFFFFFF;
    int n = 0;
    for (int yy = centre.y - 16; yy < centre.y + 16; ++yy)
      for (int xx = centre.x - 16; xx < centre.x + 16; ++xx) {
        const uint32_t c = shown.At(xx, yy) & 0xFFFFFF;
        n += c != kSlotFill && c != kPanel;
      }
    return n;
  }
  // Pixels of the area above the action bar, sampled every 8 pixels, that
  // are not black: the tiles and creatures drawn.
  int AreaPixels() {
    ScreenPicture shown;
    if (!x.Capture(window, shown) || shown.width != 1024) return -1;
    int n = 0;
    for (int yy = 0; yy < 700; yy += 8)
      for (int xx = 0; xx < 1024; xx += 8) n += (shown.At(xx, yy) & 0xFFFFFF) != 0;
    return n;
  }
  // The smith's last screen point ("road: orla X Y").
  Point Orla() const {
    Point p{-1, -1};
    std::sscanf(Last("orla").c_str(), "%d %d", &p.x, &p.y);
    return p;
  }
  // The leader's place in the last leader line ("... at AREA (x, y)").
  Point LeaderAt() const {
    const std::string line = Last("leader");
    const size_t at = line.find(" (");
    Point p{-1, -1};
    if (at != std::string::npos) std::sscanf(line.c_str() + at, " (%d, %d)", &p.x, &p.y);
    return p;
  }

  XServer x;
  TempDir work, home;
  ProgramRun run;
  unsigned long window = 0;
};

// The road a player takes, each stop on the screen and in the state the
// scene logs. A failing leg stops the test there.
TEST_F(RoadProgram, FromStartThroughTheWorldToAQuit) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), demo + "/scenes/road", kDocumentsInDemo);
  o.env.push_back({"DISPLAY", x.display()});
  ASSERT_TRUE(run.Start(o));
  window = x.FindWindow("Vortan - ", 90000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: road: menus START\n", 120000)) << run.log();
  EXPECT_TRUE(ShowsPanel(kStartProbe));

  // New game: a fighter through the generation's steps.
  ASSERT_TRUE(ClickUntil(kStartNew, "menus", {"CHARGEN_SELECTPREGEN"})) << run.log();
  ASSERT_TRUE(ClickUntil(kPregenCreate, "menus", {"CHARGEN_SELECTPREGEN,CHARGEN"})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, "menus", {"CHARGEN_GENDER"})) << run.log();
  EXPECT_TRUE(ShowsPanel(kSubMenuProbe));
  ASSERT_TRUE(ClickUntil(Row(1), "chargen", {"gender 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, "chargen", {"step 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, "chargen", {"step 3 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, "menus", {"CHARGEN_RACE"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), "chargen", {"race 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, "chargen", {"step 4 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, "menus", {"CHARGEN_CLASS"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(2), "chargen", {"class 2 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, "chargen", {"step 6 "})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(2), "chargen", {"kit 0x4001 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, "chargen", {"step 7 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, "menus", {"CHARGEN_ALIGNMENT"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), "chargen", {"alignment 0x"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, "chargen", {"step 8 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, "menus", {"CHARGEN_ABILITIES"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, "chargen", {"step 9 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, "chargen", {"step 14 "})) << run.log();
  // Every proficiency slot spent, each on the first row that takes it.
  for (int row = 1, clicks = 0; row <= 8 && Last("chargen").find("| slots 0 |") == std::string::npos; ++clicks) {
    const std::string before = Last("chargen");
    const size_t from = run.log().size();
    ASSERT_TRUE(x.Click(window, Plus(row).x, Plus(row).y));
    if (!SeenAfter(from, "chargen", {"| slots "}, 2000) || Last("chargen") == before || clicks > 12) ++row;
  }
  ASSERT_NE(Last("chargen").find("| slots 0 |"), std::string::npos) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, "chargen", {"step 15 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, "menus", {"CHARACTER_COLOR"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, "chargen", {"step 16 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, "chargen", {"step 17 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, "menus", {"CHARGEN_NAME"})) << run.log();
  ASSERT_TRUE(x.Click(window, Row(1).x, Row(1).y));
  ASSERT_TRUE(x.Type(window, "Roadie"));
  ASSERT_TRUE(ClickUntil(kDone, "chargen", {"step 18 ", "name 'Roadie'"})) << run.log();

  // Accept, the difficulty, and the world: the action bar over the area.
  ASSERT_TRUE(ClickUntil(kAccept, "menus", {"CHARGEN_DIFFICULTY"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(3), "menus", {"WORLD_ACTIONBAR"})) << run.log();
  ASSERT_TRUE(SeenAfter(0, "leader", {"party 1 leader 'Roadie' hp ", " at AR0100 ("}, 60000)) << run.log();
  EXPECT_EQ(Last("menus").find("CHARGEN"), std::string::npos) << Last("menus");
  EXPECT_FALSE(ShowsPanel(kSubMenuProbe)) << "a generation menu is still shown";

  size_t from = 0;
  // Walk: a click on open ground moves the leader.
  const Point start = LeaderAt();
  ASSERT_GE(start.x, 0) << run.log();
  ASSERT_TRUE(x.Click(window, 700, 300));
  EXPECT_TRUE(XServer::WaitUntil(
      [&] {
        Pump();
        const Point now = LeaderAt();
        return now.x != start.x || now.y != start.y;
      },
      60000))
      << run.log();
  // The area is drawn: its tiles and creatures cover the screen above the
  // bar.
  EXPECT_TRUE(XServer::WaitUntil([&] { return AreaPixels() > 2000; }, 60000)) << AreaPixels();
  ASSERT_TRUE(SeenAfter(0, "orla", {" "}, 60000)) << run.log();

  // Talk: a click on the smith; the leader goes to her, her line shows in
  // the dialog panel, and the first reply ends the talk.
  const Point orla = Orla();
  ASSERT_TRUE(ClickUntil({orla.x, orla.y - 4}, "menus", {"WORLD_DIALOG"})) << run.log();
  EXPECT_TRUE(ShowsPanel({222, 443}));
  EXPECT_TRUE(run.WaitForLog("Dialog line: Orla the Smith: Well met, traveller.", 60000)) << run.log();
  const std::string log = run.log();
  const size_t talks = log.find(" talks to ", log.find("Dialog VNTALK starts: "));
  ASSERT_NE(talks, std::string::npos) << log;
  const std::string smith = log.substr(talks + 10, log.find('\n', talks) - talks - 10);
  ASSERT_TRUE(ClickUntil(kDialogReply1, "menus", {"WORLD_ACTIONBAR"})) << run.log();
  EXPECT_TRUE(run.WaitForLog("Dialog VNTALK ends", 60000)) << run.log();
  EXPECT_FALSE(ShowsPanel({222, 443})) << "the dialog panel is still shown";

  // The inventory by its key: the fighter's weapon in weapon slot 1, an
  // empty backpack. The weapon dragged into the backpack, then from the
  // backpack into weapon slot 2; the X server shows the icon leave each
  // slot and arrive in the next.
  ASSERT_TRUE(KeyUntil("i", "menus", {"INVENTORY"})) << run.log();
  EXPECT_TRUE(ShowsPanel(kInventoryProbe));
  ASSERT_TRUE(SeenAfter(0, "items", {"w1 DEMOICON w2  pack ,,,,,,,"}, 60000)) << run.log();
  EXPECT_TRUE(XServer::WaitUntil([&] { return IconPixels(kWeapon1) > 400 && IconPixels(kPack30) == 0; }, 60000));
  from = run.log().size();
  ASSERT_TRUE(x.Drag(window, kWeapon1.x, kWeapon1.y, kPack30.x, kPack30.y));
  ASSERT_TRUE(SeenAfter(from, "items", {"w1  w2  pack DEMOICON,"}, 60000)) << run.log();
  EXPECT_TRUE(XServer::WaitUntil([&] { return IconPixels(kWeapon1) == 0 && IconPixels(kPack30) > 400; }, 60000));
  from = run.log().size();
  ASSERT_TRUE(x.Drag(window, kPack30.x, kPack30.y, kWeapon2.x, kWeapon2.y));
  ASSERT_TRUE(SeenAfter(from, "items", {"w1  w2 DEMOICON pack ,,,,,,,"}, 60000)) << run.log();
  EXPECT_TRUE(XServer::WaitUntil([&] { return IconPixels(kWeapon2) > 400 && IconPixels(kPack30) == 0; }, 60000));
  // Back to the world: its weapon is the fighter's selected one again.
  ASSERT_TRUE(KeyUntil("Escape", "menus", {"WORLD_ACTIONBAR"})) << run.log();
  EXPECT_FALSE(ShowsPanel(kInventoryProbe));

  // The bar as the fight will use it (a loaded game's bar shows no current
  // weapon until one is chosen).
  Pump();
  const std::string bar = Last("bar");

  // The options, a save under the typed name "Road", its load, and the quit.
  ASSERT_TRUE(ClickUntil(kWorldOptions, "menus", {"ESC_MENU"})) << run.log();
  EXPECT_TRUE(ShowsPanel(kEscProbe));
  ASSERT_TRUE(ClickUntil(kEscSave, "menus", {"SAVE"})) << run.log();
  EXPECT_TRUE(ShowsPanel(kSaveProbe));
  ASSERT_TRUE(x.Click(window, kSaveEdit.x, kSaveEdit.y));
  ASSERT_TRUE(x.Type(window, "Road"));
  ASSERT_TRUE(ClickUntil(kSaveNew, "menus", {"WORLD_ACTIONBAR"})) << run.log();
  std::string saved;
  for (const auto& entry : fs::directory_iterator(demo + "/documents/Vortan/save"))
    if (entry.path().filename().string().find("-Road") != std::string::npos) saved = entry.path().string();
  ASSERT_FALSE(saved.empty()) << run.log();
  EXPECT_TRUE(fs::exists(saved + "/VORTAN.gam")) << saved;

  ASSERT_TRUE(ClickUntil(kWorldOptions, "menus", {"ESC_MENU"})) << run.log();
  ASSERT_TRUE(ClickUntil(kEscLoad, "menus", {"LOAD"})) << run.log();
  from = run.log().size();
  ASSERT_TRUE(ClickUntil(kLoadRow1, "menus", {"WORLD_ACTIONBAR"})) << run.log();
  EXPECT_TRUE(SeenAfter(from, "leader", {"party 1 leader 'Roadie' hp ", " at AR0100 ("}, 60000)) << run.log();
  // The loaded fighter holds the weapon where the inventory put it.
  ASSERT_TRUE(KeyUntil("i", "menus", {"INVENTORY"})) << run.log();
  EXPECT_TRUE(SeenAfter(from, "items", {"w1  w2 DEMOICON pack ,,,,,,,"}, 60000)) << run.log();
  ASSERT_TRUE(KeyUntil("Escape", "menus", {"WORLD_ACTIONBAR"})) << run.log();

  // Fight (last: a fight in progress refuses a save): the bar's current
  // weapon is its attack button; a click on it aims (the attack cursor
  // 12), a click on the smith puts the attack (action 3) on her in the
  // leader's recorded orders.
  const size_t current = bar.find("; current ");
  ASSERT_NE(current, std::string::npos) << bar;
  const int weapon = std::atoi(bar.c_str() + current + 10);
  ASSERT_GT(weapon, 0) << bar;
  ASSERT_TRUE(ClickUntil(BarButton(weapon), "bar", {"targeting 12 "})) << Last("bar");
  const Point foe = Orla();
  ASSERT_TRUE(x.MoveTo(window, foe.x, foe.y - 4));
  ASSERT_TRUE(ClickUntil({foe.x, foe.y - 4}, "bar", {" 3(" + smith + ",)"})) << Last("bar");

  ASSERT_TRUE(ClickUntil(kWorldOptions, "menus", {"ESC_MENU"})) << run.log();
  ASSERT_TRUE(ClickUntil(kEscQuit, "menus", {"START"})) << run.log();
  // The click is given again while the program's output stays open (a
  // click the start menu took before its buttons were live is lost).
  bool ended = false;
  for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
    ASSERT_TRUE(x.Click(window, kStartQuit.x, kStartQuit.y));
    ended = !run.ReadFor(20000);
  }
  ASSERT_TRUE(ended && run.Wait(60000)) << "the start menu's Quit clicked:\n" << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
}

}  // namespace
}  // namespace vortan::testing
