// A creature's route lines and portrait drawn in a real window on both back ends, judged on what the X server shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "area/GameArea.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureDrawWorld.h"
#include "creature/CreatureOrders.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "support/BackendScreen.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

int Ch(uint32_t c, int s) { return int(c >> s & 0xFF); }
bool Near(uint32_t shown, int r, int g, int b, int tolerance) {
  return std::abs(Ch(shown, 16) - r) <= tolerance && std::abs(Ch(shown, 8) - g) <= tolerance &&
         std::abs(Ch(shown, 0) - b) <= tolerance;
}
// Whether a pixel within one of (x, y) passes.
bool AnyAround(const ScreenPicture& p, int x, int y, const std::function<bool(uint32_t)>& test) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (test(p.At(x + dx, y + dy))) return true;
  return false;
}
bool Lit(uint32_t c) { return Ch(c, 8) > 0x60; }  // the route's green at alpha 0xAA over black
bool Dark(uint32_t c) { return Ch(c, 8) < 0x20 && Ch(c, 16) < 0x20; }

// A 24-bit w x h BMP of one colour (0xRRGGBB).
Bytes FlatBmp(int w, int h, uint32_t rgb) {
  const int pitch = (w * 3 + 3) & ~3;
  Bytes b;
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  b.push_back('B'), b.push_back('M');
  put(54 + pitch * h, 4), put(0, 4), put(54, 4);
  put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(24, 2), put(0, 4), put(pitch * h, 4), put(0, 4), put(0, 4),
      put(0, 4), put(0, 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b.push_back(uint8_t(rgb)), b.push_back(uint8_t(rgb >> 8)), b.push_back(uint8_t(rgb >> 16));
    for (int x = w * 3; x < pitch; ++x) b.push_back(0);
  }
  return b;
}

class CreatureOverlayScreen : public BackendScreen {
 protected:
  CreatureOverlayScreen() : BackendScreen("creature-overlay") {}
  void SetUp() override {
    BackendScreen::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    portrait_ = FlatBmp(40, 60, 0xFFFFFF);
    RegisterResource("PORTPX", 1, portrait_);
    world_ = std::make_unique<CreatureWorld>();
    CRecordingDrawViewport& view = world_->b.area->m_ownDrawViewport;
    view.m_rect = CRect(0, 0, kW, kH);
    view.m_view = CPoint(0, 0);
    c_ = world_->Make(40, 60, 2);
    c_->m_bFlashMarker = 1;
    c_->m_nFlashTicks = 5;
    c_->m_rgbFlashColor = 0x00FF00;  // green: the marker colour while flashing
    RecordingCreatureOrders().Reset();
  }
  void TearDown() override {
    RecordingCreatureOrders().Reset();
    world_.reset();
    BackendScreen::TearDown();
  }
  ScreenPicture Show(const std::function<void()>& draw) {
    return Present([&] {
      DrawFillRect(CRect(0, 0, kW, kH), CRect(0, 0, kW, kH), 0xFF000000u);
      draw();
    });
  }
  Bytes portrait_;
  std::unique_ptr<CreatureWorld> world_;
  TestCreature* c_ = nullptr;
};

TEST_P(CreatureOverlayScreen, ThreeQueuedMovesDrawOneDashedRoute) {
  for (CPoint p : {CPoint(120, 60), CPoint(120, 160), CPoint(220, 160)}) c_->AppendAction(CScriptAction(23, p, 0, 0));
  const ScreenPicture shown = Show([&] { c_->DrawActionDisplay(); });
  ASSERT_GE(shown.width, kW);
  // Each leg leaves 24 pixels (8 x personal space 3) at its start, then
  // dashes of 10 with gaps of 20.
  EXPECT_FALSE(AnyAround(shown, 50, 60, Lit));   // the inset at the feet
  EXPECT_TRUE(AnyAround(shown, 68, 60, Lit));    // first dash 64..74
  EXPECT_FALSE(AnyAround(shown, 84, 60, Lit));   // gap 74..94
  EXPECT_TRUE(AnyAround(shown, 98, 60, Lit));    // dash 94..104
  EXPECT_TRUE(AnyAround(shown, 120, 88, Lit));   // the second leg starts where the first ended
  EXPECT_TRUE(AnyAround(shown, 120, 148, Lit));
  EXPECT_TRUE(AnyAround(shown, 148, 160, Lit));  // the third leg
  EXPECT_TRUE(AnyAround(shown, 208, 160, Lit));
  EXPECT_FALSE(AnyAround(shown, 230, 160, Lit));  // nothing past the last point
  EXPECT_TRUE(Dark(shown.At(200, 100)));
}

TEST_P(CreatureOverlayScreen, PortraitShadesLostHitPointsFromTheBottomAndFramesTheSelected) {
  std::memcpy(c_->m_baseStats.m_bytes + F::kPortraitSmall - F::kImageOffset, "PORTPX", 6);
  c_->m_baseStats.SetU16(F::kHitPoints, 30);
  c_->m_derivedStats.m_nMaxHitPoints = 60;
  c_->m_bSelected = 1;
  c_->m_bFlashMarker = 0;
  world_->game.m_options.m_bShowCharacterHP = 0;
  // At (100, 50) in 50 x 66 the image is (104, 52)..(144, 112).
  const ScreenPicture shown = Show([&] {
    c_->RenderPortrait(CPoint(100, 50), CPoint(50, 66), 0, false, true, CRect(0, 0, kW, kH), true);
  });
  ASSERT_GE(shown.width, kW);
  EXPECT_TRUE(Near(shown.At(124, 60), 0xFF, 0xFF, 0xFF, 12)) << std::hex << shown.At(124, 60);
  EXPECT_TRUE(Near(shown.At(124, 78), 0xFF, 0xFF, 0xFF, 12));  // above the lost half
  // The lost half: white multiplied by the shade (red 0x78, green and blue 0x1E).
  EXPECT_TRUE(Near(shown.At(124, 90), 0x78, 0x1E, 0x1E, 12)) << std::hex << shown.At(124, 90);
  EXPECT_TRUE(Near(shown.At(124, 108), 0x78, 0x1E, 0x1E, 12));
  // The selection frame, one pixel outside the image, in green 0x00FA00.
  EXPECT_TRUE(AnyAround(shown, 103, 80, [](uint32_t p) { return Near(p, 0x00, 0xFA, 0x00, 24); }));
  EXPECT_TRUE(Dark(shown.At(98, 80)));

  // Full health: nothing shaded; hidden hit points: all of it.
  c_->m_baseStats.SetU16(F::kHitPoints, 60);
  const ScreenPicture full = Show([&] {
    c_->RenderPortrait(CPoint(100, 50), CPoint(50, 66), 0, false, true, CRect(0, 0, kW, kH), true);
  });
  EXPECT_TRUE(Near(full.At(124, 108), 0xFF, 0xFF, 0xFF, 12));
  c_->m_baseStats.SetU32(F::kFlags, 0x1000);
  const ScreenPicture hidden = Show([&] {
    c_->RenderPortrait(CPoint(100, 50), CPoint(50, 66), 0, false, true, CRect(0, 0, kW, kH), true);
  });
  EXPECT_TRUE(Near(hidden.At(124, 60), 0x78, 0x1E, 0x1E, 12)) << std::hex << hidden.At(124, 60);
}

TEST_P(CreatureOverlayScreen, TheGlobalTintGreysTheFrameAndALockedAreaShadesGrey) {
  std::memcpy(c_->m_baseStats.m_bytes + F::kPortraitSmall - F::kImageOffset, "PORTPX", 6);
  c_->m_baseStats.SetU16(F::kHitPoints, 30);
  c_->m_derivedStats.m_nMaxHitPoints = 60;
  c_->m_bSelected = 1;
  c_->m_bFlashMarker = 0;
  c_->m_nControlLockTime = 40;
  world_->game.m_options.m_bShowCharacterHP = 0;
  CFixedCreatureDrawWorld draw;
  draw.tint1 = true;
  SetCreatureDrawWorld(&draw);
  auto portrait = [&] {
    return Show([&] { c_->RenderPortrait(CPoint(100, 50), CPoint(50, 66), 0, false, true, CRect(0, 0, kW, kH), true); });
  };
  // Green 0x00FA00 under the first tint: grey (0 + 0xFA + 0) >> 2 = 0x3E.
  // The area's flags lack 0x10: the locked creature keeps the blue shade.
  const ScreenPicture tinted = portrait();
  ASSERT_GE(tinted.width, kW);
  EXPECT_TRUE(AnyAround(tinted, 103, 80, [](uint32_t p) { return Near(p, 0x3E, 0x3E, 0x3E, 12); }))
      << std::hex << tinted.At(103, 80);
  EXPECT_TRUE(Near(tinted.At(124, 100), 0x78, 0x1E, 0x1E, 12)) << std::hex << tinted.At(124, 100);
  // An exempt creature (statistic 197) keeps its green; with 0x10 in the
  // area's flags the locked creature is shaded grey.
  c_->m_derivedStats.SetStat(197, 1);
  world_->b.area->m_header[CGameArea::kHeaderAreaFlags] |= 0x10;
  const ScreenPicture exempt = portrait();
  EXPECT_TRUE(AnyAround(exempt, 103, 80, [](uint32_t p) { return Near(p, 0x00, 0xFA, 0x00, 24); }));
  EXPECT_TRUE(Near(exempt.At(124, 100), 0x5B, 0x5B, 0x5B, 12)) << std::hex << exempt.At(124, 100);
  SetCreatureDrawWorld(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, CreatureOverlayScreen, ::testing::Bool());

}  // namespace
}  // namespace vortan::testing
