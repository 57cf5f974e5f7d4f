// The area's draw pass through its viewport in a real window: the drag rectangle and the walkable overlay, read back and on the X server's screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "area/AreaTestSupport.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/MeridianAreaDraw.h"
#include "area/viewport/ViewportSeams.h"
#include "area/viewport/WeatherTestHooks.h"
#include "framework/core/Random.h"
#include "ui/MenuDraw.h"
#include "area/viewport/ViewportFixtures.h"
#include "area/viewport/ViewportScreen.h"
#include "framework/app/Kestra.h"
#include "framework/core/Options.h"
#include "framework/resources/ResourceFormats.h"
#include "game/MerGame.h"
#include "render/draw/Video.h"
#include "render/image/ScreenSupport.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

constexpr uint32_t kGround = 0x404040;

class AreaDrawOnScreen : public ViewportScreen {
 protected:
  void SetUp() override {
    ViewportScreen::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The outlines draw in window coordinates: the virtual screen is this
    // window, as the test's projection has it.
    WindowIsTheVirtualScreen();
    // A 4 x 3 ground of one grey: an area of 256 x 192 pixels.
    keep.push_back(FlatTis({kGround}));
    RegisterResource("DRAWGRND", 1003, keep.back());
    WedBuilder w = WedBuilder::Grid(4, 3, "DRAWGRND");
    for (auto& e : w.overlays[0].entries) e.first = 0;
    for (auto& l : w.overlays[0].lookup) l = 0;
    keep.push_back(w.Build());
    wed = dynamic_cast<CWedResource*>(RegisterResource("DRAWW", 1001, keep.back()));
    ASSERT_TRUE(Open(wed, false));
    b = std::make_unique<AreaBuilder>(256, 192);
    adapter = std::make_unique<CMeridianAreaDraw>(*m, *b->area);
    b->area->m_pDrawViewport = adapter.get();
  }
  void TearDown() override {
    adapter.reset();
    b.reset();
    ViewportScreen::TearDown();
  }
  // Draws the area's frame and reads it back; then draws it again and
  // waits for the X server to show what `check` accepts (0 wrong pixels).
  int DrawAndCompare(const std::function<int(const std::vector<uint32_t>&, std::string*)>& wrong,
                     std::string* first, std::string* screenFirst) {
    vortan::drawapi::BeginFrame();
    b->area->Render(&video);
    const int readBack = wrong(Read(), first);
    vortan::drawapi::BeginFrame();
    b->area->Render(&video);
    vortan::drawapi::SwapBuffers();
    int shown = -1;
    for (int attempt = 0; attempt < 50 && shown != 0; ++attempt) {
      SDL_Delay(20);
      std::vector<uint32_t> dump = ReadDump(PrivateDisplay::Get().DumpPath(), 0, 0, kW, kH);
      if (dump.size() == size_t(kW) * kH) shown = wrong(dump, screenFirst);
    }
    return readBack * 1000 + (shown < 0 ? 999 : shown);
  }

  CWedResource* wed = nullptr;
  std::unique_ptr<AreaBuilder> b;
  std::unique_ptr<CMeridianAreaDraw> adapter;
};

std::string Describe(int x, int y, uint32_t got, uint32_t want) {
  char text[96];
  std::snprintf(text, sizeof text, "%d,%d: %06X wanted %06X", x, y, got & 0xFFFFFF, want & 0xFFFFFF);
  return text;
}

TEST_F(AreaDrawOnScreen, DragRectangleIsPureGreenAndHeldInsideTheViewport) {
  CMerGame game;
  game.m_nInputMode = 0;
  // A view of 200 x 150 at the window's corner; the drag runs past its
  // right and bottom edges.
  ASSERT_EQ(m->InitViewport(CRect(0, 0, 200, 150)), 1);
  b->area->m_dragRect = CRect(40, 30, 260, 230);
  constexpr uint32_t green = Rgb(0, 255, 0);
  auto wrong = [&](const std::vector<uint32_t>& s, std::string* first) {
    int bad = 0;
    auto expect = [&](int x, int y, bool want) {
      const uint32_t got = s[size_t(y) * kW + size_t(x)];
      if ((got == green) != want) {
        if (bad++ == 0 && first) *first = Describe(x, y, got, want ? green : 0);
      }
    };
    // The top and left edges, the clamped right and bottom edges (the last
    // column and row of the viewport), the inside and the outside.
    for (int x = 41; x < 198; ++x) expect(x, 30, true), expect(x, 148, true);
    for (int y = 31; y < 148; ++y) expect(40, y, true), expect(198, y, true);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (x >= 200 || y >= 150) expect(x, y, false);  // nothing outside the viewport
        if (x > 41 && x < 197 && y > 31 && y < 147) expect(x, y, false);
        if (x < 39 || y < 29) expect(x, y, false);
      }
    return bad;
  };
  std::string first, screenFirst;
  EXPECT_EQ(DrawAndCompare(wrong, &first, &screenFirst), 0) << "read back " << first << "; shown " << screenFirst;
  // A click-sized drag draws nothing.
  b->area->m_dragRect = CRect(40, 30, 48, 38);
  vortan::drawapi::BeginFrame();
  b->area->Render(&video);
  int greens = 0;
  for (uint32_t p : Read()) greens += p == green ? 1 : 0;
  EXPECT_EQ(greens, 0);
}

TEST_F(AreaDrawOnScreen, WalkableOverlayCoversTheWalkableCellsOfTheAreaMap) {
  ASSERT_EQ(m->InitViewport(CRect(0, 0, kW, kH)), 1);
  // Search cells (16 x 12 pixels) walkable in columns 0..7, walls (terrain
  // 0) from column 8, and a door (terrain 8, not walkable) on row 3.
  CGameArea& a = *b->area;
  for (int32_t cy = 0; cy < a.m_searchMap.m_nHeight; ++cy)
    for (int32_t cx = 0; cx < a.m_searchMap.m_nWidth; ++cx)
      a.m_searchMap.SetTerrainValue(cx, cy, cx >= 8 ? 0 : (cy == 3 && cx == 2 ? 8 : 5));
  a.m_ownViewScreens.m_bAreaMapActive = true;
  a.m_ownViewScreens.m_bExploredMap = true;
  // The overlay's colour 0xA08F8716 blended over the ground with its alpha.
  auto blend = [](uint32_t src, uint32_t dst) {
    return (src * 160 + dst * 95) / 255;
  };
  const uint32_t over = Rgb(blend(0x16, 0x40), blend(0x87, 0x40), blend(0x8F, 0x40));
  // Sample (cx, cy) lies at pixel (16 cx, 12 cy); the filled shape ends
  // halfway to a sample that is not walkable.
  // The door's sample cuts a diamond reaching halfway to its neighbours
  // (8 pixels across, 6 down). Edges are left to the rasteriser.
  auto covered = [](int x, int y) -> int {
    if (std::abs(x - 120) <= 2 || std::abs(y - 180) <= 2) return -1;
    const double d = std::abs(x - 32) / 8.0 + std::abs(y - 36) / 6.0;
    if (d > 0.6 && d < 1.4) return -1;
    if (d <= 0.6) return 0;
    return x < 120 && y < 180 ? 1 : 0;
  };
  auto wrong = [&](const std::vector<uint32_t>& s, std::string* first) {
    int bad = 0;
    // The explored mask darkens the area's border afterwards: judged
    // inside it.
    for (int y = 24; y < 168; ++y)
      for (int x = 24; x < 232; ++x) {
        const int c = covered(x, y);
        if (c < 0) continue;
        const uint32_t want = c ? over : Rgb(0x40, 0x40, 0x40);
        const uint32_t got = s[size_t(y) * kW + size_t(x)];
        bool close = true;
        for (int sh = 0; sh < 24; sh += 8)
          if (std::abs(int((got >> sh) & 0xFF) - int((want >> sh) & 0xFF)) > 3) close = false;
        if (!close && bad++ == 0 && first) *first = Describe(x, y, got, want);
      }
    return bad;
  };
  std::string first, screenFirst;
  EXPECT_EQ(DrawAndCompare(wrong, &first, &screenFirst), 0) << "read back " << first << "; shown " << screenFirst;
}

// The program's areas: each owns a viewport whose drawing side is attached
// to the area, so the area's own draw pass reaches the real viewport.
class ProgramAreaOnScreen : public AreaDrawOnScreen {
 protected:
  void SetUp() override {
    AreaDrawOnScreen::SetUp();
    if (IsSkipped()) return;
    b.reset();
    InstallAreaViewports();
    b = std::make_unique<AreaBuilder>(256, 192);
    view = AreaMeridian(b->area.get());
    ASSERT_NE(view, nullptr);
    view->SetTileCache(&cache);
  }
  void TearDown() override {
    b.reset();
    SetAreaViewportFactory(nullptr);
    ui::SetWorldViewport(nullptr);
    AreaDrawOnScreen::TearDown();
  }
  // The frame on the X server (the second of two draws, as DrawAndCompare).
  std::vector<uint32_t> Shown() {
    std::vector<uint32_t> dump;
    auto keep = [&](const std::vector<uint32_t>& s, std::string*) {
      dump = s;
      return 0;
    };
    DrawAndCompare(keep, nullptr, nullptr);
    return dump;
  }
  CMeridian* view = nullptr;
};

TEST_F(ProgramAreaOnScreen, TheAreasOwnViewportDrawsItsFogCutAtTheViewportEdge) {
  EXPECT_NE(dynamic_cast<CMeridianAreaDraw*>(b->area->m_pDrawViewport), nullptr);
  ASSERT_EQ(view->LoadTileSet(wed, 0, CMeridian::kDay), 1);
  // A view of 200 x 150: the fourth tile column (192..255) crosses its
  // right edge.
  ASSERT_EQ(view->InitViewport(CRect(0, 0, 200, 150)), 1);
  const std::vector<uint32_t> clear = Shown();
  ASSERT_EQ(clear.size(), size_t(kW) * kH);
  EXPECT_EQ(clear[75 * kW + 100], Rgb(0x40, 0x40, 0x40)) << "tiles through the area's draw pass";
  b->SeeAll(0);  // nothing explored: the whole view is shaded
  const std::vector<uint32_t> fog = Shown();
  ASSERT_EQ(fog.size(), size_t(kW) * kH);
  constexpr uint32_t kShade = Rgb(3, 1, 3);
  for (CPoint p : {CPoint(100, 75), CPoint(199, 75), CPoint(100, 149), CPoint(30, 30)})
    EXPECT_EQ(fog[size_t(p.y) * kW + size_t(p.x)], kShade) << "shaded at " << p.x << "," << p.y;
  int beside = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 200; x < 256; ++x) beside += fog[size_t(y) * kW + size_t(x)] != clear[size_t(y) * kW + size_t(x)];
  for (int y = 150; y < 192; ++y)
    for (int x = 0; x < 200; ++x) beside += fog[size_t(y) * kW + size_t(x)] != clear[size_t(y) * kW + size_t(x)];
  EXPECT_EQ(beside, 0) << "the shade stops at the viewport's right and bottom edges";
}

TEST_F(ProgramAreaOnScreen, TheAreasDrawPassShowsTheGamesRainOverAWeatherArea) {
  ASSERT_EQ(view->LoadTileSet(wed, CMeridian::kFlagWeather, CMeridian::kDay), 1);
  ASSERT_EQ(view->InitViewport(CRect(0, 0, 200, 150)), 1);
  const std::vector<uint32_t> dry = Shown();
  SeedRand15(4);
  ShownAreaWeather& w = TheShownAreaWeather();
  w.weather.SetView(CRect(0, 0, 200, 150));
  w.weather.ReceiveState(&w.facts, &w.display, 10, 0x0D);  // rain at its full level
  for (int f = 0; f < 20; ++f) w.weather.Tick(10, &w.facts, nullptr);
  w.display.SetWeather(w.weather.m_lightCap, CAreaWeather::kRain, 12, 0);
  w.display.m_currentAmbient = 0xE0E0E0;
  const std::vector<uint32_t> wet = Shown();
  ASSERT_EQ(wet.size(), dry.size());
  int inside = 0, outside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (wet[size_t(y) * kW + size_t(x)] != dry[size_t(y) * kW + size_t(x)]) ++(x < 200 && y < 150 ? inside : outside);
  EXPECT_GT(inside, 100) << "rain streaks over the view";
  EXPECT_EQ(outside, 0);
  w.weather.ReceiveState(&w.facts, &w.display, 11, 0x00);
  w.display.SetWeather(0xFFFFFF, CAreaWeather::kNone, 0, 0);
}

// A script's point effect reaches the area's own viewport through the
// area's seam: a white ring at the point that widens each frame step and
// is gone after thirty.
TEST_F(ProgramAreaOnScreen, APointEffectShowsAWideningRingForThirtySteps) {
  ASSERT_EQ(view->LoadTileSet(wed, 0, CMeridian::kDay), 1);
  ASSERT_EQ(view->InitViewport(CRect(0, 0, 200, 150)), 1);
  // The ring is white blended over the grey ground: every channel bright.
  auto whites = [&](const std::vector<uint32_t>& s, int x0, int x1, int y) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) {
      const uint32_t p = s[size_t(y) * kW + size_t(x)];
      n += ((p >> 16) & 0xFF) >= 0x90 && ((p >> 8) & 0xFF) >= 0x90 && (p & 0xFF) >= 0x90;
    }
    return n;
  };
  auto all = [&](const std::vector<uint32_t>& s) {
    int n = 0;
    for (int y = 0; y < kH; ++y) n += whites(s, 0, kW - 1, y);
    return n;
  };
  const std::vector<uint32_t> before = Shown();
  ASSERT_EQ(before.size(), size_t(kW) * kH);
  EXPECT_EQ(all(before), 0);
  b->area->m_pViewport->StartPointEffect(CPoint(100, 75));
  const std::vector<uint32_t> first = Shown();
  EXPECT_GT(whites(first, 106, 110, 75), 0) << "the outer ring, 8 pixels out";
  EXPECT_GT(whites(first, 102, 106, 75), 0) << "the inner ring, 4 pixels out";
  EXPECT_EQ(whites(first, 100, 100, 75), 0) << "nothing at the point itself";
  EXPECT_EQ(whites(first, 115, 199, 75), 0);
  for (int step = 1; step < CMeridian::kPointEffectSteps; ++step) b->area->m_pViewport->ScrollStep();
  const std::vector<uint32_t> last = Shown();
  EXPECT_GT(whites(last, 164, 168, 75), 0) << "the last step's ring, 66 pixels out";
  EXPECT_EQ(whites(last, 102, 110, 75), 0);
  b->area->m_pViewport->ScrollStep();
  EXPECT_EQ(all(Shown()), 0) << "gone after thirty steps";
}

}  // namespace
}  // namespace vortan::testing
