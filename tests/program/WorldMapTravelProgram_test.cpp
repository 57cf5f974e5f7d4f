// Whole program in the demo installation: in the demo's world save the party walks onto AR0100's travel exit, which opens the world map with its labels; a click on the linked area and on "Travel" save the game and bring the party there in formation, the time advanced and told.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The menu "WORLD_MAP" (vgen/worldmap_menus.py) is 1000 x 616, centred in
// the 1024 x 768 window. The demo's map picture VNWMBACK (800 x 400) is
// smaller than the 1000 x 564 view both ways, so it is centred with the
// scroll (-100, -82); VNDEMO's icon stands at map point (200, 60).
constexpr int kMenuLeft = 12, kMenuTop = 76;
constexpr int kMapLeft = kMenuLeft + 100, kMapTop = kMenuTop + 82;
constexpr int kVndemoX = kMapLeft + 200, kVndemoY = kMapTop + 60;
constexpr int kTravelX = kMenuLeft + 660, kTravelY = kMenuTop + 598;
// AR0100 (768 x 512) is shown from world (0, 0) at the window's top left.
// Aria stands at the first start point (380, 300); the travel exit's cells
// (vgen/installareas.py TRAVEL_EXIT) cover x 736..767, y 408..467 on the
// east edge; a ground point short of it is within reach of it.
constexpr int kAriaX = 380, kAriaY = 300;
constexpr int kExitX = 752, kExitY = 436;
constexpr int kNearX = 702, kNearY = 436;

struct Place {
  int id = -1, x = 0, y = 0;
  std::string area;
};

// The last "places AREA view (x,y); id(x,y) AREA; ..." line after `from`.
bool LastPlaces(const std::string& log, size_t from, std::string& area, int& vx, int& vy, std::vector<Place>& out) {
  const size_t at = log.rfind("LPRINT: places ");
  if (at == std::string::npos || at < from) return false;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  char name[16] = {};
  if (std::sscanf(line.c_str(), "LPRINT: places %15s view (%d,%d)", name, &vx, &vy) != 3) return false;
  area = name;
  out.clear();
  for (size_t p = line.find("; "); p != std::string::npos; p = line.find("; ", p + 1)) {
    Place m;
    char where[16] = {};
    if (std::sscanf(line.c_str() + p, "; %d(%d,%d) %15[^;]", &m.id, &m.x, &m.y, where) == 4) {
      m.area = where;
      out.push_back(m);
    }
  }
  return true;
}

int CountIf(const ScreenPicture& p, int left, int top, int right, int bottom, bool (*test)(uint32_t)) {
  int n = 0;
  for (int y = std::max(0, top); y < std::min(p.height, bottom); ++y)
    for (int x = std::max(0, left); x < std::min(p.width, right); ++x) n += test(p.At(x, y));
  return n;
}

// The demo map's picture: VNWMBACK's one colour (60, 90, 70).
bool MapBackground(uint32_t c) {
  auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
  return near(int(c >> 16 & 0xFF), 60) && near(int(c >> 8 & 0xFF), 90) && near(int(c & 0xFF), 70);
}

// Anything drawn brighter than the map's picture: the labels' text.
bool LabelInk(uint32_t c) { return (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) > 120; }

TEST(WorldMapTravelProgram, AClickOnTheLinkedAreaAndTravelSavesAndMovesThePartyThere) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  const std::string script =
      "n = 0\n"
      "arrived = false\n"
      "last = ''\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then\n"
      "    print('loaded ' .. tostring(TestHook_LoadGame('000000002-World')))\n"
      "    TestHook_LoadArea('AR0100')\n"
      "    TestHook_ShowWorld()\n"
      "  elseif n == 4 then\n"
      "    start = game:GetWorldTimer():GetCurrentTime()\n"
      "    print('area shown ' .. tostring(start))\n"
      "  elseif n > 4 and not arrived and TestHook_PartyInArea('VNDEMO') > 0 then\n"
      "    arrived = true\n"
      "    print('arrived after ' .. tostring(game:GetWorldTimer():GetCurrentTime() - start))\n"
      "  end\n"
      "  if n > 4 and n % 5 == 0 then\n"
      "    local p = TestHook_PartyPlaces()\n"
      "    if p ~= last then print('places ' .. p) last = p end\n"
      "  end\n"
      "end\n";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  // The demo's saves, in this run's Documents folder.
  std::filesystem::copy(install.str() + "/documents/Vortan/save", home.str() + "/Documents/Vortan/save",
                        std::filesystem::copy_options::recursive);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: area shown ", 120000)) << "the start, loading the world save:\n" << run.log();
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  // Aria is chosen and walked to the ground short of the exit (the X server
  // hands the program the two clicks in their order).
  ASSERT_TRUE(x.Click(window, kAriaX, kAriaY - 2));
  ASSERT_TRUE(x.Click(window, kNearX, kNearY));
  std::string area;
  int vx = 0, vy = 0;
  std::vector<Place> places;
  ASSERT_TRUE(run.WaitUntil(
      [&] {
        return LastPlaces(run.log(), 0, area, vx, vy, places) && !places.empty() &&
               std::abs(places[0].x - kNearX) < 24 && std::abs(places[0].y - kNearY) < 24;
      },
      60000, "Aria's walk to the ground short of the exit"))
      << "the walk to the exit:\n" << run.log();
  // The pointer over the exit's cells shows the travel cursor, and a click
  // there sends her out through it: the map opens by her own travel order,
  // for travel east (12).
  ASSERT_TRUE(x.MoveTo(window, kExitX, kExitY));
  const size_t beforeExit = run.log().size();
  ASSERT_TRUE(x.Click(window, kExitX, kExitY));
  ASSERT_TRUE(run.WaitForLogAfter(beforeExit, "Travel: the world map opens with travel code 12", 60000))
      << "the click on the exit:\n" << run.log().substr(beforeExit);
  // The map's picture on the X server, and the labels under the two icons
  // drawn from the demo's captions in FLOATTXT.
  ScreenPicture map;
  ASSERT_TRUE(run.WaitUntil(
      [&] {
        return x.Capture(window, map) &&
               CountIf(map, kMapLeft + 300, kMapTop + 150, kMapLeft + 700, kMapTop + 350, MapBackground) > 70000;
      },
      60000, "the world map's picture"))
      << "the world map opened:\n" << run.log().substr(beforeExit);
  EXPECT_GT(CountIf(map, kMapLeft + 40 - 60, kMapTop + 60 + 8, kMapLeft + 40 + 60, kMapTop + 60 + 40, LabelInk), 20);
  EXPECT_GT(CountIf(map, kVndemoX - 60, kVndemoY + 8, kVndemoX + 60, kVndemoY + 40, LabelInk), 20);
  EXPECT_EQ(CountIf(map, kMapLeft + 300, kMapTop + 150, kMapLeft + 700, kMapTop + 350, LabelInk), 0);
  // VNDEMO, revealed by the east edge, is chosen; "Travel" saves and goes.
  ASSERT_TRUE(x.Click(window, kVndemoX, kVndemoY));
  const size_t beforeTravel = run.log().size();
  ASSERT_TRUE(x.Click(window, kTravelX, kTravelY));
  ASSERT_TRUE(run.WaitForLogAfter(beforeTravel, "LPRINT: arrived after ", 120000))
      << "the clicks on VNDEMO and Travel (a save, then the travel):\n" << run.log().substr(beforeExit);
  const size_t at = run.log().find("LPRINT: arrived after ");
  int ticks = -1;
  std::sscanf(run.log().c_str() + at, "LPRINT: arrived after %d", &ticks);
  // One link of time 1: four hours, less the walk before it is no more
  // than a few hundred ticks (the clock ran while she walked).
  EXPECT_GE(ticks, 18000) << run.log();
  EXPECT_LE(ticks, 18000 + 1500) << run.log();
  // The automatic save before the party moved: a third saved game.
  int saves = 0;
  for (const auto& e : std::filesystem::directory_iterator(home.str() + "/Documents/Vortan/save")) saves += e.is_directory();
  EXPECT_EQ(saves, 3) << run.log();
  // Where the members stand in VNDEMO, from the view that follows them.
  ASSERT_TRUE(run.WaitUntil(
      [&] {
        return LastPlaces(run.log(), beforeTravel, area, vx, vy, places) && area == "VNDEMO" && !places.empty() &&
               places[0].area == "VNDEMO";
      },
      60000, "the members' places in VNDEMO"))
      << "the arrival in VNDEMO:\n" << run.log().substr(beforeTravel);
  // Both members (Aria, and Bran who lay dead in no area) arrived; the
  // demo's link names an entry VNDEMO lacks and no edge, so the arrival
  // cell is the area's middle, (768, 512) in cell (48, 42), facing 10. The
  // game's formation turned to that facing puts its first point on that
  // cell and its second 4 cells left and 3 down: each member stands at the
  // centre of its point's cell.
  ASSERT_EQ(places.size(), 2u) << run.log().substr(beforeTravel);
  std::vector<std::pair<int, int>> cells;
  for (const Place& m : places) {
    EXPECT_EQ(m.area, "VNDEMO");
    EXPECT_EQ(m.x % 16, 8) << m.id;
    EXPECT_EQ(m.y % 12, 6) << m.id;
    cells.emplace_back(m.x / 16, m.y / 12);
  }
  std::sort(cells.begin(), cells.end());
  const std::vector<std::pair<int, int>> formation = {{44, 45}, {48, 42}};
  EXPECT_EQ(cells, formation) << run.log().substr(beforeTravel);
  // On the X server's pixels: each member's figure over VNDEMO's ground
  // where it stands, the ground as the generator draws it elsewhere.
  const ScreenPicture ground = DemoAreaView(vx, vy);
  ASSERT_EQ(ground.width, 1024);
  ScreenPicture shown;
  const bool drawn = run.WaitUntil(
      [&] {
        if (!x.Capture(window, shown)) return false;
        for (const Place& m : places)
          if (ChangedAboutFootPoint(ground, shown, 0, 0, m.x - vx, m.y - vy) <= 40) return false;
        return true;
      },
      60000, "the members' figures over VNDEMO's ground");
  EXPECT_TRUE(drawn) << "the arrival in VNDEMO drawn:\n" << run.log().substr(beforeTravel);
  EXPECT_LT(ChangedAboutFootPoint(ground, shown, 0, 0, places[0].x - vx - 200, places[0].y - vy - 150), 10);
  // Feedback 6 in the message box: the time the travel took.
  // (vgen/travelexit.py: "Travelled <GAMEDAYS> days and <HOUR> hours.").
  // The line may still be on its way from the program under a loaded machine.
  EXPECT_TRUE(run.WaitForLogAfter(beforeTravel, "INFO: Travelled ", 60000))
      << "the travel's time in the message box:\n" << run.log().substr(beforeTravel);
  EXPECT_EQ(Lines(run.log().substr(beforeTravel), "INFO: Travelled ").size(), 1u) << run.log().substr(beforeTravel);
  run.Signal(SIGTERM);
  run.Wait(60000);
}

}  // namespace
}  // namespace vortan::testing
