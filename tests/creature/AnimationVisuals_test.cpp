// Burst visuals and debris over a test area: wall modes, leaving the area, lifetimes and time jumps, the fall and bounces of debris, fading, and a burst's request made into a visual.
#include "creature/AnimationVisuals.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "animation/CreatureAnimationEffect.h"
#include "area/AreaTestSupport.h"
#include "area/effects/EffectWorld.h"
#include "framework/core/Random.h"
#include "support/ResourceFixtures.h"

using namespace vortan::testing;

namespace {

// The ring animation of vgen/burstring.py: ID 0x0610 showing BURSTRNG,
// sequence 0 of four frames, never hidden at the start.
constexpr uint16_t kRingId = 0x0610;

void RegisterRing() {
  if (dimmHasResource("BURSTRNG", 1000)) return;
  const TempDir& dir = GeneratedFixtureDir("burst-ring");
  RegisterResource("BURSTRNG", 1000, ReadFile(dir / "BURSTRNG.bam").value_or(Bytes{}));
  RegisterResource("0610", 0x802, ReadFile(dir / "0610.ini").value_or(Bytes{}));
}

CAreaObject* Find(int32_t id) {
  CAreaObject* o = nullptr;
  return id != -1 && CObjectRegistry::Lookup(id, o) == CObjectRegistry::kFound ? o : nullptr;
}

struct VisualTest : ::testing::Test {
  void SetUp() override {
    RegisterRing();
    vortan::SeedRand15(5);
    SetEffectWorld(&world);
  }
  void TearDown() override { SetEffectWorld(nullptr); }
  // A burst visual at pixel (x, y) moving (vx, vy) pixels per update.
  CCreatureAnimationBurstVisual* Burst(int32_t x, int32_t y, int32_t vx, int32_t vy, uint16_t lifetime,
                                       uint8_t wallMode, uint8_t fade = 0) {
    return CCreatureAnimationBurstVisual::Create(kRingId, 0, nullptr, "", b.area.get(), x << 10, y << 10, 0,
                                                 vx << 10, vy << 10, lifetime, fade, wallMode, false, 0);
  }
  CCreatureAnimationVisual* Debris(CPoint pos, CPoint v, int32_t verticalSpeed, uint8_t linger, uint8_t fade) {
    return CCreatureAnimationVisual::Create(kRingId, nullptr, "", b.area.get(), pos, v, 0, verticalSpeed, linger,
                                            fade);
  }
  int16_t Facing(CCreatureAnimationBurstVisual* v) {
    return static_cast<CCreatureAnimationEffect&>(*v->m_animation).m_direction;
  }
  // The alpha the last drawing gave the ring's cell (-1: not drawn).
  template <typename V>
  int32_t DrawnAlpha(V* v) {
    CRecordingAnimationViewport viewport;
    v->Render(viewport, CRect(0, 0, 640, 480));
    for (const auto& c : viewport.calls)
      if (c.op == "cell") return c.alpha;
    return -1;
  }
  AreaBuilder b;
  CRecordingEffectWorld world;
};

}  // namespace

// A wall column at search-map column 8 (x 128..143). Moving east from x 120
// along x only (the row stays the same) into it.
TEST_F(VisualTest, WallModesBounceVanishOrHide) {
  for (int32_t cy = 0; cy < b.area->m_searchMap.m_nHeight; ++cy) b.area->m_searchMap.SetTerrainValue(8, cy, 0);
  CCreatureAnimationBurstVisual* bounce = Burst(120, 100, 10, 1, 100, CCreatureAnimationBurstVisual::kWallBounce);
  ASSERT_NE(bounce, nullptr);
  EXPECT_EQ(bounce->GetObjectType(), 0x60);
  EXPECT_EQ(Facing(bounce), 12);  // east
  bounce->Update();
  EXPECT_EQ(bounce->m_velocityX, -10 << 10);
  EXPECT_EQ(bounce->m_velocityY, 1 << 10);
  EXPECT_EQ(bounce->m_pos, CPoint(110, 101));
  EXPECT_EQ(Facing(bounce), 4);  // west now

  const int32_t vanishId = Burst(120, 100, 10, 0, 100, CCreatureAnimationBurstVisual::kWallVanish)->m_id;
  Find(vanishId)->Update();
  EXPECT_EQ(Find(vanishId), nullptr);

  CCreatureAnimationBurstVisual* hide = Burst(120, 100, 10, 0, 100, 2);
  hide->Update();
  EXPECT_EQ(hide->m_active, 0);
  EXPECT_EQ(hide->m_pos.x, 130);  // goes on moving
  EXPECT_EQ(DrawnAlpha(hide), -1);
  hide->Update();  // x 140: the same wall cell
  EXPECT_EQ(hide->m_active, 0);
  hide->Update();  // x 150: open ground again
  EXPECT_EQ(hide->m_active, 1);
  EXPECT_EQ(DrawnAlpha(hide), 0);
}

// Leaving the 640 x 480 area counts as meeting a wall, and a point outside
// is never drawn.
TEST_F(VisualTest, OutsideTheAreaIsAWallAndUnseen) {
  struct Case {
    CPoint start, v;
    uint8_t mode;
    bool removed;
    CPoint after;
  } cases[] = {
      {{5, 100}, {-10, 0}, 0, false, {15, 100}},
      {{100, 5}, {0, -10}, 0, false, {100, 15}},
      {{635, 100}, {10, 0}, 0, false, {625, 100}},
      {{100, 475}, {0, 10}, 0, false, {100, 465}},
      {{5, 100}, {-10, 0}, 1, true, {}},
      {{100, 475}, {0, 10}, 1, true, {}},
  };
  for (const Case& c : cases) {
    CCreatureAnimationBurstVisual* v = Burst(c.start.x, c.start.y, c.v.x, c.v.y, 100, c.mode);
    const int32_t id = v->m_id;
    v->Update();
    if (c.removed) {
      EXPECT_EQ(Find(id), nullptr) << c.start.x << "," << c.start.y;
      continue;
    }
    ASSERT_NE(Find(id), nullptr);
    EXPECT_EQ(v->m_pos, c.after) << c.start.x << "," << c.start.y;
  }
  // Hidden by the wall mode, then forced active while outside: still not drawn.
  CCreatureAnimationBurstVisual* out = Burst(5, 100, -10, 0, 100, 2);
  out->Update();
  out->m_active = 1;
  EXPECT_EQ(out->m_pos.x, -5);
  EXPECT_EQ(DrawnAlpha(out), -1);
  // Debris off the top-left corner bounces back on both axes.
  CCreatureAnimationVisual* d = Debris({3, 3}, {-5, -5}, 0, 8, 0);
  d->m_bouncesLeft = 0;
  d->Update();
  EXPECT_EQ(d->m_pos, CPoint(8, 8));
  EXPECT_EQ(d->m_velocityX, 5);
  EXPECT_EQ(d->m_velocityY, 5);
}

TEST_F(VisualTest, LifetimesTimeJumpsAndHoverText) {
  CCreatureAnimationBurstVisual* permanent = Burst(100, 100, 0, 0, 65535, 1);
  uint32_t strref = 0;
  EXPECT_TRUE(permanent->GetHoverText(strref));
  EXPECT_EQ(strref, 0xFFFFFFFFu);
  EXPECT_TRUE(permanent->AdvanceTime(5000));
  for (int i = 0; i < 50; ++i) permanent->Update();
  EXPECT_NE(Find(permanent->m_id), nullptr);

  // Lifetime 0 lasts while sequence 0 (four frames) runs.
  CCreatureAnimationBurstVisual* sequence = Burst(200, 100, 0, 0, 0, 1);
  const int32_t sequenceId = sequence->m_id;
  for (int i = 0; i < 3; ++i) sequence->Update();
  ASSERT_NE(Find(sequenceId), nullptr);
  EXPECT_TRUE(sequence->m_animation->IsLastFrame());
  sequence->Update();
  EXPECT_EQ(Find(sequenceId), nullptr);

  // Lifetime 3 fades below its threshold 2 and ends on the third update;
  // time stop holds it.
  CCreatureAnimationBurstVisual* counted = Burst(300, 100, 1, 0, 3, 1, 2);
  const int32_t countedId = counted->m_id;
  EXPECT_FALSE(counted->GetHoverText(strref));
  EXPECT_EQ(strref, CAreaObject::kCannotSaveStrref);
  EXPECT_EQ(DrawnAlpha(counted), 0);
  world.timeStop = true;
  counted->Update();
  EXPECT_EQ(counted->m_lifetime, 3);
  EXPECT_EQ(counted->m_pos.x, 300);
  world.timeStop = false;
  counted->Update();
  counted->Update();
  EXPECT_EQ(counted->m_lifetime, 1);
  EXPECT_EQ(DrawnAlpha(counted), 128);  // fading
  counted->Update();
  EXPECT_EQ(Find(countedId), nullptr);

  const int32_t jumpedId = Burst(400, 100, 0, 0, 40, 1)->m_id;
  EXPECT_FALSE(Find(jumpedId)->AdvanceTime(10));
  EXPECT_EQ(Find(jumpedId), nullptr);
}

TEST_F(VisualTest, DebrisRisesFallsBouncesThriceThenLingersAndFades) {
  CCreatureAnimationVisual* d = Debris({200, 200}, {0, 0}, 9, 40, 32);
  const int32_t id = d->m_id;
  for (int i = 1; i <= 18; ++i) {
    d->Update();
    ASSERT_LT(d->m_posZ, 0) << "update " << i;
  }
  d->Update();
  EXPECT_EQ(d->m_posZ, 0);
  EXPECT_EQ(d->m_bouncesLeft, 2);
  // Each bounce starts at 1..3 times the bounces left before it.
  int bounces = 1;
  for (int before = 3; d->m_active; before = d->m_bouncesLeft + 1) {
    EXPECT_GE(d->m_verticalSpeed, before);
    EXPECT_LE(d->m_verticalSpeed, 3 * before);
    EXPECT_EQ(d->m_verticalSpeed % before, 0);
    const uint8_t left = d->m_bouncesLeft;
    for (int guard = 0; d->m_bouncesLeft == left && d->m_active && guard < 100; ++guard) d->Update();
    if (d->m_active) ++bounces;
  }
  EXPECT_EQ(bounces, 3);
  EXPECT_EQ(d->m_bouncesLeft, 0);
  EXPECT_EQ(d->m_lingerCount, 40);
  // The ring's own frames have hidden it by now; what counts here is the
  // fade flag the piece passes.
  auto& ring = static_cast<CCreatureAnimationEffect&>(*d->m_animation);
  ring.SetVisible(1);
  EXPECT_EQ(DrawnAlpha(d), 0);
  for (int i = 0; i < 8; ++i) d->Update();  // linger 32: not yet below
  ring.SetVisible(1);
  EXPECT_EQ(DrawnAlpha(d), 0);
  d->Update();
  ring.SetVisible(1);
  EXPECT_EQ(DrawnAlpha(d), 128);
  for (int i = 0; i < 30; ++i) d->Update();
  ASSERT_NE(Find(id), nullptr);
  EXPECT_EQ(d->m_lingerCount, 1);
  d->Update();
  EXPECT_EQ(Find(id), nullptr);
}

TEST_F(VisualTest, DebrisLandingOnTerrain12IsRemovedAtOnce) {
  b.area->m_searchMap.SetTerrainValue(100 / 16, 100 / 12, 12);
  const int32_t id = Debris({100, 100}, {0, 0}, 0, 40, 0)->m_id;
  Find(id)->Update();
  EXPECT_EQ(Find(id), nullptr);
}

// What a burst asks for becomes the visual: the parameter is the lifetime
// (-1 permanent), the stop rule the wall mode, brightest and multiply blend
// go to the animation.
TEST_F(VisualTest, BurstRequestBecomesAVisual) {
  BurstAnimationRequest r;
  r.animationId = kRingId;
  r.x = 150 << 10;
  r.y = 160 << 10;
  r.vx = 512;
  r.parameter = -1;
  r.stopRule = 1;
  r.brightest = true;
  r.multiply = true;
  CCreatureAnimationBurstVisual* v = vortan::PlaceBurstVisual(b.area.get(), r);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_pArea, b.area.get());
  EXPECT_EQ(v->m_pos, CPoint(150, 160));
  EXPECT_EQ(v->m_permanent, 1);
  EXPECT_EQ(v->m_wallMode, 1);
  EXPECT_EQ(v->m_velocityX, 512);
  EXPECT_EQ(v->m_animation->m_brightest, 1);
  EXPECT_EQ(v->m_animation->m_multiplyBlend, 1);
  r.parameter = 12;
  EXPECT_EQ(vortan::PlaceBurstVisual(b.area.get(), r)->m_lifetime, 12);
  EXPECT_EQ(vortan::PlaceBurstVisual(nullptr, r), nullptr);
}
