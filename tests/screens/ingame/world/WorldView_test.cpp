// The world screen's view over the visible area: the view rectangle, the zoom limits of a resize, the area-map zoom and its way back, the highlight switch and the party slot the panels show.
#include <gtest/gtest.h>

#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "creature/GameSprite.h"
#include "framework/core/ScreenMetrics.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

// One visible area of 4096 x 3072 pixels under a 1024 x 768 view; the
// virtual screen and the zoom limits come back as they were.
struct View : WorldFixture {
  View() {
    auto* a = new CGameArea(0);
    a->m_resRef = CResRef("AR0100");
    a->m_areaFlags = 0x01;
    a->m_nAreaWidth = 4096;
    a->m_nAreaHeight = 2304;
    a->m_ownViewport.m_rect = CRect(0, 0, 1024, 768);
    game->m_gameAreas[0] = a;
    game->m_pMasterArea = a;
    game->SetVisibleAreaIndex(0);
  }
  ~View() {
    g_nVirtualWidth = width;
    g_nVirtualHeight = height;
    CMeridian::SetZoomLimits(minZoom, maxZoom);
  }
  CRecordingViewport& Port() { return game->m_gameAreas[0]->m_ownViewport; }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) world.UpdateWorld(1);
  }
  int16_t width = g_nVirtualWidth, height = g_nVirtualHeight;
  float minZoom = CMeridian::MinZoom(), maxZoom = CMeridian::MaxZoom();
};

TEST(WorldView, TheViewRectIsTheVisibleAreasOrTheWholeScreen) {
  View f;
  f.Port().m_rect = CRect(0, 0, 800, 500);
  EXPECT_EQ(f.world.GetViewRect(), CRect(0, 0, 800, 500));
  f.game->SetVisibleAreaIndex(0xFF);
  EXPECT_EQ(f.world.GetViewRect(), CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight));
}

TEST(WorldView, AResizeSetsTheZoomLimitsAndKeepsTheZoomsPlaceAndTheCentre) {
  View f;
  CMeridian::SetZoomLimits(0.5f, 1.4f);  // as the program starts
  f.Port().m_fZoom = 1.2f;                // relatively nearer the maximum
  f.Port().m_view = CPoint(1000, 1000);
  g_nVirtualWidth = 2048;
  g_nVirtualHeight = 1536;
  f.world.OnWindowResized(2048, 1536);
  EXPECT_FLOAT_EQ(CMeridian::MinZoom(), 0.25f);
  EXPECT_FLOAT_EQ(CMeridian::MaxZoom(), 1.5f);
  EXPECT_FLOAT_EQ(f.Port().m_fZoom, 1.2f / 1.4f * 1.5f);
  EXPECT_EQ(f.Port().m_view, CPoint(1000, 1000));  // the view rectangle kept its size here
  // Nearer the minimum, the zoom keeps its ratio to the minimum.
  CMeridian::SetZoomLimits(0.2f, 1.5f);
  f.Port().m_fZoom = 0.3f;
  g_nVirtualWidth = 1024;
  g_nVirtualHeight = 768;
  f.world.OnWindowResized(1024, 768);
  EXPECT_FLOAT_EQ(f.Port().m_fZoom, 0.3f / 0.2f * 0.5f);
}

TEST(WorldView, TheAreaMapZoomRunsElevenTicksAndASecondCallReverses) {
  View f;
  world::RunStatement("function Meridian_GetArea(name) return 0, 0, 1024, 0 end");
  f.world.ZoomToAreaMap(1);
  ASSERT_TRUE(f.world.m_zoom.active);
  // 4096 / 1024 against 2304 / 768: the larger factor, 4.
  EXPECT_FLOAT_EQ(f.world.m_zoom.to, 4.0f);
  EXPECT_EQ(f.world.m_zoom.toCentre, CPoint(2048, 1152));
  f.Ticks(3);
  EXPECT_FLOAT_EQ(f.Port().m_fZoom, 1.0f + 0.2f * 3.0f);
  // A second call runs the transition back from where it stands.
  f.world.ZoomToAreaMap(1);
  EXPECT_EQ(f.world.m_zoom.step, 7);
  EXPECT_FLOAT_EQ(f.world.m_zoom.to, 1.0f);
  f.Ticks(3);
  EXPECT_TRUE(f.world.m_zoom.active);
  f.Ticks(1);
  EXPECT_FALSE(f.world.m_zoom.active);
  EXPECT_FLOAT_EQ(f.Port().m_fZoom, 1.0f);
  EXPECT_EQ(f.Port().m_view, CPoint(0, 0));
  // The whole way there takes eleven ticks.
  f.world.ZoomToAreaMap(1);
  f.Ticks(10);
  EXPECT_TRUE(f.world.m_zoom.active);
  f.Ticks(1);
  EXPECT_FALSE(f.world.m_zoom.active);
  EXPECT_FLOAT_EQ(f.Port().m_fZoom, 4.0f);
  EXPECT_EQ(f.Port().m_view, CPoint(2048 - 512, 1152 - 384));
  world::RunStatement("Meridian_GetArea = nil");
}

TEST(WorldView, TheAreaMapZoomStartsOnlyForAChangeItCanMake) {
  struct Case {
    const char* what;
    int32_t areaW, areaH, mapH;
    bool starts;
  } cases[] = {
      {"a factor of 1", 1024, 768, 0, false},
      {"a factor inside (0.999, 1.001)", 1025, 768, 0, false},
      {"a factor just above 1.001", 1026, 768, 0, true},
      {"the height's factor below 0.999", 1000, 767, 0, true},
      {"a map background as high as the view", 4096, 3072, 768, false},
      {"one higher than the view", 4096, 3072, 800, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    View f;
    f.game->m_gameAreas[0]->m_nAreaWidth = c.areaW;
    f.game->m_gameAreas[0]->m_nAreaHeight = c.areaH;
    world::RunStatement("function Meridian_GetArea(name) return 0, 0, 1024, " + std::to_string(c.mapH) + " end");
    f.world.ZoomToAreaMap(1);
    EXPECT_EQ(f.world.m_zoom.active, c.starts);
    EXPECT_FLOAT_EQ(f.Port().m_fZoom, 1.0f);
    world::RunStatement("Meridian_GetArea = nil");
  }
}

TEST(WorldView, TheHighlightSwitchAndTheShownPartySlot) {
  View f;
  f.world.SetHighlightEnabled(true);
  EXPECT_EQ(world::GetGlobalNumber("highlightButtonToggle"), 1);
  EXPECT_TRUE(f.world.IsHighlightActive());
  f.world.SetHighlightEnabled(false);
  EXPECT_FALSE(f.world.IsHighlightActive());
  // Members in slots 1 and 2 (slot 0 resolves to nothing); with no one
  // selected the first that resolves is shown, else the group's first.
  CGameSprite members[2];
  for (int i = 0; i < 2; ++i) {
    int32_t id = -1;
    CObjectRegistry::Add(id, &members[i]);
    members[i].m_id = id;
    f.game->m_characterSlots[i + 1] = id;
    f.game->m_portraitOrder[i + 1] = id;
  }
  f.game->m_characterSlots[0] = 999;
  f.game->m_nPartySize = 3;
  EXPECT_EQ(f.world.GetSelectedPartySlot(), 1);
  EXPECT_EQ(f.world.m_nSelectedSlot, 1);
  // In a session only this player's own members count.
  f.SetRole(1);
  members[0].m_remotePlayerId = 2;
  members[1].m_remotePlayerId = 1;
  EXPECT_EQ(f.world.GetSelectedPartySlot(), 2);
  f.SetRole(0);
  f.game->m_selectionGroup.InsertInPartyOrder(members[1].m_id);
  EXPECT_EQ(f.world.GetSelectedPartySlot(), 2);
  f.game->m_selectionGroup.RemoveAll();
  f.game->m_nPartySize = 0;
  for (int i = 0; i < 3; ++i) f.game->m_characterSlots[i] = f.game->m_portraitOrder[i] = -1;
  for (const CGameSprite& m : members) CObjectRegistry::Remove(m.m_id);
}

}  // namespace
}  // namespace vortan::testing
