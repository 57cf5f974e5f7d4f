// The viewport behind its callers' seams: an area owns one once the program installs it, the area's per-frame calls and the menus' view position reach it, and animations lock and begin its effect surface.
#include <gtest/gtest.h>

#include <memory>

#include "area/GameArea.h"
#include "area/viewport/ViewportFixtures.h"
#include "area/viewport/MeridianAreaDraw.h"
#include "area/viewport/TileSet.h"
#include "area/viewport/ViewportSeams.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "framework/resources/ResourceFormats.h"
#include "game/MerGame.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/draw/Video.h"
#include "render/image/PixelBlocks.h"
#include "support/ResourceFixtures.h"
#include "ui/MenuDraw.h"

namespace vortan::testing {
namespace {

class ViewportSeams : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResetProcessContext();
    LuaStartup();
  }
  static void TearDownTestSuite() { ResetProcessContext(); }
  void SetUp() override {
    dimmResetResourceTable();
    CMeridian::SetScreenSize(1024, 768, 768);
    SetOptionString("Graphics", "Show Black Space", "0");
    InstallAreaViewports();
    wedBytes = WedBuilder::Grid(20, 15, "").Build();
    wed = dynamic_cast<CWedResource*>(RegisterResource("SEAM", 1001, wedBytes));
  }
  void TearDown() override {
    SetAreaViewportFactory(nullptr);
    ui::SetWorldViewport(nullptr);
    dimmResetResourceTable();
  }
  Bytes wedBytes;
  CWedResource* wed = nullptr;
};

TEST_F(ViewportSeams, AnAreaOwnsItsViewportAndItsCallsReachIt) {
  ASSERT_NE(wed, nullptr);
  CGameArea area(0);
  CMeridian* m = AreaMeridian(&area);
  ASSERT_NE(m, nullptr) << "the installed maker gives the area its own viewport";
  EXPECT_EQ(m->m_pArea, &area);
  // Until the set-up gives it a layout, the area's stand-in answers.
  area.m_ownViewport.m_view = CPoint(7, 8);
  area.m_pViewport->SetZoom(1.5f);
  EXPECT_FLOAT_EQ(area.m_ownViewport.m_fZoom, 1.5f);
  int32_t sx = 0, sy = 0;
  area.m_pViewport->GetViewPosition(sx, sy);
  EXPECT_EQ(CPoint(sx, sy), CPoint(7, 8));
  EXPECT_TRUE(area.m_pViewport->IsInViewportRect(CPoint(600, 400)));
  ASSERT_EQ(m->LoadTileSet(wed, 0, CMeridian::kDay), 1);
  ASSERT_EQ(m->InitViewport(CRect(0, 0, 640, 480)), 1);
  m->SetViewPosition(100, 50, true);
  IAreaViewport& v = *area.m_pViewport;
  int32_t x = 0, y = 0;
  v.GetViewPosition(x, y);
  EXPECT_EQ(CPoint(x, y), CPoint(100, 50));
  EXPECT_EQ(v.ScreenToWorld(CPoint(10, 20)), CPoint(110, 70));
  EXPECT_TRUE(v.IsInViewportRect(CPoint(639, 479)));
  EXPECT_FALSE(v.IsInViewportRect(CPoint(640, 0))) << "right and bottom exclusive for the input handlers";
  EXPECT_EQ(v.ClampToViewportRect(CPoint(5000, -7)), CPoint(639, 0));
  // The frame step keeps the area's view size and clears the moved flag.
  area.m_nViewWidth = area.m_nViewHeight = 0;
  v.ScrollStep();
  EXPECT_EQ(area.m_nViewWidth, 640);
  EXPECT_EQ(area.m_nViewHeight, 480);
  EXPECT_EQ(m->m_bPositionChanged, 0);
  // The end of the frame eases the zoom once the lock is cleared.
  m->SetZoom(2.0f);
  m->SetZoom(0.0f);
  v.EndFrame();
  EXPECT_FLOAT_EQ(m->m_fZoom, 1.7f);
  // A zoom asked for from outside (the zoom lock) reaches the viewport.
  v.SetZoom(1.0f);
  EXPECT_FLOAT_EQ(m->m_fZoom, 1.0f);
  EXPECT_FLOAT_EQ(v.GetZoom(), 1.0f);
  v.SetScrollState(3);
  EXPECT_EQ(m->m_nScrollState, 3);
  m->m_bRectChanged = 0;
  v.RequestRedraw();
  EXPECT_EQ(m->m_bRectChanged, 1);
  m->m_residentTiles = CRect(0, 0, 1, 1);
  v.ReleaseTiles();
  EXPECT_EQ(m->m_residentTiles, CRect(-1, -1, -1, -1));

  SetAreaViewportFactory(nullptr);
  CGameArea plain(1);
  EXPECT_EQ(AreaMeridian(&plain), nullptr) << "without the maker an area keeps its stand-in";
  EXPECT_EQ(plain.m_pViewport, &plain.m_ownViewport);
}

// The area's set-up lays its own viewport out over the virtual screen with
// the layout it read, on the game's tile cache; a stand-in stays as it was.
TEST_F(ViewportSeams, TheSetUpsTileLayoutLaysOutTheAreasViewport) {
  const CPoint screen(g_nVirtualWidth, g_nVirtualHeight);
  for (uint8_t lighting : {uint8_t(1), uint8_t(2)}) {
    SCOPED_TRACE(int(lighting));
    CGameArea area(0);
    area.m_areaFlags = 0x40;
    CMeridian* m = AreaMeridian(&area);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->m_bDrawReady, 0);
    ASSERT_TRUE(area.SetTileSet(CResRef("SEAM"), 0x101, 0, lighting));
    EXPECT_EQ(m->m_bDrawReady, 1);
    EXPECT_EQ(m->m_viewportRect, CRect(0, 0, screen.x, screen.y));
    EXPECT_EQ(m->m_pTileCache, &GameTileCache());
    EXPECT_EQ(m->m_nShownLighting, lighting);
    EXPECT_EQ(m->m_areaFlags, 0x40);
    EXPECT_EQ(m->m_nAreaWidth, 20 * 64);
    EXPECT_EQ(area.m_pViewport->GetViewportRect(), CRect(0, 0, screen.x, screen.y));
  }
  SetAreaViewportFactory(nullptr);
  CGameArea plain(1);
  ASSERT_TRUE(plain.SetTileSet(CResRef("SEAM"), 0x101, 0, 1));
  EXPECT_EQ(plain.m_ownViewport.m_rect, CRect(0, 0, 640, 480));
}

// The game's cutscene mode reaches the visible area's own viewport: zooming
// is off for the cutscene (factor 1.0 shown) and the chosen factor returns
// when it ends; the second cutscene mode leaves the zoom alone.
TEST_F(ViewportSeams, ACutsceneSwitchesTheVisibleAreasZoomOffAndBack) {
  ASSERT_NE(wed, nullptr);
  CGameArea area(0);
  CMeridian* m = AreaMeridian(&area);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->LoadTileSet(wed, 0, CMeridian::kDay), 1);
  ASSERT_EQ(m->InitViewport(CRect(0, 0, 640, 480)), 1);
  m->SetZoom(1.5f);
  CMerGame game;
  game.m_gameAreas[0] = &area;
  game.SetVisibleAreaIndex(0);

  game.StartCutsceneMode();
  EXPECT_EQ(m->m_bZoomEnabled, 0);
  EXPECT_FLOAT_EQ(m->m_fZoom, 1.0f);
  m->ChangeZoomBy(0.25f);
  EXPECT_FLOAT_EQ(m->m_fZoom, 1.0f) << "no zooming during the cutscene";
  game.FinishDeathSequence();
  EXPECT_EQ(m->m_bZoomEnabled, 1);
  EXPECT_FLOAT_EQ(m->m_fZoom, 1.5f);

  // 0x3016E hides the interface but keeps the zoom; leaving 0x1016E for it
  // switches the zoom back on.
  game.SetInteractionMode(CMerGame::kModeCutscene2);
  EXPECT_EQ(m->m_bZoomEnabled, 1);
  game.SetInteractionMode(CMerGame::kModeCutscene);
  EXPECT_EQ(m->m_bZoomEnabled, 0);
  game.SetInteractionMode(CMerGame::kModeCutscene2);
  EXPECT_EQ(m->m_bZoomEnabled, 1);
  EXPECT_FLOAT_EQ(m->m_fZoom, 1.5f);
  game.SetInteractionMode(CMerGame::kModeNormal);
  game.m_gameAreas[0] = nullptr;
}

TEST_F(ViewportSeams, TheMenusMoveTheVisibleAreasViewportThroughItsClamp) {
  ASSERT_NE(wed, nullptr);
  CMerGame game;
  CGameArea area(0);
  game.m_gameAreas[0] = &area;
  game.SetVisibleAreaIndex(0);
  CMeridian& m = *AreaMeridian(&area);
  ASSERT_EQ(m.LoadTileSet(wed, 0, CMeridian::kDay), 1);
  ASSERT_EQ(m.InitViewport(CRect(0, 0, 640, 480)), 1);
  ui::IWorldViewport& w = ui::WorldViewport();
  w.SetViewPosition(5000, -30, true);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(w.GetViewPosition(x, y));
  // 20 x 15 tiles = 1280 x 960 pixels; without black space the view stays inside.
  EXPECT_EQ(CPoint(x, y), CPoint(1280 - 640, 0));
  game.m_gameAreas[0] = nullptr;
  EXPECT_FALSE(w.GetViewPosition(x, y)) << "no visible area";
}

TEST_F(ViewportSeams, TheAreasDrawingGoesThroughItsViewportAndADoubleClickMovesIt) {
  ASSERT_NE(wed, nullptr);
  CMerGame game;
  game.m_nInputMode = 0;
  auto area = std::make_unique<CGameArea>(0);
  CMeridian& m = *AreaMeridian(area.get());
  auto* draw = dynamic_cast<CMeridianAreaDraw*>(area->m_pDrawViewport);
  ASSERT_NE(draw, nullptr) << "the area's draw pass is attached to its viewport";
  // Before the set-up the view questions are the stand-in's.
  area->m_ownDrawViewport.m_rect = CRect(0, 0, 320, 200);
  EXPECT_EQ(draw->GetViewportRect(), CRect(0, 0, 320, 200));
  ASSERT_EQ(m.LoadTileSet(wed, 0, CMeridian::kDay), 1);
  ASSERT_EQ(m.InitViewport(CRect(0, 0, 640, 480)), 1);
  m.SetViewPosition(100, 50, true);
  EXPECT_EQ(draw->GetViewportRect(), CRect(0, 0, 640, 480));
  EXPECT_EQ(draw->GetViewPosition(), CPoint(100, 50));
  EXPECT_EQ(area->m_pViewport->GetViewportRect(), CRect(0, 0, 640, 480));
  // A double click centres the real view on the world point under it.
  area->CenterViewOnPoint(CPoint(400, 300));
  EXPECT_EQ(m.m_viewPosition, CPoint(100 + 400 - 320, 50 + 300 - 240));
  EXPECT_EQ(m.m_smoothX, int64_t(180) * 10000) << "a final move: no smooth scroll toward the old place";
  // Near the corner the view stays inside the area (no black space).
  area->CenterViewOnPoint(CPoint(5, 5));
  EXPECT_EQ(m.m_viewPosition, CPoint(0, 0));
  // The viewport goes first; the area draws through its stand-in again.
  area->m_pOwnedViewport.reset();
  area->m_pViewport = &area->m_ownViewport;
  EXPECT_EQ(area->m_pDrawViewport, &area->m_ownDrawViewport);
}

TEST_F(ViewportSeams, AnimationsBeginTheLockedBlockOnTheRenderTarget) {
  ASSERT_NE(wed, nullptr);
  DrawRecordingBackend dev;
  TheDrawRecorder().SetBackend(&dev);
  ASSERT_TRUE(TheDrawRecorder().Init(nullptr));
  CVideo video;
  {
    CMeridian m;
    ASSERT_EQ(m.LoadTileSet(wed, 0, CMeridian::kDay), 1);
    ASSERT_EQ(m.InitViewport(CRect(0, 0, 640, 480)), 1);
    IAnimationViewport& a = m.AnimationViewport();
    EXPECT_EQ(&a, &m.AnimationViewport()) << "one adapter per viewport";
    a.LockFxSurface(CRect(0, 0, 24, 16), 0, CPoint(100, 100), CPoint(12, 15));
    EXPECT_FALSE(a.BeginFxSurface()) << "no render target before the first frame";
    m.Render(&video);
    a.LockFxSurface(CRect(0, 0, 24, 16), 0, CPoint(100, 100), CPoint(12, 15));
    ASSERT_TRUE(a.BeginFxSurface());
    EXPECT_EQ(TheSurface().rect, CRect(0, 0, 24, 16)) << "the locked block is the one begun";
  }
  TheDrawRecorder().SetBackend(nullptr);
}

TEST(GroundGlow, MixingKeepsOnlyChannelsAbove0x40) {
  struct Case {
    uint32_t glow, light, tint, mixed;
  } cases[] = {
      {0x000000, 0x000000, 0xFFFFFF, 0},         // no glow asked
      {0x404040, 0xFFFFFF, 0xFFFFFF, 0},         // full light: the glow alone, not above 0x40
      {0x101010, 0x000000, 0xFFFFFF, 0x8F8F8F},  // dark ground: half the darkness plus the glow
      {0x010101, 0xFFFFFF, 0x808080, 0x414141},  // the frame tint dims the light first
      {0xF00041, 0xFFFFFF, 0xFFFFFF, 0xF00041},  // a channel of 0 drops alone
      {0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF},  // capped at 255
  };
  for (const Case& c : cases)
    EXPECT_EQ(CMeridian::MixGroundGlow(c.glow, c.light, c.tint), c.mixed) << std::hex << c.glow << " " << c.light;
}

TEST_F(ViewportSeams, AnEffectFrameBeginsTheCallersBlockAfterItsGlow) {
  DrawRecordingBackend dev;
  TheDrawRecorder().SetBackend(&dev);
  ASSERT_TRUE(TheDrawRecorder().Init(nullptr));
  CVideo video;
  {
    CMeridian m;
    ASSERT_EQ(m.LoadTileSet(wed, 0, CMeridian::kDay), 1);
    ASSERT_EQ(m.InitViewport(CRect(0, 0, 640, 480)), 1);
    m.Render(&video);
    EXPECT_EQ(m.RenderEffectFrame(CRect(0, 0, 30, 20), CPoint(100, 100), CPoint(15, 18), 10, 0x808080, 0, 0), 1);
    EXPECT_EQ(m.m_nGroundGlows, 0) << "no GRNDGLOW resource: no glow";
    EXPECT_EQ(TheSurface().rect, CRect(0, 0, 30, 20)) << "the caller draws its frame into its own block next";
  }
  TheDrawRecorder().SetBackend(nullptr);
}

TEST_F(ViewportSeams, TheMessageScreenBindsItsPicture) {
  const Bytes picture = GeneratedFixture("pictures", "bmp24.bmp");
  ASSERT_FALSE(picture.empty());
  RegisterResource("MSGPIC", 1, picture);
  CMeridian m;
  m.ShowMessageScreen(CResRef("MSGPIC"), 12, -1);
  EXPECT_TRUE(m.m_messageBitmap.GetResRef() == CResRef("MSGPIC"));
  m.m_nMessageText = -1;
  m.RenderMessageScreen(nullptr);
  EXPECT_EQ(CMeridian::MessageScreenShown(), 0);
}

}  // namespace
}  // namespace vortan::testing
