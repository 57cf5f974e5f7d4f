// The area's draw order, fade, selection shapes, and its light and height look-ups over the generator's maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "support/LuaScope.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// An object that writes its layer into a shared log when drawn.
class DrawnObject : public CAreaObject {
 public:
  DrawnObject(std::vector<std::string>& log, std::string name)
      : CAreaObject(CAreaObject::kTypeAnimation), m_log(log), m_name(std::move(name)) {}
  void Render(CGameArea*, void*) override { m_log.push_back(m_name); }
  std::vector<std::string>& m_log;
  std::string m_name;
};

struct DrawnArea {
  DrawnArea() {
    for (int layer : {0, 1, 2, 3})
      b.Place(std::make_unique<DrawnObject>(view.m_calls, "layer " + std::to_string(layer)), 50, 50, uint8_t(layer));
    b.area->SortObjectsByY();
    b.area->m_pDrawViewport = &view;
  }
  std::vector<std::string> Frame() {
    view.m_calls.clear();
    b.area->Render(nullptr);
    return view.m_calls;
  }
  AreaBuilder b;
  CRecordingDrawViewport view;
};

TEST(AreaDraw, LayersTilesAndOverlaysInTheirOrder) {
  DrawnArea d;
  EXPECT_EQ(d.Frame(), (std::vector<std::string>{"scroll 0", "layer 3", "tiles 0", "fog", "layer 1", "layer 0",
                                                 "layer 2", "markers", "explored mask", "weather"}));
  // The message screen (tiles answer 2) ends the frame after the tiles.
  d.view.m_nTilesAnswer = 2;
  EXPECT_EQ(d.Frame(), (std::vector<std::string>{"scroll 0", "layer 3", "tiles 0"}));
  d.view.m_nTilesAnswer = 1;
  // A keyboard direction scrolls before an edge direction; an auto-scroll
  // target moves the view unless a direction is given.
  d.b.area->m_nScrollDirection = 3;
  d.b.area->m_nKeyboardScroll = 6;
  EXPECT_EQ(d.Frame().front(), "scroll 6");
  d.b.area->m_nKeyboardScroll = 0;
  d.view.m_autoScroll = {100, 100};
  EXPECT_EQ(d.Frame().front(), "scroll 3");
  d.b.area->m_nScrollDirection = 9;
  EXPECT_EQ(d.Frame().front(), "scroll target");
  // Not loaded: nothing.
  d.b.area->m_bAreaLoaded = 0;
  EXPECT_TRUE(d.Frame().empty());
  d.b.area->m_bAreaLoaded = 1;  // so that its objects leave it at the end
}

TEST(AreaDraw, AFadeGivesOneOpaqueFrameThenRisingTransparency) {
  DrawnArea d;
  d.b.area->SetFade(3, 3, 0x123456);
  EXPECT_EQ(d.Frame(), (std::vector<std::string>{"fade"}));
  d.Frame();
  d.Frame();
  d.Frame();
  ASSERT_EQ(d.view.m_fades.size(), 3u);
  EXPECT_EQ(d.view.m_fades[0].transparency, 0);
  EXPECT_EQ(d.view.m_fades[1].transparency, 255 - 2 * 255 / 3);
  EXPECT_EQ(d.view.m_fades[2].transparency, 255 - 255 / 3);
  EXPECT_EQ(d.view.m_fades[2].colour, 0x123456u);
  EXPECT_EQ(d.b.area->m_nFadeFrames, 0);
}

TEST(AreaDraw, FirstFramesOfAShownAreaRefreshTilesAndRestartTime) {
  CMerGame game;
  DrawnArea d;
  d.view.m_bCachedTiles = true;
  d.b.area->m_nScrollHold = 8;
  d.b.area->m_nWindSpeed = 200;
  game.GetWorldTimer().StopTime();
  const std::vector<std::string> calls = d.Frame();
  EXPECT_EQ(calls.front(), "invalidate");
  EXPECT_EQ(d.b.area->m_ownViewScreens.m_nWindStrength, 200);
  EXPECT_EQ(d.b.area->m_nScrollHold, 0);
  EXPECT_TRUE(game.GetWorldTimer().m_active);
  // A paused world stays stopped.
  game.GetWorldTimer().StopTime();
  d.b.area->m_nScrollHold = 8;
  d.b.area->m_ownViewScreens.m_bPaused = true;
  d.Frame();
  EXPECT_FALSE(game.GetWorldTimer().m_active);
}

TEST(AreaDraw, AreaMapAndDebugOverlaysByScreenKeysAndOptions) {
  ScopedLuaState lua;  // the options live in the Lua state
  DrawnArea d;
  CAreaViewScreens& screens = d.b.area->m_ownViewScreens;
  screens.m_bAreaMapActive = true;
  const std::vector<std::string> calls = d.Frame();
  EXPECT_EQ(calls.back(), "outline " + std::to_string(0xFF00));
  EXPECT_EQ(d.view.m_rects.back(), d.view.m_rect);
  screens.m_bAreaMapActive = false;
  // The search-map pictures need their option and their key.
  screens.m_bShift = true;
  d.Frame();
  EXPECT_TRUE(screens.m_searchMapDraws.empty());
  SetOptionString("Game Options", "Render Search Map", "1");
  SetOptionString("Game Options", "Render Dynamic Search Map", "1");
  d.Frame();
  screens.m_bShift = false;
  screens.m_bCtrl = true;
  d.Frame();
  EXPECT_EQ(screens.m_searchMapDraws, (std::vector<bool>{false, true}));
  SetOptionString("Game Options", "Render Search Map", "0");
  SetOptionString("Game Options", "Render Dynamic Search Map", "0");
}

// The mouse the screens' stand-in reports: its own when set, else the
// application's last one, else none (-1, -1).
TEST(AreaDraw, TheMouseIsTheStandInsOwnThenTheApplications) {
  CAreaViewScreens screens;
  EXPECT_EQ(screens.GetMousePosition(), CPoint(-1, -1));
  TestAppHost host;
  EXPECT_EQ(screens.GetMousePosition(), CPoint(-1, -1));  // the host knows none
  host.mouseKnown = true;
  host.mouseX = 300, host.mouseY = 200;
  EXPECT_EQ(screens.GetMousePosition(), CPoint(300, 200));
  screens.m_mouse = CPoint(-1, 40);
  EXPECT_EQ(screens.GetMousePosition(), CPoint(-1, 40));
}

TEST(AreaDraw, SelectionRectangleAndEllipseButNotForAClick) {
  CMerGame game;
  DrawnArea d;
  CGameArea& a = *d.b.area;
  const uint32_t green = 0xFF00;
  struct Case {
    uint16_t mode;
    CRect drag;
    bool drawn;
  } cases[] = {
      {0, {100, 100, 108, 92}, false},   // a click: at most 8 each way
      {0, {100, 100, 150, 130}, true},   //
      {0, {150, 130, 100, 100}, true},   // dragged up and left: the same rectangle
      {0, {100, 100, 109, 100}, true},   // 9 pixels one way suffice
      {3, {100, 100, 130, 140}, true},   // the ellipse of formation dragging
      {1, {100, 100, 150, 130}, false},  // other input modes draw nothing
  };
  for (const Case& c : cases) {
    game.m_nInputMode = c.mode;
    a.m_dragRect = c.drag;
    a.m_pressPoint = {c.drag.left, c.drag.top};
    d.view.m_rects.clear();
    d.view.m_ellipses.clear();
    d.Frame();
    EXPECT_EQ(d.view.m_rects.size() + d.view.m_ellipses.size(), c.drawn ? 1u : 0u) << c.drag.right;
  }
  a.m_dragRect = {150, 130, 100, 100};
  game.m_nInputMode = 0;
  d.Frame();
  ASSERT_EQ(d.view.m_rects.size(), 1u);
  EXPECT_EQ(d.view.m_rects[0], CRect(100, 100, 150, 130));
  EXPECT_NE(std::find(d.view.m_calls.begin(), d.view.m_calls.end(), "rect " + std::to_string(green)),
            d.view.m_calls.end());
  // r = (int)((int)sqrt(30² + (40 * 4 / 3)²) + 0.5) = 60, vertical 45.
  a.m_dragRect = {100, 100, 130, 140};
  a.m_pressPoint = {100, 100};
  game.m_nInputMode = 3;
  d.Frame();
  ASSERT_EQ(d.view.m_ellipses.size(), 1u);
  EXPECT_EQ(d.view.m_ellipses[0].centre, CPoint(100, 100));
  EXPECT_EQ(d.view.m_ellipses[0].radii, CPoint(60, 45));
}

class AreaLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"light", "night", "height"}) {
      keep.push_back(GeneratedFixture("area-draw", std::string(f) + ".bmp"));
    }
    RegisterResource("DRAWLM", 1, keep[0]);
    RegisterResource("DRAWLN", 1, keep[1]);
    RegisterResource("DRAWHT", 1, keep[2]);
    b.area->SetAreaSize(64, 24);
    b.area->m_pDrawViewport = &view;
  }
  static uint32_t Bgr(int r, int g, int bl) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(bl) << 16; }
  std::vector<Bytes> keep;
  AreaBuilder b;
  CRecordingDrawViewport view;
};

TEST_F(AreaLookups, LightIsBilinearAndTheFarEdgesUseTheEdgeCell) {
  CGameArea& a = *b.area;
  EXPECT_EQ(a.GetLightingAt({5, 5}, 0), 0xFFFFFFu) << "no light map";
  a.m_lightBitmap.SetResRef(CResRef("DRAWLM"));
  struct Case {
    CPoint p;
    uint32_t colour;
  } cases[] = {
      {{0, 0}, Bgr(16, 32, 48)},
      {{8, 0}, Bgr(48, 64, 80)},     // halfway to the right cell
      {{8, 6}, Bgr(64, 127, 80)},    // the middle of four cells
      {{40, 0}, Bgr(200, 100, 50)},  // the right edge cell leans on itself
      {{0, 18}, Bgr(160, 128, 96)},  // the lower edge cell too
      {{47, 23}, Bgr(255, 255, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(a.GetLightingAt(c.p, 0), c.colour) << c.p.x << "," << c.p.y;
  EXPECT_EQ(a.GetLightingAt({8, 6}, 2), 0xFFFFFFu) << "mode 2 is unlit";
  // The night map counts only with the viewport's own flags.
  a.m_pNightLightBitmap = std::make_unique<CVidBitmap>(CResRef("DRAWLN"));
  EXPECT_EQ(a.GetLightingAt({0, 0}, 0), Bgr(16, 32, 48));
  view.m_bOwnLighting = true;
  view.m_nLightingFlags = 2;
  EXPECT_EQ(a.GetLightingAt({0, 0}, 0), Bgr(20, 40, 60));
  view.m_nLightingFlags = 3;
  view.m_nBlend = 128;
  EXPECT_EQ(a.GetLightingAt({0, 0}, 0), Bgr((16 * 128 + 20 * 127) >> 8, (32 * 128 + 40 * 127) >> 8,
                                            (48 * 128 + 60 * 127) >> 8));
}

TEST_F(AreaLookups, HeightIsEightLessTheMapLimitedAndLowerWhereACreatureLies) {
  CGameArea& a = *b.area;
  EXPECT_EQ(a.GetHeightOffset({5, 5}, 1), 0) << "no height map";
  a.m_heightBitmap.SetResRef(CResRef("DRAWHT"));
  struct Case {
    CPoint p;
    uint8_t mode;
    int32_t offset;
  } cases[] = {
      {{5, 5}, 1, 7},    // value 0: 8 limited to 7
      {{20, 5}, 1, 0},   // value 8
      {{40, 5}, 1, -7},  // value 16: -8 limited to -7
      {{50, 5}, 1, 5},   // value 3
      {{64, 24}, 1, 5},  // the far corner is inside and reads the last cell
      {{65, 5}, 1, 0},   // outside the area
      {{-1, 5}, 1, 0},
      {{5, 5}, 2, 0},    // mode 2: none
  };
  for (const Case& c : cases) EXPECT_EQ(a.GetHeightOffset(c.p, c.mode), c.offset) << c.p.x << "," << c.p.y;
  // A walking creature over a marked cell pair sinks by 7, at most to -7.
  EXPECT_EQ(a.GetHeightOffset({50, 5}, 0), 5);
  a.MarkCellVisited({50, 5});
  a.MarkCellVisited({40, 5});
  EXPECT_EQ(a.GetHeightOffset({50, 5}, 0), -2);
  EXPECT_EQ(a.GetHeightOffset({50, 5}, 1), 5);
  EXPECT_EQ(a.GetHeightOffset({40, 5}, 0), -7);
}

}  // namespace
}  // namespace vortan::testing
