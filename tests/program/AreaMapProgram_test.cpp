// Whole program on the demo installation: the world screen's area map button opens the area map over the travel area, and the private X server shows the area's map picture where the party has explored and black fog over the rest.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The party travels into VNTRVA's "Start" (160, 240) and explores about it
// while the area runs; then the left panel's area map button opens the map.
constexpr char kScript[] = R"(
n = 0
function tick_cucumber()
  n = n + 1
  if n == 2 then
    TestHook_BuildTravelWorld('VNJOIN')
    print('travelled ' .. tostring(TestHook_TravelThroughRegion(4, 'VNTRVA', 'Start')))
    TestHook_ShowArea('VNTRVA', 0, 0)
    TestHook_ShowWorld()
  end
  if n > 2 and n < 40 then TestHook_RunVisibleArea() end
  if n == 40 then worldScreen:OnLeftPanelButtonClick(1) end
  if n == 80 then print('map shown ' .. tostring(Meridian_IsMenuOnStack('AREA_MAP'))) end
end
)";

// vgen/areamaps.py: the 192 x 160 map of the 1536 x 1280 area in this
// colour, centred in the map item (112, 64) 800 x 600.
constexpr uint32_t kMapColour = 0xE69614;
constexpr int kPictureLeft = 112 + (800 - 192) / 2, kPictureTop = 64 + (600 - 160) / 2;
constexpr int kPictureWidth = 192, kPictureHeight = 160;

TEST(AreaMapProgram, TheMapShowsThePictureWhereExploredAndFogElsewhere) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scripts = work.str() + "/script";
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kScript;
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts);
  o.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  const unsigned long window = x.FindWindow("Vortan", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: map shown 1", 120000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: travelled 65535"), std::string::npos) << run.log();
  const WindowState state = x.State(window);
  const FrameLayout layout = LayoutFor(state.width, state.height);
  auto wx = [&](int vx) { return layout.left + vx * layout.width / layout.virtualWidth; };
  auto wy = [&](int vy) { return layout.top + vy * layout.height / layout.virtualHeight; };
  // The picture's quarter about the party's corner (the entrance at map
  // point (20, 30)) against its far bottom-right quarter.
  struct Count {
    int map = 0, black = 0, all = 0;
  };
  auto count = [&](const ScreenPicture& shown, int vx, int vy, int w, int h) {
    Count c;
    for (int y = wy(vy); y < wy(vy + h) && y < shown.height; ++y)
      for (int px = wx(vx); px < wx(vx + w) && px < shown.width; ++px) {
        const uint32_t colour = shown.At(px, y) & 0xFFFFFF;
        c.map += colour == kMapColour;
        c.black += colour == 0;
        ++c.all;
      }
    return c;
  };
  Count nearParty, farCorner;
  const bool seen = run.WaitUntil(
      [&] {
        ScreenPicture shown;
        if (!x.Capture(window, shown)) return false;
        nearParty = count(shown, kPictureLeft, kPictureTop, kPictureWidth / 4, kPictureHeight / 4);
        farCorner = count(shown, kPictureLeft + kPictureWidth * 3 / 4, kPictureTop + kPictureHeight * 3 / 4,
                          kPictureWidth / 4, kPictureHeight / 4);
        return nearParty.map > nearParty.all / 4 && farCorner.black > farCorner.all * 9 / 10;
      },
      60000, "the map's picture near the party and fog in its far corner");
  run.Signal(SIGKILL);
  run.Wait();
  EXPECT_TRUE(seen) << "near the party " << nearParty.map << " map and " << nearParty.black << " black of "
                    << nearParty.all << "; far corner " << farCorner.map << " map and " << farCorner.black
                    << " black of " << farCorner.all << "\n"
                    << run.log();
}

}  // namespace
}  // namespace vortan::testing
