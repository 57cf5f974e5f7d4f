// The viewport's geometry without drawing: transforms, clamping with margins and sidebars, zoom and its easing, key and timed scrolling, shake, lighting.
#include <lua.hpp>

#include <gtest/gtest.h>

#include <new>

#include "area/viewport/Meridian.h"
#include "game/GameServices.h"
#include "screens/EngineLinks.h"
#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "framework/core/Clock.h"
#include "framework/resources/ResourceFormats.h"
#include "area/viewport/ViewportFixtures.h"
#include "screens/GameCursor.h"
#include "screens/ScreenWorld.h"
#include "support/ResourceFixtures.h"
#include "ui/MenuEngine.h"
#include "ui/WorldGuiSeam.h"

namespace vortan::testing {
namespace {

// The cursor made anew in place (it holds a sound, which is not copied;
// the links keep its address).
void FreshCursor(CGameCursor& cursor) {
  cursor.~CGameCursor();
  new (&cursor) CGameCursor();
}

// Menus for the clamp's margins: a set of names on the stack and whether
// the point is over an item.
class FakeMenus : public NullMenuEngine {
 public:
  bool IsMenuOnStack(const char* name) override {
    for (const std::string& m : stack)
      if (m == name) return true;
    return false;
  }
  bool IsPointOverMenuItem(int32_t, int32_t) override { return overItem; }
  bool PushMenuByName(const char* name) override {
    stack.emplace_back(name);
    return true;
  }
  bool PopMenuByName(const char* name) override {
    for (auto it = stack.begin(); it != stack.end(); ++it)
      if (*it == name) {
        stack.erase(it);
        return true;
      }
    return false;
  }
  std::vector<std::string> stack;
  bool overItem = false;
};

class ViewportGeometry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResetProcessContext();
    LuaStartup();
  }
  static void TearDownTestSuite() { ResetProcessContext(); }
  void SetUp() override {
    dimmResetResourceTable();
    SetMenuEngine(&menus);
    SetClock(&clock);
    const GameServices services{.world = &world, .cursor = &cursor};
    SetGameServicesForTest(&services);
    CMeridian::SetScreenSize(1024, 768, 768);
    SetOptionString("Graphics", "Show Black Space", "1");
    SetOptionString("Graphics", "Zoom Lock", "0");
  }
  void TearDown() override {
    SetMenuEngine(nullptr);
    SetClock(nullptr);
    SetGameServicesForTest(nullptr);
    dimmResetResourceTable();
    CMeridian::SetScreenSize(1024, 768, 768);
  }
  // A loaded viewport over an area of w x h tiles, showing `rect`.
  void Load(int32_t w, int32_t h, const CRect& rect = CRect(0, 0, 1024, 768)) {
    wedBytes = WedBuilder::Grid(w, h, "").Build();
    wed = dynamic_cast<CWedResource*>(RegisterResource("GEOM", 1001, wedBytes));
    ASSERT_NE(wed, nullptr);
    ASSERT_EQ(m.LoadTileSet(wed, 0, CMeridian::kDay), 1);
    ASSERT_EQ(m.InitViewport(rect), 1);
  }

  FakeMenus menus;
  ManualClock clock;
  CGameCursor cursor;
  CScreenWorld world;
  Bytes wedBytes;
  CWedResource* wed = nullptr;
  CMeridian m;
};

TEST_F(ViewportGeometry, NothingBeforeATileSetIsLoaded) {
  EXPECT_EQ(m.InitViewport(CRect(0, 0, 10, 10)), 0);
  EXPECT_EQ(m.SetViewportRect(CRect(0, 0, 10, 10)), 0);
  EXPECT_EQ(m.LoadTileSet(nullptr, 0, 1), 0);
  EXPECT_EQ(m.UnloadTileSet(), 0);
}

TEST_F(ViewportGeometry, TransformsBothWays) {
  Load(40, 30, CRect(100, 50, 900, 650));
  m.SetViewPosition(300, 200, true);
  EXPECT_EQ(m.WorldToScreen(310, 205), CPoint(110, 55));
  EXPECT_EQ(m.WorldToScreen(299, 200), CPoint(-1, -1));
  EXPECT_EQ(m.WorldToScreen(1100, 800), CPoint(900, 650)) << "bounds are inclusive";
  EXPECT_EQ(m.ScreenToWorld(CPoint(110, 55)), CPoint(310, 205));
  EXPECT_EQ(m.ScreenToWorld(CPoint(99, 55)), CPoint(-1, -1));
  menus.overItem = true;
  EXPECT_EQ(m.ScreenToWorld(CPoint(110, 55)), CPoint(-1, -1)) << "the mouse over a menu item";
  EXPECT_EQ(m.ScreenToWorldScaled(CPoint(110, 55)), CPoint(310, 205)) << "no bounds test, no menu test";
  menus.overItem = false;
  // Zoomed out twice: the viewport rectangle doubles, points scale into it.
  m.SetZoom(2.0f);
  EXPECT_EQ(m.m_viewportRect, CRect(200, 100, 1800, 1300));
  EXPECT_EQ(m.ApplyZoomToPoint(CPoint(100, 50)), CPoint(200, 100));
  EXPECT_EQ(m.ApplyZoomToPoint(CPoint(500, 350)), CPoint(1000, 700));
  const CPoint v = m.m_viewPosition;
  EXPECT_EQ(m.ScreenToWorldScaled(CPoint(500, 350)), CPoint(v.x + 800, v.y + 600));
  // An empty base rectangle gives back the point and fits nothing.
  m.m_baseRect = CRect(5, 5, 5, 5);
  EXPECT_EQ(m.ApplyZoomToPoint(CPoint(17, 19)), CPoint(17, 19));
  m.ZoomToFitSize(100, 100);
  EXPECT_FLOAT_EQ(m.m_fZoom, 2.0f);
}

TEST_F(ViewportGeometry, ClampKeepsTheViewOnTheAreaWithMargins) {
  struct Case {
    const char* name;
    bool black;
    int32_t areaTiles[2];
    CPoint ask, expect;
  } cases[] = {
      {"black space lets half a view past each edge", true, {40, 30}, {-600, -500}, {-512, -384}},
      {"black space, far side", true, {40, 30}, {5000, 5000}, {2560 - 1024 + 512, 1920 - 768 + 384}},
      {"no black space", false, {40, 30}, {-5, -5}, {0, 0}},
      {"no black space, far side", false, {40, 30}, {5000, 5000}, {2560 - 1024, 1920 - 768}},
      {"a small area is centred", false, {4, 3}, {100, 100}, {(256 - 1024) / 2, (192 - 768) / 2}},
  };
  for (const Case& c : cases) {
    SetOptionString("Graphics", "Show Black Space", c.black ? "1" : "0");
    Load(c.areaTiles[0], c.areaTiles[1]);
    FreshCursor(cursor);
    m.SetViewPosition(c.ask.x, c.ask.y, true);
    EXPECT_EQ(m.m_viewPosition, c.expect) << c.name;
    EXPECT_EQ(m.m_smoothX, int64_t(c.expect.x) * 10000) << c.name;
    EXPECT_EQ(cursor.m_nKind, 6) << c.name << ": a clamp shows the blocked cursor";
  }
  Load(40, 30);
  FreshCursor(cursor);
  m.SetViewPosition(10, 10, true);
  EXPECT_EQ(m.m_viewPosition, CPoint(10, 10));
  EXPECT_EQ(cursor.m_nSetCount, 0u);
}

TEST_F(ViewportGeometry, SidebarsAndBarsWidenTheMarginsThroughTheScript) {
  SetOptionString("Graphics", "Show Black Space", "0");
  Load(40, 30);
  lua_State* L = LuaState();
  ASSERT_NE(L, nullptr);
  ASSERT_EQ(luaL_dostring(L, "function Meridian_GetArea(name)\n"
                             "  if name == 'leftSidebarBackground' then return 0, 0, 100, 700 end\n"
                             "  if name == 'rightSidebarBackground' then return 0, 0, 50, 700 end\n"
                             "  if name == 'messagesRect' then return 0, 0, 300, 40 end\n"
                             "  error('no such item')\n"
                             "end"),
            0);
  menus.stack = {"LEFT_SIDEBAR", "RIGHT_SIDEBAR", "WORLD_ACTIONBAR", "WORLD_MESSAGES"};
  m.SetViewPosition(-1000, -1000, true);
  EXPECT_EQ(m.m_viewPosition, CPoint(-100, 0));
  m.SetViewPosition(5000, 5000, true);
  EXPECT_EQ(m.m_viewPosition, CPoint(2560 - 1024 + 50, 1920 - 768 + 60 + 40));
  // A hidden interface drops the sidebars and the action bar.
  WorldGuiHiddenFlag() = true;
  m.SetViewPosition(-1000, 5000, true);
  EXPECT_EQ(m.m_viewPosition, CPoint(0, 1920 - 768 + 40));
  WorldGuiHiddenFlag() = false;
  // A script error or a non-number reads as 0, and drawing goes on.
  menus.stack = {"WORLD_DIALOG"};
  m.SetViewPosition(5000, 5000, true);
  EXPECT_EQ(m.m_viewPosition, CPoint(2560 - 1024, 1920 - 768));
  ASSERT_EQ(luaL_dostring(L, "function Meridian_GetArea(name) return 'a', {}, nil, 'x' end"), 0);
  menus.stack = {"LEFT_SIDEBAR"};
  m.SetViewPosition(-1000, 0, true);
  EXPECT_EQ(m.m_viewPosition, CPoint(0, 0));
  EXPECT_EQ(lua_gettop(L), 0);
  ASSERT_EQ(luaL_dostring(L, "Meridian_GetArea = nil"), 0);
}

TEST_F(ViewportGeometry, ZoomLandsOnItsLimitsAndEases) {
  Load(40, 30);
  m.ChangeZoomBy(10.0f);
  EXPECT_FLOAT_EQ(m.m_fZoom, 3.0f);
  m.ChangeZoomBy(-10.0f);
  EXPECT_FLOAT_EQ(m.m_fZoom, 0.5f);
  EXPECT_EQ(m.m_viewportRect, CRect(0, 0, 512, 384));
  // A wider screen lowers both limits.
  CMeridian::SetScreenSize(2048, 768, 768);
  EXPECT_FLOAT_EQ(CMeridian::MinZoom(), 0.25f);
  EXPECT_FLOAT_EQ(CMeridian::MaxZoom(), 1.5f);
  // An explicit zoom holds until the lock is cleared; then it eases back.
  m.SetZoom(0.4f);
  EXPECT_FLOAT_EQ(m.m_fZoom, 0.4f);
  m.EaseZoom();
  EXPECT_FLOAT_EQ(m.m_fZoom, 0.4f);
  m.SetZoom(0.0f);
  m.EaseZoom();
  EXPECT_NEAR(m.m_fZoom, 0.475f, 1e-6);
  m.EaseZoom();
  EXPECT_NEAR(m.m_fZoom, 0.5125f, 1e-6);
  EXPECT_EQ(m.m_bZoomLocked, 0);
  // Zoom disabled: 1.0, and the saved zoom comes back.
  m.EnableZoom(false);
  EXPECT_FLOAT_EQ(m.m_fZoom, 1.0f);
  m.SetZoom(2.0f);
  EXPECT_FLOAT_EQ(m.m_fZoom, 1.0f);
  m.EnableZoom(true);
  EXPECT_NEAR(m.m_fZoom, 0.5125f, 1e-6);
  SetOptionString("Graphics", "Zoom Lock", "1");
  m.SetZoom(0.8f);
  EXPECT_FLOAT_EQ(m.m_fZoom, 1.0f);
}

TEST_F(ViewportGeometry, KeyScrollingOnTheClock) {
  Load(40, 30);
  m.SetViewPosition(500, 500, true);
  clock.now = 1000;
  m.ScrollByDirection(0);  // takes the tick
  // Speed 40 at zoom 1: k = 40 / (3 + 1 - 1) = 13; 100 ms right moves
  // 100 * 10000 * 13 / 50 / 10000 = 26 pixels.
  clock.now = 1100;
  m.ScrollByDirection(3);
  EXPECT_EQ(m.m_viewPosition, CPoint(526, 500));
  clock.now = 1200;
  m.ScrollByDirection(5);  // vertical steps are three quarters
  EXPECT_EQ(m.m_viewPosition, CPoint(526, 519));
  clock.now = 1300;
  m.ScrollByDirection(8);
  EXPECT_EQ(m.m_viewPosition, CPoint(506, 506));  // 19.5 and 13 pixels, truncated
  // A step never covers more than 500 ms, nor a clock that went back.
  clock.now = 100000;
  m.ScrollByDirection(7);
  EXPECT_EQ(m.m_viewPosition, CPoint(506 - 130, 506));
  // Directions 0 and 9 neither move nor cancel a timed scroll; others do.
  m.StartAutoScroll(CPoint(900, 900));
  for (uint8_t d : {0, 9}) {
    m.ScrollByDirection(d);
    EXPECT_EQ(m.m_autoScrollTarget, CPoint(900, 900)) << int(d);
  }
  m.ScrollByDirection(1);
  EXPECT_EQ(m.m_autoScrollTarget, CPoint(-1, -1));
  // Past max + 1 the factor is 0: the view stands (no division by zero).
  m.m_fZoom = 4.0f;
  const CPoint before = m.m_viewPosition;
  clock.now += 100;
  m.ScrollByDirection(3);
  EXPECT_EQ(m.m_viewPosition, before);
}

TEST_F(ViewportGeometry, TimedScrollArrivesOrStalls) {
  SetOptionString("Graphics", "Show Black Space", "0");
  Load(40, 30);
  m.SetViewPosition(0, 0, true);
  clock.now = 0;
  m.m_nAutoScrollSpeed = 20;
  m.StartAutoScroll(CPoint(300, 0));
  int frames = 0;
  while (m.m_autoScrollTarget.x != -1 && frames < 100) {
    clock.now += 20;
    m.MoveView(0, 0);
    ++frames;
  }
  EXPECT_EQ(m.m_viewPosition, CPoint(300, 0));
  // A target beyond the clamp: the clamp rewrites the target on the clamped
  // axis, so the scroll ends; a target it cannot reach stalls out.
  m.m_autoScrollTarget = CPoint(-1, -1);
  m.SetViewPosition(2560 - 1024, 0, true);
  m.m_autoScrollTarget = CPoint(3000, 0);
  frames = 0;
  while (m.m_autoScrollTarget.x != -1 && frames < 100) {
    clock.now += 20;
    m.AutoScrollStep(3000, 0, 20);
    ++frames;
  }
  EXPECT_EQ(frames, 11) << "ten frames without movement, cancelled on the eleventh";
  // Speed 0 jumps; a negative speed moves a share of the distance.
  m.AutoScrollStep(100, 80, 0);
  EXPECT_EQ(m.m_viewPosition, CPoint(100, 80));
  m.AutoScrollStep(200, 180, -4);
  EXPECT_EQ(m.m_viewPosition, CPoint(125, 105));
}

TEST_F(ViewportGeometry, ShakeOfDurationZeroActsAsOne) {
  Load(40, 30);
  m.StartScreenShake(1, 0, CPoint(3, -2));
  EXPECT_EQ(m.m_shakeAmplitude, CPoint(3072, -2048));
  EXPECT_EQ(m.m_shakeDecay, CPoint(3072, 2048));
  m.StartScreenShake(1, 4, CPoint(3, 0));
  EXPECT_EQ(m.m_shakeDecay, CPoint(768, 0));
}

TEST_F(ViewportGeometry, MessageScreenShowsUntilItsEndTick) {
  Load(4, 3);
  clock.now = 1000;
  m.ShowMessageScreen(CResRef("MSGPIC"), 1234, 500);
  EXPECT_EQ(CMeridian::MessageScreenShown(), 1);
  EXPECT_EQ(CMeridian::MessageScreenEnd(), 1500u);
  EXPECT_EQ(m.RenderMessageScreen(nullptr), 2);
  EXPECT_EQ(menus.stack, std::vector<std::string>{"MESSAGE_SCREEN"});
  lua_getglobal(LuaState(), "messageScreenText");
  EXPECT_EQ(lua_tointeger(LuaState(), -1), 1234);
  lua_pop(LuaState(), 1);
  clock.now = 1499;
  m.Update();
  EXPECT_EQ(CMeridian::MessageScreenShown(), 1);
  clock.now = 1500;
  m.Update();
  EXPECT_EQ(CMeridian::MessageScreenShown(), 0);
  EXPECT_TRUE(menus.stack.empty());
  // Until closed: only a text of -1 closes it.
  m.ShowMessageScreen(CResRef("MSGPIC"), 5, -1);
  clock.now = 100000;
  m.Update();
  EXPECT_EQ(CMeridian::MessageScreenShown(), 1);
  m.m_nMessageText = -1;
  EXPECT_EQ(m.RenderMessageScreen(nullptr), 0);
  EXPECT_EQ(CMeridian::MessageScreenShown(), 0);
  // The suite's tests share the state: the text's global goes again.
  lua_pushnil(LuaState());
  lua_setglobal(LuaState(), "messageScreenText");
}

TEST_F(ViewportGeometry, MarkersDrawOnlyWhileTargetingOverTheView) {
  Load(40, 30, CRect(0, 0, 640, 480));
  m.AddCircleMarker(0, 0, 30, 0xFF00FF00);
  m.AddLineMarker(100, 100, 0, 0, 0xFFFFFFFF);
  m.AddRectMarker(200, 100, 20, 10, 0xFFFF0000);
  m.AddConeMarker(300, 200, 40, 90, 0xFF0000FF);
  m.m_mouse = CPoint(320, 240);
  EXPECT_EQ(m.RenderMarkers(nullptr), 0) << "not targeting";
  world.m_nCursorMode = 20;
  EXPECT_EQ(m.RenderMarkers(nullptr), 4);
  m.m_mouse = CPoint(700, 240);
  EXPECT_EQ(m.RenderMarkers(nullptr), 0) << "the mouse off the view";
  m.ClearMarkers();
  m.m_mouse = CPoint(320, 240);
  EXPECT_EQ(m.RenderMarkers(nullptr), 0);
  world.m_nCursorMode = 0;
}

TEST(ViewportLighting, TintsOfDawnDuskCapAndFlash) {
  CMeridian m;
  m.m_areaFlags = CMeridian::kFlagDayNight;
  struct Case {
    uint8_t progress;
    uint32_t tint;
  } dawn[] = {{0, 0xC86464}, {127, LerpColour(0xFFC8B4, 0xC86464, 254)}, {128, 0xFFC8B4},
              {255, LerpColour(0xFFFFFF, 0xFFC8B4, 254)}};
  for (const Case& c : dawn) {
    m.SetDawnProgress(c.progress, false);
    EXPECT_EQ(m.m_dayNightTint, c.tint) << int(c.progress);
    EXPECT_EQ(m.ComputeTint(false), c.tint);
  }
  EXPECT_EQ(LerpColour(0xFFC8B4, 0xC86464, 254), 0xFEC7B3u) << "127 is nearly the dawn colour";
  EXPECT_EQ(LerpColour(0xFFFFFF, 0xFFC8B4, 254), 0xFFFEFEu) << "255 is nearly white";
  m.SwitchToDayLighting();
  EXPECT_EQ(m.m_dayNightTint, 0xFFFFFFu);
  EXPECT_EQ(m.GetAmbient(), 0x6E6E6Eu);
  m.m_lightCap = 0xB4B4B4;
  EXPECT_EQ(m.ComputeTint(false), 0xB4B4B4u);
  m.m_flashAddition = 0x646464;
  EXPECT_EQ(m.ComputeTint(false), 0xFFFFFFu) << "0xB4 + 0x64 saturates";
  m.m_lightCap = 0x202020;
  EXPECT_EQ(m.ComputeTint(false), 0x848484u);
  m.SwitchToNightLighting();
  m.m_lightCap = 0xFFFFFF;
  m.m_flashAddition = 0;
  EXPECT_EQ(m.ComputeTint(false), 0xC86464u);
  EXPECT_EQ(m.ComputeTint(true), 0xFFFFFFu) << "the night tile set is dark already";
  EXPECT_EQ(m.GetLightingState(), CMeridian::kNight);
  // Dusk runs from day down to night.
  m.SwitchToDayLighting();
  m.SetDuskProgress(200, false);
  EXPECT_EQ(m.m_dayNightTint, LerpColour(0xFFFFFF, 0xC8C8FF, 144));
  m.SetDuskProgress(0, false);
  EXPECT_EQ(m.m_dayNightTint, 0xC86464u);
  // An area without day and night keeps its tint.
  CMeridian plain;
  for (uint8_t p : {0, 100, 200}) {
    plain.SetDawnProgress(p, true);
    plain.SetDuskProgress(p, true);
    EXPECT_EQ(plain.ComputeTint(false), 0xFFFFFFu);
  }
}

TEST(ViewportLighting, DawnMovieThroughTheWorldScreen) {
  dimmResetResourceTable();
  CScreenWorld world;
  const GameServices services{.world = &world};
  SetGameServicesForTest(&services);
  CMeridian m;
  m.m_areaFlags = CMeridian::kFlagDayNight | CMeridian::kFlagNightTiles;
  m.SwitchToNightLighting();
  // Without the movie resource the lighting switches at once.
  m.SetDawnProgress(130, true);
  EXPECT_TRUE(world.m_movies.empty());
  EXPECT_EQ(m.GetLightingState(), CMeridian::kDay);
  m.PlayDawnMovie(200);
  m.PlayDawnMovie(220);
  EXPECT_EQ(world.m_movies, (std::vector<std::string>{"NITEDAY"})) << "once per transition";
  SetGameServicesForTest(nullptr);
}

}  // namespace
}  // namespace vortan::testing
