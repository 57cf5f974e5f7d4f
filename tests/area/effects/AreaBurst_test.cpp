// Area bursts over a test area: the kinds, radius 1, a wall beside the centre, density, the cone and the guarded divisions.
#include "area/effects/AreaBurst.h"

#include <gtest/gtest.h>

#include "area/AreaTestSupport.h"
#include "area/effects/EffectWorld.h"
#include "framework/core/Random.h"

using namespace vortan::testing;

namespace {

// Looks the object up by ID, so a test can ask about a burst that may already be destroyed. -1 is
// treated as no object and never reaches the registry.
CAreaObject* Find(int32_t id) {
  CAreaObject* o = nullptr;
  return id != -1 && CObjectRegistry::Lookup(id, o) == CObjectRegistry::kFound ? o : nullptr;
}

const uint8_t kColors[7] = {1, 2, 3, 4, 5, 6, 7};

struct BurstTest : ::testing::Test {
  void SetUp() override {
    // A fixed seed makes random choices repeat from run to run.
    vortan::SeedRand15(3);
    SetEffectWorld(&world);
    SetEffectViewport(&viewport);
  }
  // The globals point at members of this fixture, so they must be cleared before it is destroyed.
  void TearDown() override {
    SetEffectWorld(nullptr);
    SetEffectViewport(nullptr);
  }
  // Returns a raw pointer because a placed burst can disappear during its own Update. Tests that
  // never place the burst hold it in a unique_ptr instead.
  CAreaBurst* Make(int32_t kind, int32_t radius, int32_t speed, bool cone = false, uint16_t width = 0,
                   CPoint aim = {0, 0}) {
    return new CAreaBurst(kind, 9, kColors, radius, speed, 1, 0x40, 3, cone, width, aim);
  }
  // Updates until the burst is gone (at most `limit` updates); answers the count.
  int RunOut(CAreaBurst* burst, int limit = 200) {
    // The ID is copied while the burst is certain to exist. After an Update the pointer may
    // dangle, so the loop asks the registry before using it again.
    const int32_t id = burst->m_id;
    int n = 0;
    while (Find(id) != nullptr && n < limit) {
      burst->Update();
      ++n;
    }
    return n;
  }
  AreaBuilder b{960, 720};
  CRecordingEffectWorld world;
  CRecordingEffectViewport viewport;
};

}  // namespace

TEST_F(BurstTest, KindsTable) {
  std::unique_ptr<CAreaBurst> k0(Make(0, 100, 10));
  EXPECT_EQ(k0->m_soundName, "EFF_M21");
  EXPECT_EQ(k0->m_edgeId, 0);
  EXPECT_EQ(k0->m_innerId, 0);
  EXPECT_FALSE(k0->m_edgeOn);
  EXPECT_FALSE(k0->m_innerOn);
  EXPECT_FALSE(k0->m_brightest);
  ASSERT_TRUE(k0->m_anim);
  EXPECT_EQ(k0->m_animName, "SPBOOM");
  EXPECT_TRUE(k0->m_animPalette);
  // This affects bursts constructed from here on. k0 was built before it and keeps the flat
  // variant, while k0d gets a different animation and an edge.
  world.use3d = true;
  std::unique_ptr<CAreaBurst> k0d(Make(0, 100, 10));
  EXPECT_EQ(k0d->m_edgeId, 1);
  EXPECT_TRUE(k0d->m_edgeOn);
  EXPECT_FALSE(k0d->m_innerOn);
  EXPECT_EQ(k0d->m_animName, "SPFIREPI");
  std::unique_ptr<CAreaBurst> k3(Make(3, 100, 10));
  EXPECT_EQ(k3->m_spacing, 144);
  EXPECT_EQ(k3->m_edgeId, 0x0600);
  EXPECT_EQ(k3->m_innerId, 0x0610);
  EXPECT_EQ(k3->m_areaSound, "ARE_M04");
  // The edge has an ID here and is still off, so an ID alone does not mean that the edge is
  // placed.
  EXPECT_FALSE(k3->m_edgeOn);
  EXPECT_TRUE(k3->m_centre);
  std::unique_ptr<CAreaBurst> k9(Make(9, 100, 10));
  EXPECT_TRUE(k9->m_multiply);
  std::unique_ptr<CAreaBurst> k254(Make(254, 100, 10));
  EXPECT_FALSE(k254->m_brightest);
  k254->SetHitFlags(0x2000 | 0x4000 | 0x2);
  EXPECT_TRUE(k254->m_brightest && k254->m_multiply && k254->m_random);
  std::unique_ptr<CAreaBurst> k77(Make(77, 100, 10));  // no row: nothing placed
  EXPECT_FALSE(k77->m_edgeOn || k77->m_innerOn);
}

TEST_F(BurstTest, GuardedDivisions) {
  // Zero radius and zero speed are both raised to 1, which leaves a single step.
  std::unique_ptr<CAreaBurst> b0(Make(1, 0, 0));
  EXPECT_EQ(b0->m_radius, 1);
  EXPECT_EQ(b0->m_speed, 1);
  EXPECT_EQ(b0->m_stepsLeft, 1);
  // A zero in either position ends at 24. The third call shows that two nonzero values still
  // change the spacing.
  b0->SetSpacingFromProjectile(5, 0);
  EXPECT_EQ(b0->m_spacing, 24);
  b0->SetSpacingFromProjectile(0, 7);
  EXPECT_EQ(b0->m_spacing, 24);
  b0->SetSpacingFromProjectile(6, 2);
  EXPECT_EQ(b0->m_spacing, 48);
  // A huge radius over spacing 1 caps the grid's half size.
  CAreaBurst* big = Make(10, 100000, 200);
  // Set between construction and placing, because PlaceInArea derives the grid from the spacing.
  big->m_spacing = 1;
  ASSERT_TRUE(big->PlaceInArea(b.area.get(), {480, 360}, 0, 0));
  EXPECT_EQ(big->m_halfSize, CAreaBurst::kMaxHalfSize);
  // The side is twice the half size plus one, 2 * 512 + 1 = 1025. Without the cap, a half size of
  // 100000 would need about 40 billion cells.
  EXPECT_EQ(big->m_grid.size(), size_t(1025) * 1025);
  RunOut(big, 3);
}

TEST_F(BurstTest, RadiusOnePlacesTheCentreAndWaitsForItsAnimation) {
  CAreaBurst* burst = Make(1, 1, 10);
  ASSERT_TRUE(burst->PlaceInArea(b.area.get(), {480, 360}, 0, 0));
  // The centre is placed by PlaceInArea itself, before any Update has run.
  ASSERT_EQ(world.bursts.size(), 1u);
  EXPECT_TRUE(world.bursts[0].inner);
  EXPECT_TRUE(world.bursts[0].centre);
  // World positions carry 10 fractional bits, so pixel 480 is stored as 491520.
  EXPECT_EQ(world.bursts[0].x, 480 << 10);
  EXPECT_EQ(world.bursts[0].parameter, 1 * 2 + 3);
  EXPECT_EQ(world.bursts[0].areaSound, "ARE_M02");
  EXPECT_TRUE(world.bursts[0].drawFlagBit);
  ASSERT_FALSE(world.sounds.empty());
  EXPECT_EQ(world.sounds[0].resource, "EFF_M18a");
  EXPECT_EQ(RunOut(burst), 1);  // no own animation: gone in the first update
}

TEST_F(BurstTest, AWallBesideTheCentreStopsTheRaysIntoIt) {
  // A wall column (terrain 0) 32 pixels west of the centre, across the area.
  const int32_t wallCx = (480 - 32) / 16;
  // The wall is column 28, pixels 448 to 463. It fills the whole height so that no ray can pass
  // around its end.
  for (int32_t cy = 0; cy < b.area->m_searchMap.m_nHeight; ++cy) b.area->m_searchMap.SetTerrainValue(wallCx, cy, 0);
  CAreaBurst* burst = Make(1, 200, 16);
  ASSERT_TRUE(burst->PlaceInArea(b.area.get(), {480, 360}, 0, 0));
  RunOut(burst);
  int west = 0, east = 0;
  for (const auto& r : world.bursts) {
    const int32_t x = int32_t(r.x >> 10);
    EXPECT_GT(x, wallCx * 16 + 15) << "placed beyond the wall";
    (x < 480 ? west : east) += 1;
  }
  // The centre counts as east. West need not be zero, since there is room between the wall and the
  // centre, from pixel 464 to 479.
  EXPECT_GT(east, 4 * west);  // the western rays stopped at the wall
}

TEST_F(BurstTest, DensityScalesTheSpacing) {
  CAreaBurst* normal = Make(1, 200, 16);
  ASSERT_TRUE(normal->PlaceInArea(b.area.get(), {480, 360}, 0, 0));
  const int32_t n100 = normal->m_halfSize;
  world.density = 200;
  CAreaBurst* dense = Make(1, 200, 16);
  ASSERT_TRUE(dense->PlaceInArea(b.area.get(), {480, 360}, 0, 0));
  // Spacing scales inversely with density: 64 * 100 / 200 = 32. The half size grows from 199 / 64
  // + 1 = 4 to 199 / 32 + 1 = 7.
  EXPECT_EQ(dense->m_spacing, 32);
  EXPECT_EQ(normal->m_spacing, 64);
  EXPECT_EQ(n100, (200 - 1) / 64 + 1);
  EXPECT_EQ(dense->m_halfSize, (200 - 1) / 32 + 1);
  EXPECT_GT(dense->m_rays.size(), normal->m_rays.size());
  world.density = 5;  // held at 25
  CAreaBurst* sparse = Make(1, 200, 16);
  ASSERT_TRUE(sparse->PlaceInArea(b.area.get(), {480, 360}, 0, 0));
  // 64 * 100 / 25 = 256. Using the density of 5 directly would give 1280.
  EXPECT_EQ(sparse->m_spacing, 256);
}

TEST_F(BurstTest, NinetyDegreeConeAimedEast) {
  CAreaBurst* burst = Make(1, 240, 16, true, 90, {900, 360});
  ASSERT_TRUE(burst->PlaceInArea(b.area.get(), {480, 360}, 0, 0));
  RunOut(burst);
  // Without a minimum count the loop below could pass by having nothing to check.
  ASSERT_GT(world.bursts.size(), 3u);
  for (const auto& r : world.bursts) {
    const int32_t dx = int32_t(r.x >> 10) - 480, dy = int32_t(r.y >> 10) - 360;
    // The centre has no direction, so the angle test does not apply to it.
    if (dx == 0 && dy == 0) continue;
    // The 2 pixels allow for rounding: at dx 100, a dy of 102 passes and 103 fails.
    EXPECT_GE(dx, std::abs(dy) - 2) << dx << "," << dy;  // within 45 degrees of east
  }
  // A cone of 270 degrees is tested as "outside the opposite 90".
  world.bursts.clear();
  CAreaBurst* wide = Make(1, 240, 16, true, 270, {900, 360});
  ASSERT_TRUE(wide->PlaceInArea(b.area.get(), {480, 360}, 0, 0));
  RunOut(wide);
  for (const auto& r : world.bursts) {
    const int32_t dx = int32_t(r.x >> 10) - 480, dy = int32_t(r.y >> 10) - 360;
    // Only the quarter facing away from the aim is forbidden. Offset -100,50 fails because 100
    // exceeds 52, while -100,98 is still within the rounding margin.
    EXPECT_FALSE(-dx > std::abs(dy) + 2) << dx << "," << dy;  // nothing in the western quarter
  }
}
