// Sparkles, the droplet field and the sub-object list: puff, fountain waves, colour thresholds, the burst's direction, field life and list updates.
#include "area/effects/Sparkles.h"

#include <gtest/gtest.h>

#include "area/AreaTestSupport.h"
#include "area/effects/EffectWorld.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Random.h"
#include "render/image/ImageEnv.h"
#include "support/ResourceFixtures.h"

using namespace vortan::testing;

namespace {

// Null stands both for id -1, which is not looked up, and for an object that has left the
// registry. The tests use it to learn whether an effect ended itself, so they keep the id from
// before Update and do not touch the old pointer first.
CAreaObject* Find(int32_t id) {
  CAreaObject* o = nullptr;
  return id != -1 && CObjectRegistry::Lookup(id, o) == CObjectRegistry::kFound ? o : nullptr;
}

struct SparkleTest : ::testing::Test {
  void SetUp() override {
    // The fixed seed makes the random starts and colours repeat from run to run.
    vortan::SeedRand15(5);
    Bytes bytes = GeneratedFixture("vfx-records", "SPRKLCLR.2da");
    table.LoadText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    SetEffectWorld(&world);
    SetEffectViewport(&viewport);
  }
  void TearDown() override {
    // The globals point at members of this fixture, so they are cleared before those members die.
    SetEffectWorld(nullptr);
    SetEffectViewport(nullptr);
  }
  CSparkleEffect* Place(int32_t kind, uint16_t mode, CPoint at, int32_t z, uint16_t waves = 25) {
    auto* s = new CSparkleEffect(kind, mode, waves, &table);
    if (!s->Place(b.area.get(), at, z, 0)) return nullptr;
    return s;
  }
  // Red sits in the low byte: Rgb(50, 0, 205) is 0xCD0032, not 0x3200CD.
  static uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
  C2DATable table;
  AreaBuilder b;
  CRecordingEffectWorld world;
  CRecordingEffectViewport viewport;
};

}  // namespace

TEST_F(SparkleTest, KindsTakeTheirRowsColours) {
  CSparkleEffect one(1, 1, 25, &table);  // kind 1: row 5
  // The expected cells encode their place: red is 10 x row + column, green the column, blue 200 +
  // row. Row 5 column 4 is (54, 4, 205), row 11 column 4 is (114, 4, 211).
  for (uint32_t c = 0; c < 5; ++c) EXPECT_EQ(one.m_colors[c], Rgb(50 + c, c, 205)) << c;
  CSparkleEffect twelve(12, 1, 25, &table);  // row 11
  EXPECT_EQ(twelve.m_colors[4], Rgb(114, 4, 211));
  // 0 and 13 lie just outside the kinds 1 and 12 checked above.
  for (int32_t kind : {0, 13, -1}) {
    CSparkleEffect none(kind, 1, 25, &table);
    for (uint32_t c : none.m_colors) EXPECT_EQ(c, 0u) << kind;  // black
  }
}

TEST_F(SparkleTest, PuffAtGroundEndsInItsFirstUpdate) {
  CSparkleEffect* s = Place(2, 1, {100, 100}, 0);
  ASSERT_NE(s, nullptr);
  const int32_t id = s->m_id;
  EXPECT_EQ(s->m_particles.size(), 14u);
  EXPECT_EQ(s->m_bounds, CRect(95, 95, 104, 104));
  s->Update();
  EXPECT_EQ(Find(id), nullptr);
}

TEST_F(SparkleTest, FountainEmitsItsWavesOverTheEightOffsets) {
  CSparkleEffect* s = Place(3, CSparkleEffect::kModeFountain, {200, 200}, 200);
  ASSERT_NE(s, nullptr);
  const int32_t id = s->m_id;
  for (int wave = 0; wave < 25; ++wave) {
    const size_t before = s->m_particles.size();
    s->Update();
    ASSERT_NE(Find(id), nullptr) << wave;
    EXPECT_EQ(s->m_waves, wave + 1);
    // The new wave's 14 particles start at the wave's offset plus 0..9.
    auto it = s->m_particles.end();
    // A wave is appended, so its 14 particles are the last ones in the list.
    std::advance(it, -14);
    // The offsets repeat after eight waves: wave 8 uses entry 0 again, and so does wave 24, the
    // last.
    const auto& off = CSparkleEffect::kWaveOffsets[wave % 8];
    for (int k = 0; k < 14; ++k, ++it) {
      // Positions are fixed point with 10 fraction bits, so the shift gives whole pixels.
      const int32_t x = it->m_x >> 10;
      EXPECT_GE(x, 200 + off[0]);
      EXPECT_LE(x, 200 + off[0] + 9);
      EXPECT_EQ(it->m_color, s->m_colors[0]);
    }
    // Only an upper bound, since older particles may leave in the same update that adds 14.
    EXPECT_LE(s->m_particles.size(), before + 14);
  }
  const size_t after = s->m_particles.size();
  s->Update();
  // With no new wave the fountain may run empty and end here, so s is read only if its id is still
  // found.
  if (Find(id) != nullptr) {
    EXPECT_LE(s->m_particles.size(), after);  // no wave past the limit
  }
}

TEST_F(SparkleTest, ColourThresholdsAtZ100) {
  CSparkleEffect* s = Place(1, 1, {100, 100}, 100);
  ASSERT_NE(s, nullptr);
  // The thresholds are 99, 85, 75 and 55 percent of the starting height.
  EXPECT_EQ(s->m_thresholds[0], 99);
  EXPECT_EQ(s->m_thresholds[1], 85);
  EXPECT_EQ(s->m_thresholds[2], 75);
  EXPECT_EQ(s->m_thresholds[3], 55);
  struct Case {
    int32_t height;
    int colour;  // -1: unchanged
  } cases[] = {{100, -1}, {99, -1}, {98, 1}, {85, 1}, {84, 2}, {75, 2}, {74, 3}, {55, 3}, {54, 4}, {1, 4}};
  for (const Case& c : cases) {
    // This reference is read again after Update, so the particle must not land and be dropped in
    // between.
    CParticle& p = s->m_particles.front();
    p.m_z = c.height << 10;
    p.m_dz = 1 << 20;  // keeps it aloft
    // A marker that is none of the row's colours, so an unchanged particle can be told from a
    // recoloured one.
    p.m_color = 0x123456;
    s->Update();
    // A colour starts strictly below its threshold: height 85 still has colour 1, 84 has colour 2.
    EXPECT_EQ(p.m_color, c.colour < 0 ? 0x123456u : s->m_colors[c.colour]) << c.height;
  }
  // 16-bit thresholds: z 300 gives 297, not a wrapped byte.
  CSparkleEffect* high = Place(1, 1, {100, 100}, 300);
  // 297 is 99 percent of 300; cut to a byte it would read 41.
  EXPECT_EQ(high->m_thresholds[0], 297);
}

TEST_F(SparkleTest, DirectionalBurstThreeFans) {
  struct Case {
    CPoint aim;
    int32_t dir;
  } cases[] = {{{0, 100}, 4}, {{300, 100}, 12}, {{100, 300}, 0}, {{100, -50}, 8},
               {{0, 0}, 6},   {{200, 0}, 10},   {{0, 200}, 2},   {{200, 200}, 14}};
  // Sixteen directions run from south at 0 through west 4 and north 8 to east 12. Screen y grows
  // downwards, so an aim with smaller y is north.
  for (const Case& c : cases) EXPECT_EQ(CSparkleEffect::BurstDirection({100, 100}, c.aim), c.dir) << c.aim.x;
  auto* s = new CSparkleEffect(1, CSparkleEffect::kModeDirectional, 25, &table);
  // The aim goes in before Place, which makes the particles from it; the fixture's helper places
  // at once and leaves no room for that.
  s->m_aim = CPoint{300, 100};  // east
  ASSERT_TRUE(s->Place(b.area.get(), {100, 100}, 20, 0));
  // Three fans of 14, one direction step of 2 apart: 10, 12 and 14 for an aim of 12.
  ASSERT_EQ(s->m_particles.size(), 42u);
  auto it = s->m_particles.begin();
  // 700 on both axes is a speed of about 990, close to the 1000 of the straight fan.
  EXPECT_EQ((std::pair{it->m_dx, it->m_dy}), (std::pair{700, -700}));  // north-east
  std::advance(it, 14);
  EXPECT_EQ((std::pair{it->m_dx, it->m_dy}), (std::pair{1000, 0}));
  std::advance(it, 14);
  EXPECT_EQ((std::pair{it->m_dx, it->m_dy}), (std::pair{700, 700}));  // south-east
  EXPECT_EQ(it->m_dz, 1000);
  // 50 pixels each way about (100, 80), the place raised by z 20.
  EXPECT_EQ(s->m_bounds, CRect(50, 30, 150, 130));
  // Drawn as points of size 5 while its vision cell is seen.
  s->Render(b.area.get(), nullptr);
  EXPECT_EQ(viewport.calls.size(), 42u);
  EXPECT_EQ(viewport.calls[0].size, 5);
  viewport.calls.clear();
  b.SeeAll(0x8000);
  s->Render(b.area.get(), nullptr);
  EXPECT_TRUE(viewport.calls.empty());
}

// The screen's contrast reaches the sparkles' colours when they are made
// and again, for the drawing only, when they are drawn.
TEST_F(SparkleTest, ScreenContrastAdjustsMadeAndDrawnColours) {
  vortan::ScreenColors screen;
  screen.contrast = 8;  // each channel doubled, at most 255
  vortan::SetFallbackScreenColors(screen);
  CSparkleEffect* s = Place(1, 1, {100, 100}, 50);  // c0 (50, 0, 205), c1 (51, 1, 205)
  // Reset before the assertion, which would leave the test at once and let the contrast reach
  // later tests.
  vortan::SetFallbackScreenColors(vortan::ScreenColors());
  ASSERT_NE(s, nullptr);
  // Doubling turns blue 205 into 410, held at 255.
  for (const CParticle& p : s->m_particles)
    EXPECT_TRUE(p.m_color == Rgb(100, 0, 255) || p.m_color == Rgb(102, 2, 255)) << std::hex << p.m_color;
  const uint32_t first = s->m_particles.front().m_color;
  s->Render(b.area.get(), nullptr);
  ASSERT_EQ(viewport.calls.size(), 14u);
  EXPECT_EQ(viewport.calls[0].color, first);  // no adjustment at the drawing now
  vortan::SetFallbackScreenColors(screen);
  viewport.calls.clear();
  s->Render(b.area.get(), nullptr);
  vortan::SetFallbackScreenColors(vortan::ScreenColors());
  ASSERT_EQ(viewport.calls.size(), 14u);
  EXPECT_EQ(viewport.calls[0].color, first == Rgb(100, 0, 255) ? Rgb(200, 0, 255) : Rgb(204, 4, 255));
  // The stored colour stays as made, so repeated drawing does not brighten it further.
  EXPECT_EQ(s->m_particles.front().m_color, first);
}

TEST_F(SparkleTest, ParticleFieldLivesUntilLandedAndSplashed) {
  CParticleField other(b.area.get(), 100, 100, 0, 0, 3, 60);  // not hit kind 7: nothing
  EXPECT_FALSE(other.IsActive());
  CParticleField field(b.area.get(), 300, 200, 10, 4, 7, 60);
  ASSERT_TRUE(field.IsActive());
  EXPECT_EQ(field.m_bounds, CRect(44, 0, 556, 446));  // 512 x 512 about (300, 190), top clipped
  // The origin keeps the unclipped top, 190 - 256 = -66, while the bounds stop at 0.
  EXPECT_EQ(field.m_origin, (CPoint{44, -66}));
  bool splashed = false;
  int updates = 0;
  while (field.Update() && updates < 2000) {
    // Splashes are sampled after each update because they are gone once the field ends.
    splashed = splashed || !field.m_splashes.empty();
    ++updates;
  }
  EXPECT_TRUE(splashed);
  EXPECT_LT(updates, 2000);
  EXPECT_FALSE(field.IsActive());
  // A tint halves the drawn colour only.
  CParticleField drawn(b.area.get(), 300, 200, 10, 4, 7, 60);
  world.tint = 0x808080;
  drawn.RenderClipped();
  ASSERT_FALSE(viewport.calls.empty());
  const uint32_t c = drawn.m_particles.front().m_color;
  EXPECT_TRUE(c == CParticleField::kColors[0] || c == CParticleField::kColors[1]);
  // The third channel is expected to be 0, so it has no term here.
  EXPECT_EQ(viewport.calls[0].color, ((c & 0xFF) / 2) | ((((c >> 8) & 0xFF) / 2) << 8));
  drawn.RemoveAll();
  EXPECT_FALSE(drawn.IsActive());
}

namespace {
struct Counting : CSubObject {
  explicit Counting(int* log, int life, uint16_t kind) : log(log), life(life) { m_kind = kind; }
  void Update(CGameSprite*, int32_t parameter) override {
    *log += parameter;
    if (--life <= 0) m_done = true;
  }
  // The copy shares the log pointer and keeps the kind and the remaining life.
  CSubObject* Clone() const override { return new Counting(*this); }
  int* log;
  int life;
};
}  // namespace

TEST(SubObjectListTest, UpdateCopyAndMarkFinished) {
  CSubObjectList list;
  list.UpdateAll(nullptr, 1);  // empty: only the counter
  EXPECT_EQ(list.GetCounter(), 1u);
  int log = 0;
  list.Add(std::make_unique<Counting>(&log, 1, 5));
  list.Add(std::make_unique<Counting>(&log, 3, 6));
  list.Add(std::make_unique<Counting>(&log, 3, 5));
  list.UpdateAll(nullptr, 10);
  // The entry that finishes in this update still adds its 10 before it is dropped.
  EXPECT_EQ(log, 30);
  EXPECT_EQ(list.Size(), 2u);  // the one-update entry is done
  EXPECT_EQ(list.Entries().front()->m_counter, 1u);
  CSubObjectList copy;
  copy.Add(std::make_unique<Counting>(&log, 9, 1));
  copy.CopyFrom(list);
  // Two, not three: CopyFrom replaces the entry added before it.
  EXPECT_EQ(copy.Size(), 2u);
  EXPECT_EQ(copy.Entries().front()->m_kind, 6);
  list.MarkFinished(5);
  log = 0;
  list.UpdateAll(nullptr, 1);
  EXPECT_EQ(log, 1);  // the marked entry left without updating
  EXPECT_EQ(list.Size(), 1u);
  // The counter counts UpdateAll calls, three on this list, whatever parameter they pass.
  EXPECT_EQ(list.GetCounter(), 3u);
}
