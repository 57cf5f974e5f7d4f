// The world screen's moves of a laid-out view: pans and their inertia, the timed scroll, the saved game's picture, the device reset and platform notice, and the area seam it installs.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>

#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/TileSet.h"
#include "area/viewport/ViewportFixtures.h"
#include "area/viewport/ViewportSeams.h"
#include "framework/core/Options.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/ResourceFormats.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"
#include "ui/MenuEvents.h"
#include "ui/MenuInput.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

// Menus with one item along the left edge of the screen.
class StripMenus : public RecordingMenus {
 public:
  bool IsPointOverMenuItem(int32_t x, int32_t) override { return x < 200; }
};

// A visible 40 x 30 tile area (2560 x 1920 pixels) laid out on its own
// viewport by its set-up over the virtual screen, the pointer off the menus.
struct Scroll : WorldFixture {
  Scroll() {
    SetMenuEngine(&stripMenus);
    dimmResetResourceTable();
    SetOptionString("Graphics", "Show Black Space", "0");
    InstallAreaViewports();
    wedBytes = WedBuilder::Grid(40, 30, "").Build();
    RegisterResource("SCROLL", 1001, wedBytes);
    auto* a = new CGameArea(0);
    a->m_resRef = CResRef("SCROLL");
    EXPECT_TRUE(a->SetTileSet(CResRef("SCROLL"), 0x101, 0, 1));
    game->m_gameAreas[0] = a;
    game->SetVisibleAreaIndex(0);
    host.mouseKnown = true;
    host.mouseX = 400;
    host.mouseY = 200;
    CMeridian::SetZoomLimits(0.5f, 1.4f);
  }
  ~Scroll() {
    CMeridian::SetZoomLimits(minZoom, maxZoom);
    delete game->m_gameAreas[0];
    game->m_gameAreas[0] = nullptr;
    SetAreaViewportFactory(nullptr);
    ui::SetWorldViewport(nullptr);
    dimmResetResourceTable();
    g_nMaxFrameRate = frameRate;
    SetMenuEngine(&menus);
  }
  CGameArea& Area() { return *game->m_gameAreas[0]; }
  CMeridian& View() { return *AreaMeridian(&Area()); }
  CPoint ViewAt() {
    int32_t x = 0, y = 0;
    View().GetViewPosition(x, y);
    return CPoint(x, y);
  }
  StripMenus stripMenus;
  TestAppHost host;
  Bytes wedBytes;
  float minZoom = CMeridian::MinZoom(), maxZoom = CMeridian::MaxZoom();
  int32_t frameRate = g_nMaxFrameRate;
};

TEST(WorldScroll, APanMovesTheViewByTheZoomedMotionUnlessOverAMenu) {
  Scroll f;
  ASSERT_EQ(f.View().m_bDrawReady, 1);
  f.View().SetZoom(1.25f);
  f.View().SetViewPosition(500, 500, false);
  // 8 x 12.5 = 100 and -4 x 12.5 = -50 tenths (no window: its pixels are
  // the virtual screen's).
  EXPECT_TRUE(f.world.SendEventToMenus(ui::MakePanEvent(ui::kEventPan, 8.0f, -4.0f), false));
  EXPECT_EQ(f.ViewAt(), CPoint(490, 505));
  // Motions under a tenth of a pixel move nothing.
  EXPECT_TRUE(f.world.SendEventToMenus(ui::MakePanEvent(ui::kEventPan, 0.07f, 0.07f), false));
  EXPECT_EQ(f.ViewAt(), CPoint(490, 505));
  // Over a menu item the menus get it and the view stays.
  f.host.mouseX = 100;
  EXPECT_FALSE(f.world.SendEventToMenus(ui::MakePanEvent(ui::kEventPan, 8.0f, -4.0f), false));
  EXPECT_EQ(f.ViewAt(), CPoint(490, 505));
}

// Outside events carry any float: the view stays inside its clamp and no
// conversion leaves the int range.
TEST(WorldScroll, ExtremeGestureValuesKeepTheViewInItsClamp) {
  const float huge = 1e30f;
  struct Case {
    uint32_t type;
    float a, b;
  } cases[] = {{ui::kEventPan, huge, -huge}, {ui::kEventPan, NAN, NAN}, {ui::kEventTap, huge, NAN},
               {ui::kEventTap, -huge, huge}, {ui::kEventPanInertia, huge, huge}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Scroll f;
    const SDL_Event e = c.type == ui::kEventTap ? ui::MakeTapEvent(c.type, c.a, c.b) : ui::MakePanEvent(c.type, c.a, c.b);
    f.world.SendEventToMenus(e, false);
    f.world.Draw();
    const CPoint at = f.ViewAt();
    EXPECT_GE(at.x, -f.View().m_viewportRect.right);
    EXPECT_LE(at.x, 40 * 64);
    EXPECT_GE(at.y, -f.View().m_viewportRect.bottom);
    EXPECT_LE(at.y, 30 * 64);
  }
}

TEST(WorldScroll, APanDuringADragSelectionMovesItsPointInstead) {
  Scroll f;
  f.View().SetViewPosition(500, 500, false);
  f.Area().m_bAreaLoaded = 1;
  f.View().m_mouse = CPoint(400, 200);  // the viewport's pointer off the menus too
  f.Area().m_dragRect = CRect(900, 650, 900, 650);
  // The pointer (400, 200) moved by (40, 20): world (940, 720) under the view.
  f.world.SendEventToMenus(ui::MakePanEvent(ui::kEventPan, 40.0f, 20.0f), false);
  EXPECT_EQ(f.ViewAt(), CPoint(500, 500));
  EXPECT_EQ(f.Area().m_dragRect.right, 940);
  EXPECT_EQ(f.Area().m_dragRect.bottom, 720);
}

TEST(WorldScroll, APanWithInertiaKeepsMovingAfterTheReleaseAndStops) {
  Scroll f;
  g_nMaxFrameRate = 10;
  f.View().SetViewPosition(1000, 1000, false);
  // The release itself goes to the menus; the frames pan by 1/10 of the
  // velocity each, decaying by 0.75.
  f.world.SendEventToMenus(ui::MakePanEvent(ui::kEventPanInertia, 400.0f, 0.0f), false);
  EXPECT_EQ(f.ViewAt(), CPoint(1000, 1000));
  f.world.Draw();
  EXPECT_EQ(f.ViewAt(), CPoint(960, 1000));
  EXPECT_FLOAT_EQ(f.world.SavedPanX(), 300.0f);
  f.world.Draw();
  EXPECT_EQ(f.ViewAt(), CPoint(930, 1000));
  int frames = 2;
  while (f.world.SavedPanX() != 0 && frames < 1000) f.world.Draw(), ++frames;
  EXPECT_LT(frames, 1000) << "the inertia ends";
  const CPoint rest = f.ViewAt();
  EXPECT_LT(rest.x, 930);
  EXPECT_GT(rest.x, 1000 - 160 - 1);  // 400 / 10 / (1 - 0.75) at most
  f.world.Draw();
  EXPECT_EQ(f.ViewAt(), rest);
  // Leaving the screen stops the vertical part, coming back both.
  f.world.SendEventToMenus(ui::MakePanEvent(ui::kEventPanInertia, 50.0f, 50.0f), false);
  f.world.OnDeactivate();
  EXPECT_FLOAT_EQ(f.world.SavedPanX(), 50.0f);
  EXPECT_FLOAT_EQ(f.world.SavedPanY(), 0.0f);
  f.world.OnActivate();
  EXPECT_FLOAT_EQ(f.world.SavedPanX(), 0.0f);
  f.world.OnDeactivate();
}

TEST(WorldScroll, StartScrollAimsTheTimedScrollAtTheFramesPace) {
  struct Case {
    int32_t rate;
    int16_t speed, want;
  } cases[] = {{30, 8, 10}, {24, 8, 8}, {60, 1, 2}, {30, 0, 0}, {30, -3, -3}, {30, 30000, int16_t(30000 * 30 / 24)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Scroll f;
    g_nMaxFrameRate = c.rate;
    f.world.StartScroll(900, 700, c.speed);
    EXPECT_EQ(f.View().m_autoScrollTarget, CPoint(900, 700));
    EXPECT_EQ(f.View().m_nAutoScrollSpeed, c.want);
  }
}

TEST(WorldScroll, TheSavedGamesPictureGivesTheViewportItsRectangleAndPositionBack) {
  Scroll f;
  auto* other = new CGameArea(1);
  other->m_resRef = CResRef("SCROLL");
  ASSERT_TRUE(other->SetTileSet(CResRef("SCROLL"), 0x101, 0, 1));
  f.game->m_gameAreas[1] = other;
  CMeridian& view = *AreaMeridian(other);
  view.SetViewPosition(400, 300, false);
  const CRect rect = view.m_viewportRect;
  // Its draw pass moves the view east and changes its rectangle.
  other->m_bAreaLoaded = 1;
  other->m_nKeyboardScroll = 3;
  view.m_viewportRect = CRect(0, 0, 500, 400);
  view.SetViewportRect(CRect(0, 0, 500, 400));
  EXPECT_TRUE(f.world.RenderSaveScreenshot(other, nullptr));
  int32_t x = 0, y = 0;
  view.GetViewPosition(x, y);
  EXPECT_EQ(CPoint(x, y), CPoint(400, 300));
  EXPECT_EQ(view.m_viewportRect, CRect(0, 0, 500, 400));
  EXPECT_NE(view.m_viewportRect, rect);
  // An area with no laid-out viewport is left to the caller.
  CGameArea plain(2);
  EXPECT_FALSE(f.world.RenderSaveScreenshot(&plain, nullptr));
  f.game->m_gameAreas[1] = nullptr;
  delete other;
}

TEST(WorldScroll, ADeviceResetEmptiesTheTileCacheAndANoticeOfZeroClearsTheFocus) {
  Scroll f;
  CTileCache& cache = GameTileCache();
  ASSERT_GT(cache.Capacity(), 0);
  cache.AllocSlot(nullptr, 5);
  ASSERT_GT(cache.UsedSlots(), 0);
  SDL_Event e{};
  e.type = 0x2001;
  f.world.SendEventToMenus(e, false);
  EXPECT_EQ(cache.UsedSlots(), 0);
  // A held press marks the menus' focus.
  e.type = 0x107;
  uint32_t value = 1;
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + 16, &value, 4);
  ui::InputState().capture.pressX = 77;
  f.world.SendEventToMenus(e, false);
  EXPECT_EQ(ui::InputState().capture.pressX, 77);
  value = 0;
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + 16, &value, 4);
  f.world.SendEventToMenus(e, false);
  EXPECT_EQ(ui::InputState().capture.pressX, 0);
}

TEST(WorldScroll, EveryAreaBuiltWhileTheScreenIsInstalledGetsItsUpdateSide) {
  Scroll f;
  f.world.InstallSeams();
  auto area = std::make_unique<CGameArea>(3);
  EXPECT_NE(area->m_pScreens, &area->m_ownScreens);
  f.host.touchUI = true;
  EXPECT_TRUE(area->m_pScreens->IsTouchDevice());
  EXPECT_TRUE(area->m_pScreens->IsWorldScreenActive());  // no screen host: the world is the screen
  f.game->m_gameAreas[3] = area.get();
  f.world.RemoveSeams();
  EXPECT_EQ(area->m_pScreens, &area->m_ownScreens);
  f.game->m_gameAreas[3] = nullptr;
  CGameArea later(4);
  EXPECT_EQ(later.m_pScreens, &later.m_ownScreens);
}

}  // namespace
}  // namespace vortan::testing
