// The world screen's input: the pinch within the zoom limits, taps and menus, the middle drag and its zoom reset, a lost focus and the mouse slots' way to the area.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEvents.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

// Menus with one item over the left half of the screen.
class HalfMenus : public RecordingMenus {
 public:
  bool IsPointOverMenuItem(int32_t x, int32_t) override { return x < 512; }
};

struct Input : WorldFixture {
  Input() {
    SetMenuEngine(&halfMenus);
    auto* a = new CGameArea(0);
    a->m_resRef = CResRef("AR0100");
    a->m_areaFlags = 0x01;
    a->m_ownViewport.m_rect = CRect(0, 0, 1024, 768);
    game->m_gameAreas[0] = a;
    game->m_pMasterArea = a;
    game->SetVisibleAreaIndex(0);
    CMeridian::SetZoomLimits(0.5f, 1.4f);
  }
  ~Input() {
    CMeridian::SetZoomLimits(minZoom, maxZoom);
    SetMenuEngine(&menus);
  }
  CGameArea& Area() { return *game->m_gameAreas[0]; }
  CRecordingViewport& Port() { return Area().m_ownViewport; }
  HalfMenus halfMenus;
  float minZoom = CMeridian::MinZoom(), maxZoom = CMeridian::MaxZoom();
};

TEST(WorldInput, APinchZoomsWithinTheLimits) {
  struct Case {
    float start, factor, want;
  } cases[] = {
      {1.0f, 1.2f, 1.2f}, {1.0f, 2.0f, 1.4f}, {1.0f, 0.2f, 0.5f}, {1.0f, 0.0f, 0.5f}, {1.0f, NAN, 0.5f}, {1.0f, INFINITY, 1.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    Input f;
    f.Port().m_fZoom = c.start;
    EXPECT_TRUE(f.world.SendEventToMenus(ui::MakePinchEvent(c.factor), false));
    EXPECT_FLOAT_EQ(f.Port().m_fZoom, c.want);
  }
}

TEST(WorldInput, TheSelectionButtonTogglesTheAreasNextDrag) {
  Input f;
  f.Area().m_dragRect = CRect(1, 2, 3, 4);
  f.world.OnSelectionButtonClick();
  EXPECT_EQ(f.Area().m_nSelectionToggleMode, 1);
  EXPECT_EQ(f.Area().m_dragRect, CRect(-1, -1, -1, -1));
  world::SetGlobalNumber("selectionButtonToggle", 1);
  f.world.OnSelectionButtonClick();
  EXPECT_EQ(f.Area().m_nSelectionToggleMode, 0);
  EXPECT_EQ(world::EvaluateNumber("selectionButtonToggle == false and 1 or 0"), 1);
  // Without a visible area the button does nothing.
  f.game->SetVisibleAreaIndex(-1);
  f.world.OnSelectionButtonClick();
  EXPECT_EQ(f.Area().m_nSelectionToggleMode, 0);
}

TEST(WorldInput, ATapOffTheMenusClicksTheAreaAndOnAMenuItemNever) {
  Input f;
  EXPECT_FALSE(f.world.SendEventToMenus(ui::MakeTapEvent(ui::kEventTap, 100.0f, 100.0f), false));
  EXPECT_EQ(f.Area().m_pressPoint, CPoint(-1, -1));
  EXPECT_TRUE(f.world.SendEventToMenus(ui::MakeTapEvent(ui::kEventTap, 600.0f, 100.0f), false));
  EXPECT_EQ(f.Area().m_pressPoint, CPoint(600, 100));
}

TEST(WorldInput, TheMiddleButtonDragsTheViewAndAClickResetsTheZoom) {
  Input f;
  f.Port().m_fZoom = 1.25f;
  f.Port().m_view = CPoint(500, 500);
  f.world.OnMiddleButtonDown(700, 300);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 700;
  motion.motion.y = 300;
  motion.motion.xrel = 8;
  motion.motion.yrel = -4;
  f.world.SendEventToMenus(motion, false);
  // 8 x 10 x 1.25 = 100 and -4 x 10 x 1.25 = -50, tenths of a pixel.
  EXPECT_EQ(f.Port().m_view, CPoint(490, 505));
  f.world.OnMiddleButtonUp(700, 300);
  EXPECT_FLOAT_EQ(f.Port().m_fZoom, 1.25f);  // dragged: the zoom stays
  EXPECT_EQ(f.world.m_bMiddleButtonDown, 0);
  // Over a menu item the motion drags nothing.
  f.world.OnMiddleButtonDown(100, 300);
  motion.motion.x = 100;
  f.world.SendEventToMenus(motion, false);
  EXPECT_EQ(f.Port().m_view, CPoint(490, 505));
  // A click without a drag resets the zoom, but not in a dialog.
  f.game->m_nInteractionMode = 0x502;
  f.world.OnMiddleButtonUp(100, 300);
  EXPECT_FLOAT_EQ(f.Port().m_fZoom, 1.25f);
  f.game->m_nInteractionMode = -1;
  f.world.OnMiddleButtonDown(100, 300);
  f.world.OnMiddleButtonUp(100, 300);
  EXPECT_FLOAT_EQ(f.Port().m_fZoom, 1.0f);
}

TEST(WorldInput, ALostFocusStopsTheEdgeScrolling) {
  Input f;
  f.Area().m_nScrollDirection = 3;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MOVED;
  f.world.SendEventToMenus(e, false);
  EXPECT_EQ(f.Area().m_nScrollDirection, 3);
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  f.world.SendEventToMenus(e, false);
  EXPECT_EQ(f.Area().m_nScrollDirection, 0);
}

TEST(WorldInput, TheMouseButtonsReachTheAreaOnlyWhileTheWorldTakesInput) {
  Input f;
  f.world.OnLeftButtonDown(640, 200);
  EXPECT_EQ(f.Area().m_pressPoint, CPoint(640, 200));
  f.Area().m_pressPoint = CPoint(-1, -1);
  f.game->m_nInteractionMode = 0x502;  // a dialog: bit 0 clear
  f.world.OnLeftButtonDown(640, 200);
  EXPECT_EQ(f.Area().m_pressPoint, CPoint(-1, -1));
  f.game->m_nInteractionMode = -1;
  f.game->SetVisibleAreaIndex(0xFF);
  f.world.OnLeftButtonDown(640, 200);  // no visible area: only the cursor
  EXPECT_EQ(f.Area().m_pressPoint, CPoint(-1, -1));
}

}  // namespace
}  // namespace vortan::testing
