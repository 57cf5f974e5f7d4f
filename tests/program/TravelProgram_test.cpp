// Whole program: three party members travel through a region that needs the whole party into the installation's area AR0100, but not while one of them stands 300 pixels away; the travelled party on the screen at its entrance; and the demo's travel scene through the travel pair of areas and back.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "ScriptedRun.h"
#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

TEST(TravelProgram, ThePartyGathersThenTravelsThroughTheRegionOntoFreeCellsAtTheEntrance) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  // Members stand at (160, 420), (200, 420) and (240, 420) of TRAVEL; the
  // region lies under the first.
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then\n"
      "    TestHook_BuildTravelWorld()\n"
      "    TestHook_PlaceMember(2, 460, 420)\n"
      "    print('apart ' .. tostring(TestHook_TravelThroughRegion(4)))\n"
      "    TestHook_LogTravellers()\n"
      "  elseif n == 3 then\n"
      "    TestHook_PlaceMember(2, 240, 420)\n"
      "    print('gathered ' .. tostring(TestHook_TravelThroughRegion(4)))\n"
      "    TestHook_LogTravellers()\n"
      "    print('travel done')\n"
      "  end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Travel", script, {"--start-area"}));
  ASSERT_TRUE(run.WaitForLog("LPRINT: travel done", 60000)) << run.log();
  const std::string log = run.log();
  // Apart: the gather text, nobody moves.
  const size_t apart = log.find("LPRINT: apart 65534");
  ASSERT_NE(apart, std::string::npos) << log;
  EXPECT_NE(log.rfind("Travel: text 0xF003EC", apart), std::string::npos) << log;
  const size_t gathered = log.find("LPRINT: gathered 65535");
  ASSERT_NE(gathered, std::string::npos) << log;
  EXPECT_NE(log.find("Traveller 2: TRAVEL (460, 420)", apart), std::string::npos) << log;
  // Gathered: all three stand on distinct free cells about the entrance
  // "Start" (320, 240), at cell centres.
  std::set<std::pair<int, int>> cells;
  for (int i = 0; i < 3; ++i) {
    const std::string key = "Traveller " + std::to_string(i) + ": AR0100 (";
    const size_t at = log.find(key, gathered);
    ASSERT_NE(at, std::string::npos) << log;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at + key.size(), "%d, %d", &x, &y), 2) << log;
    EXPECT_EQ(x % 16, 8);
    EXPECT_EQ(y % 12, 6);
    EXPECT_LE(std::abs(x / 16 - 20) + std::abs(y / 12 - 20), 8) << x << "," << y;
    cells.insert({x / 16, y / 12});
  }
  EXPECT_EQ(cells.size(), 3u);
  run.Signal(SIGKILL);
  run.Wait();
}

// Where the scene's log says member `i` stood after the step whose line
// starts at `from`.
bool StoodAt(const std::string& log, size_t from, int i, std::string& area, int& x, int& y) {
  const std::string key = "Traveller " + std::to_string(i) + ": ";
  const size_t at = log.find(key, from);
  if (at == std::string::npos) return false;
  char name[16] = {};
  if (std::sscanf(log.c_str() + at + key.size(), "%15s (%d, %d)", name, &x, &y) != 3) return false;
  area = name;
  return true;
}

// The demo's "travel" scene: through the region into VNTRVA's "Start",
// through "ToB" (flag 0x04, the party gathered) onto VNTRVB's "FromA" and
// through "ToA" (flag 0x200) back onto VNTRVA's "FromB", each member on a
// cell of its own near the entrance.
TEST(TravelProgram, TheTravelSceneGoesIntoTheSecondAreaAndBack) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), demo + "/scenes/travel");
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.WaitForLog("LPRINT: travel scene: done", 120000)) << run.log();
  run.Signal(SIGKILL);
  run.Wait();
  const std::string log = run.log();
  struct Step {
    const char* line;
    const char* stood;
    const char* area;
    int x, y;  // the entrance
  };
  for (const Step& step : {Step{"LPRINT: travel scene: into VNTRVA 65535", "into VNTRVA stood", "VNTRVA", 160, 240},
                           Step{"LPRINT: travel scene: into VNTRVB 65535", "into VNTRVB stood", "VNTRVB", 240, 240},
                           Step{"LPRINT: travel scene: back into VNTRVA 65535", "back into VNTRVA stood", "VNTRVA", 768,
                                640}}) {
    SCOPED_TRACE(step.line);
    ASSERT_NE(log.find(step.line), std::string::npos) << log;
    const size_t at = log.find(std::string("LPRINT: travel scene: ") + step.stood);
    ASSERT_NE(at, std::string::npos) << log;
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < 3; ++i) {
      std::string area;
      int x = 0, y = 0;
      ASSERT_TRUE(StoodAt(log, at, i, area, x, y)) << log;
      ASSERT_EQ(area, step.area) << i << log;
      EXPECT_LE(std::abs(x / 16 - step.x / 16) + std::abs(y / 12 - step.y / 12), 8) << i << ": " << x << "," << y;
      cells.insert({x / 16, y / 12});
    }
    EXPECT_EQ(cells.size(), 3u);
  }
}

// Into VNTRVA (whose view the hook lays out: area set-up does not yet),
// on to VNTRVB and back onto VNTRVA's middle entrance "FromB": that travel
// centres the laid-out view on the members as it sets them down; the
// travels that need the whole party write the automatic save; and the screen (the server's frame-buffer dump) shows the travelled
// party where it stands under that view: about each member's foot point
// the picture changes when the members are set down elsewhere.
TEST(TravelProgram, TheViewCentresOnThePartyStandingAtTheEntranceOnTheScreen) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home, dump;
  XServer x;
  x.dumpFolder = dump.str();
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then\n"
      "    TestHook_BuildTravelWorld('VNJOIN')\n"
      "    print('travelled ' .. tostring(TestHook_TravelThroughRegion(4, 'VNTRVA', 'Start')))\n"
      "    TestHook_ShowArea('VNTRVA', 0, 0)\n"
      "  elseif n == 4 then\n"
      "    print('on ' .. tostring(TestHook_UseAreaRegion('ToB')))\n"
      "  elseif n == 6 then\n"
      "    print('back ' .. tostring(TestHook_UseAreaRegion('ToA')))\n"
      "  elseif n == 40 then\n"
      "    TestHook_LogTravellers()\n"
      "    print('standing')\n"
      "  elseif n == 80 then\n"
      "    for i = 0, 2 do TestHook_PlaceMember(i, 700, 60 + 40 * i) end\n"
      "  elseif n == 120 then\n"
      "    print('moved')\n"
      "  end\n"
      "  if n > 2 then TestHook_FollowVisibleArea() end\n"
      "end\n";
  // The demo installation: its start area and the travel pair's creature
  // files VNJOIN1..3, whose animation the screen draws.
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: standing", 120000)) << run.log();
  ScreenPicture standing;
  ASSERT_TRUE(x.ReadDump(standing));
  ASSERT_TRUE(run.WaitForLog("LPRINT: moved", 60000)) << run.log();
  ScreenPicture moved;
  ASSERT_TRUE(x.ReadDump(moved));
  const WindowState place = x.State(window);
  run.Signal(SIGKILL);
  run.Wait();
  const std::string log = run.log();
  ASSERT_NE(log.find("LPRINT: travelled 65535"), std::string::npos) << log;
  ASSERT_NE(log.find("LPRINT: on 65535"), std::string::npos) << log;
  ASSERT_NE(log.find("LPRINT: back 65535"), std::string::npos) << log;
  // The two travels through regions that need the whole party wrote the
  // automatic save under the save-slot table's name.
  EXPECT_EQ(log.find("automatic save was not written"), std::string::npos) << log;
  bool saved = false;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(home.str(), ec), end; !ec && it != end; it.increment(ec))
    saved = saved || (it->path().filename() == "VORTAN.gam" && it->path().parent_path().filename() == "Auto-Save");
  EXPECT_TRUE(saved) << log;
  const size_t at = log.find("LPRINT: standing");
  const size_t stood = log.rfind("Traveller 0: ", at);
  ASSERT_NE(stood, std::string::npos) << log;
  // The view: centred on each member as it is set down, so on the last one
  // (member 2) at the end, and held at no edge of the 1536 x 1280 area.
  const size_t viewAt = log.find("Travel view: ", stood);
  ASSERT_NE(viewAt, std::string::npos) << log;
  int vx = 0, vy = 0, vw = 0, vh = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + viewAt, "Travel view: VNTRVA at (%d, %d), %d x %d", &vx, &vy, &vw, &vh), 4)
      << log.substr(viewAt, 80);
  std::string lastArea;
  int lx = 0, ly = 0;
  ASSERT_TRUE(StoodAt(log, stood, 2, lastArea, lx, ly)) << log;
  ASSERT_GT(vw, 0) << log.substr(viewAt, 120);
  EXPECT_LE(std::abs(lx - 768) / 16 + std::abs(ly - 640) / 12, 8) << lx << "," << ly;
  EXPECT_LE(std::abs(vx + vw / 2 - lx), 1) << "view at " << vx << "," << vy << " of " << vw << " x " << vh;
  EXPECT_LE(std::abs(vy + vh / 2 - ly), 1) << "view at " << vx << "," << vy << " of " << vw << " x " << vh;
  for (int i = 0; i < 3; ++i) {
    std::string area;
    int px = 0, py = 0;
    ASSERT_TRUE(StoodAt(log, stood, i, area, px, py)) << log;
    EXPECT_EQ(area, "VNTRVA");
    EXPECT_GT(ChangedAboutFootPoint(standing, moved, place.x, place.y, px - vx, py - vy), 30)
        << i << " at " << px << "," << py;
  }
}

}  // namespace
}  // namespace vortan::testing
