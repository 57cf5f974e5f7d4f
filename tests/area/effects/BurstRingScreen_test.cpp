// A kind-3 area burst beside a wall, its placed animations made into burst visuals by the game's effect world and drawn on both back ends, judged on what the X server shows.
#include <gtest/gtest.h>

#include <vector>

#include "animation/AnimationScreenSupport.h"
#include "animation/CreatureAnimationEffect.h"
#include "area/AreaTestSupport.h"
#include "area/effects/AreaBurst.h"
#include "area/effects/EffectWorld.h"
#include "creature/AnimationVisuals.h"
#include "framework/core/Random.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// vgen/burstring.py: ID 0x0610 shows 8 x 8 squares of this colour, centred.
constexpr uint32_t kRing = (200u ^ 0x55) << 16 | (255u - 200) << 8 | 200;
constexpr int32_t kHalf = 4;
// The wall column: search-map column 8, pixels 128..143.
constexpr int32_t kWallColumn = 8, kWallLeft = 128, kWallRight = 144;
const CPoint kCentre{200, 120};

void RegisterRing() {
  const TempDir& dir = GeneratedFixtureDir("burst-ring");
  RegisterResource("BURSTRNG", 1000, ReadFile(dir / "BURSTRNG.bam").value_or(Bytes{}));
  RegisterResource("0610", 0x802, ReadFile(dir / "0610.ini").value_or(Bytes{}));
}

class BurstRingScreen : public AnimationScreen {
 protected:
  BurstRingScreen() : AnimationScreen("burstring", RegisterRing) {}
  void TearDown() override {
    SetEffectWorld(nullptr);
    AnimationScreen::TearDown();
  }

  // The burst's visuals alive on the area.
  static std::vector<CCreatureAnimationBurstVisual*> Visuals(CGameArea& a) {
    std::vector<CCreatureAnimationBurstVisual*> out;
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (CObjectIdList* list : {&a.m_layers[k], &a.m_pendingAdd[k]})
        for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
          CAreaObject* o = nullptr;
          if (CObjectRegistry::Lookup(list->GetNext(p), o) == CObjectRegistry::kFound)
            if (auto* v = dynamic_cast<CCreatureAnimationBurstVisual*>(o)) out.push_back(v);
        }
    return out;
  }

  struct Shot {
    ScreenPicture picture;
    std::vector<CPoint> shown;  // positions of the visuals that drew themselves
    size_t placed = 0;
  };

  // A kind-3 burst at the centre, eight updates of it and its visuals, then
  // every visual drawn with the view at the area's top-left.
  Shot Burst(bool wall) {
    SeedRand15(11);
    AreaBuilder b(kW, kH);
    if (wall)
      for (int32_t cy = 0; cy < b.area->m_searchMap.m_nHeight; ++cy)
        b.area->m_searchMap.SetTerrainValue(kWallColumn, cy, 0);
    CGameEffectWorld world;
    world.keepBursts = true;
    world.density = 250;  // spacing 57: a fuller ring in a small window
    SetEffectWorld(&world);
    const uint8_t colors[7] = {};
    auto* burst = new CAreaBurst(3, 0, colors, 110, 12, 1, 0, 0, false, 0, CPoint{0, 0});
    EXPECT_TRUE(burst->PlaceInArea(b.area.get(), kCentre, 0, 0));
    for (int step = 0; step < 8; ++step) {
      const int32_t id = burst->m_id;
      for (CCreatureAnimationBurstVisual* v : Visuals(*b.area)) v->Update();
      CAreaObject* o = nullptr;
      if (CObjectRegistry::Lookup(id, o) == CObjectRegistry::kFound) burst->Update();
    }
    Shot shot;
    shot.placed = world.bursts.size();
    const std::vector<CCreatureAnimationBurstVisual*> visuals = Visuals(*b.area);
    for (CCreatureAnimationBurstVisual* v : visuals)
      if (v->m_active && static_cast<CCreatureAnimationEffect&>(*v->m_animation).m_visible) shot.shown.push_back(v->m_pos);
    shot.picture = Present([&] {
      CDirectAnimationViewport view(CRect(0, 0, kW, kH), CPoint(0, 0));
      for (CCreatureAnimationBurstVisual* v : visuals) v->Render(view, CRect(0, 0, kW, kH));
    });
    SetEffectWorld(nullptr);
    return shot;
  }
};

bool InSomeSquare(const std::vector<CPoint>& shown, int x, int y) {
  for (const CPoint& p : shown)
    if (x >= p.x - kHalf && x < p.x + kHalf && y >= p.y - kHalf && y < p.y + kHalf) return true;
  return false;
}

TEST_P(BurstRingScreen, RingIsDrawnAndCutAtTheWall) {
  const Shot open = Burst(false);
  const Shot walled = Burst(true);
  ASSERT_GE(open.picture.width, kW);
  ASSERT_GE(walled.picture.width, kW);
  // Without the wall the ring reaches past the column; with it nothing of
  // the ring lies beyond.
  int openWest = 0, west = 0, east = 0, stray = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if ((open.picture.At(x, y) & 0xFFFFFF) == kRing && x < kWallLeft) ++openWest;
      if ((walled.picture.At(x, y) & 0xFFFFFF) != kRing) continue;
      (x < kWallLeft ? west : east) += 1;
      if (!InSomeSquare(walled.shown, x, y)) ++stray;
    }
  EXPECT_GT(openWest, 0);
  EXPECT_EQ(west, 0);
  EXPECT_GT(east, 0);
  EXPECT_EQ(stray, 0);
  // Each visual that drew itself is on the screen as its square, all of
  // them east of the wall; together they surround the centre.
  ASSERT_GE(walled.shown.size(), 4u) << walled.placed << " placed";
  bool above = false, below = false, right = false;
  for (const CPoint& p : walled.shown) {
    EXPECT_GE(p.x, kWallRight);
    EXPECT_EQ(walled.picture.At(p.x, p.y) & 0xFFFFFF, kRing) << p.x << "," << p.y;
    EXPECT_EQ(walled.picture.At(p.x - kHalf, p.y - kHalf) & 0xFFFFFF, kRing) << p.x << "," << p.y;
    above = above || p.y < kCentre.y - 20;
    below = below || p.y > kCentre.y + 20;
    right = right || p.x > kCentre.x + 20;
  }
  EXPECT_TRUE(above && below && right);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, BurstRingScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Direct3D" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
