// A creature's drawing on a recording viewport: the gates and fog, dimming, translucency, mirror copies, the blur trail, overlays, infravision and the action-display choice.
#include <gtest/gtest.h>

#include "area/effects/EffectWorld.h"
#include "creature/CreatureDrawSupport.h"
#include "render/image/ImageEnv.h"

using namespace vortan::testing;

namespace {

// The tests put a creature into a recording draw world, set its reveal, state and light fields by
// hand, call Render and compare what was recorded. Body draws land in the creature's drawn->draws,
// overlay cells in w.viewport.calls, and action displays and path lines in counters on the
// creature. Records pile up from one Render to the next, so a test either reads the next index or
// clears them first. gtest builds a new fixture for each test, but settings on w last through all
// the cases of a loop.
struct RenderTest : ::testing::Test {
  void SetUp() override { RegisterCreatureDrawCells(); }
  DrawnCreature* Make(uint8_t ea = 2) { return w.MakeDrawn(200, 200, ea); }
  void Draw(DrawnCreature* c) { c->Render(w.b.area.get(), w.viewport); }
  DrawWorld w;
};

TEST_F(RenderTest, GatesAndFog) {
  struct Case {
    const char* what;
    int16_t countdown;
    uint32_t state;
    uint8_t ea;
    bool shimmer;
    bool explored;
    bool drawn;
  } cases[] = {
      {"seen", 8, 0, 2, false, true, true},
      {"countdown run out", 0, 0, 2, false, true, false},
      {"dead, countdown run out", 0, 0x800, 2, false, true, true},
      {"invisible EA 16 shimmering", 8, 0x10, 16, true, true, false},
      {"invisible EA 15 shimmering", 8, 0x10, 15, true, true, true},
      {"unexplored cell", 8, 0, 2, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DrawnCreature* c = Make(k.ea);
    c->m_revealCountdown = k.countdown;
    c->GetLiveStats().m_nState = k.state;
    c->m_bShimmer = k.shimmer ? 1 : 0;
    // The low bit on top of kExplored makes the cell currently visible; kExplored alone would
    // leave it fogged and dim the drawing, as the dimming test shows. Zero leaves it unexplored,
    // which stops the draw.
    w.b.SeeAll(k.explored ? (CAreaVisionMap::kExplored | 1) : 0);
    Draw(c);
    EXPECT_EQ(c->drawn->draws.size(), k.drawn ? 1u : 0u);
    // The cases share one area, so each creature is taken out before the next is made at the same
    // spot.
    c->RemoveFromArea();
  }
}

TEST_F(RenderTest, DimmingHalvesTheLight) {
  w.draw.light = 0xC8A064;
  DrawnCreature* c = Make();
  Draw(c);
  ASSERT_EQ(c->drawn->draws.size(), 1u);
  EXPECT_EQ(c->drawn->draws[0].tint, 0xC8A064u);
  EXPECT_EQ(c->drawn->draws[0].flags, 0x20000u);
  // Each colour channel is halved on its own: C8 to 64, A0 to 50 and 64 to 32, which gives
  // 0x645032.
  c->m_revealCountdown = 1;  // half brightness even in a visible cell
  Draw(c);
  EXPECT_EQ(c->drawn->draws[1].tint, 0x645032u);
  c->m_revealCountdown = 0;  // a dead creature is dimmed only by its cell
  c->GetLiveStats().m_nState = 0x800;
  Draw(c);
  EXPECT_EQ(c->drawn->draws[2].tint, 0xC8A064u);
  // The cell is now explored but no longer visible, so the dead creature that was drawn at full
  // light a moment ago comes out at half.
  w.b.SeeAll(CAreaVisionMap::kExplored);
  Draw(c);
  EXPECT_EQ(c->drawn->draws[3].tint, 0x645032u);
}

TEST_F(RenderTest, ShimmerPulseAndStatisticSixty) {
  // EA 15 is needed here: the gate test shows that an invisible shimmering creature with EA 16
  // isn't drawn, and there would be no alpha to read.
  DrawnCreature* c = Make(15);
  c->m_bShimmer = 1;
  c->GetLiveStats().m_nState = 0x10;
  // Clearing first makes draws[0] belong to this frame. The -1 keeps "nothing drawn" apart from a
  // real transparency of 0.
  auto alphaAt = [&](uint32_t frame) {
    w.draw.frame = frame;
    c->drawn->draws.clear();
    Draw(c);
    return c->drawn->draws.empty() ? -1 : int32_t(c->drawn->draws[0].transparency);
  };
  // The samples fit a pulse that falls by one per frame from 180 to 140 at frame 40 and then
  // climbs again, 140 + 20 = 160 at frame 60.
  EXPECT_EQ(alphaAt(0), 180);
  EXPECT_EQ(alphaAt(40), 140);
  EXPECT_EQ(alphaAt(60), 160);
  // Statistic 60 acts as a lower bound on the pulse: 200 lies above both 180 and 140 and replaces
  // them, while 100 lies below both and changes nothing.
  c->GetLiveStats().SetStat(60, 200);
  EXPECT_EQ(alphaAt(0), 200);
  EXPECT_EQ(alphaAt(40), 200);
  c->GetLiveStats().SetStat(60, 100);
  EXPECT_EQ(alphaAt(0), 180);
  EXPECT_EQ(alphaAt(40), 140);
}

TEST_F(RenderTest, MirrorCopiesInTheirOrder) {
  DrawnCreature* c = Make();
  auto order = [&](uint8_t images) {
    c->m_nMirrorImages = images;
    c->drawn->draws.clear();
    Draw(c);
    std::vector<int> out;  // copy index, or -1 for the body
    for (const auto& d : c->drawn->draws) {
      if (!(d.flags & 0x2)) {
        out.push_back(-1);
        continue;
      }
      // A copy is identified by its offset from the creature's position (200, 200). A translucent
      // draw at none of the eight offsets adds no entry, so it shows up as a list that is too
      // short.
      for (int i = 0; i < 8; ++i)
        if (d.position.x == 200 + CGameSprite::kMirrorOffsets[i][0] &&
            d.position.y == 200 + CGameSprite::kMirrorOffsets[i][1]) {
          out.push_back(i);
          EXPECT_EQ(d.transparency, 0x60);
        }
    }
    return out;
  };
  // Three images use offsets 0 to 2, and the body comes last. With eight, copies 7, 5 and 3 are
  // drawn after the body, so it no longer ends the list.
  EXPECT_EQ(order(3), (std::vector<int>{2, 0, 1, -1}));
  EXPECT_EQ(order(8), (std::vector<int>{2, 4, 6, 0, 1, -1, 7, 5, 3}));
}

TEST_F(RenderTest, BlurTrailWhenMoving) {
  DrawnCreature* c = Make();
  c->m_bBlur = 1;
  // A trail point equal to the position means no movement, so only the body is drawn.
  c->m_ptBlurTrail = c->m_pos;
  Draw(c);
  ASSERT_EQ(c->drawn->draws.size(), 1u);
  EXPECT_EQ(c->drawn->draws[0].transparency, 180);
  c->drawn->draws.clear();
  // (200, 200) - (194, 204) is (6, -4), halved to (3, -2). Draw k steps back k times that, so the
  // fourth lands on (191, 206), beyond the trail point itself.
  c->m_ptBlurTrail = CPoint(194, 204);  // half steps of (3, -2)
  Draw(c);
  ASSERT_EQ(c->drawn->draws.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(c->drawn->draws[size_t(k)].position, CPoint(200 - 3 * k, 200 + 2 * k)) << k;
  w.draw.fasterBlur = true;
  c->drawn->draws.clear();
  Draw(c);
  EXPECT_EQ(c->drawn->draws[0].transparency, 0);
}

TEST_F(RenderTest, SanctuaryWinsOverWebWhileGreaseIsDrawnToo) {
  DrawnCreature* c = Make();
  c->SetOverlay(CGameSprite::kGrease, true);
  c->SetOverlay(CGameSprite::kWeb, true);
  c->SetOverlay(CGameSprite::kSanctuary, true);
  Draw(c);
  std::vector<std::pair<std::string, uint32_t>> cells;
  for (const auto& call : w.viewport.calls)
    if (call.op == "cell") cells.emplace_back(call.cell->GetResRef().ToString().GetString(), call.flags);
  // Three overlays are on but only two cells appear: web gives way to sanctuary, while grease is
  // drawn separately and first.
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0], std::make_pair(std::string("GREASED"), 0x30001u));
  EXPECT_EQ(cells[1], std::make_pair(std::string("SANCTRY"), 0x30088u));
  // Minor globe (before shield) draws translucent at alpha 128.
  c->SetOverlay(CGameSprite::kSanctuary, false);
  c->SetOverlay(CGameSprite::kShield, true);
  c->SetOverlay(CGameSprite::kMinorGlobe, true);
  w.viewport.calls.clear();
  Draw(c);
  std::string last;
  int32_t alpha = -1;
  // Grease and web are still switched on, so just the final cell and its alpha are kept for the
  // check.
  for (const auto& call : w.viewport.calls)
    if (call.op == "cell") last = call.cell->GetResRef().ToString().GetString(), alpha = call.alpha;
  EXPECT_EQ(last, "MINORGLB");
  EXPECT_EQ(alpha, 128);
}

TEST_F(RenderTest, InfravisionGivesTheRedTint) {
  w.draw.light = 0x323232;
  w.draw.areaType = 0x20;
  w.b.area->m_nInfravisionCount = 1;
  DrawnCreature* c = Make();
  Draw(c);
  // r' = 125 - 50 = 75, g' = 75, b' = 225 - 50 = 175; v = 22 + 44 + 19 = 85.
  ASSERT_EQ(c->drawn->draws.size(), 1u);
  // Red sits in the low byte, so the expected tint is red 255 with green and blue at 100.
  EXPECT_EQ(c->drawn->draws[0].tint, uint32_t(255) | (100u << 8) | (100u << 16));
  c->drawn->infra = false;
  Draw(c);
  EXPECT_EQ(c->drawn->draws[1].tint, 0x323232u);
  // Holder override bit 0x01 answers in place of the animation.
  c->m_nAnimationOverrideMask = 0x01;
  // The animation still answers no at this point, so the red can come only from the override.
  c->m_nInfravisionOverride = 1;
  Draw(c);
  EXPECT_EQ(c->drawn->draws[2].tint & 0xFF, 255u);
}

TEST_F(RenderTest, RenderActionsAndTheAreaMap) {
  struct Case {
    int32_t option;
    bool debug;
    uint8_t ea;
    int shown;
  } cases[] = {{2, false, 2, 1}, {2, false, 16, 0}, {2, true, 200, 0}, {4, true, 200, 1}, {4, false, 2, 0}, {0, true, 2, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.option << " " << k.debug << " " << int(k.ea));
    // Option and debug are both written for every case because w.draw keeps them between passes.
    // Debug doesn't widen option 2, and option 4 shows nothing without it.
    w.draw.renderActions = k.option;
    w.draw.debug = k.debug;
    DrawnCreature* c = Make(k.ea);
    Draw(c);
    EXPECT_EQ(c->actionDisplays, k.shown);
    c->RemoveFromArea();
  }
  // On the area map only the action display and the path lines.
  w.draw.renderActions = 2;
  w.draw.renderPath = true;
  w.draw.areaMap = true;
  DrawnCreature* c = Make();
  c->m_pPath = new int32_t[2]{0, 1};
  c->m_nPathLength = 2;
  Draw(c);
  EXPECT_EQ(c->actionDisplays, 1);
  EXPECT_EQ(c->paths, 1);
  EXPECT_TRUE(c->drawn->draws.empty());
  c->ClearPath();
}

}  // namespace

namespace vortan::testing {
namespace {

// The installed draw world answers from the game: the picked object is the
// one the left button went down on in the creature's area, the contrast
// the video object's (its stand-in colours without one).
TEST(CreatureDrawWorld, PickedObjectIsTheAreasPressedObjectAndContrastTheVideos) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  TestCreature* other = w.Make(150, 100);
  ICreatureDrawWorld& world = CreatureDrawWorld();
  EXPECT_EQ(world.PickedObject(w.b.area.get()), -1);
  EXPECT_FALSE(c->IsHoverOrPicked());
  w.b.area->m_nPressedObject = c->m_id;
  EXPECT_EQ(world.PickedObject(w.b.area.get()), c->m_id);
  EXPECT_EQ(world.PickedObject(nullptr), -1);
  EXPECT_TRUE(c->IsPickedHere());
  EXPECT_TRUE(c->IsHoverOrPicked());
  EXPECT_FALSE(other->IsHoverOrPicked());
  // The fallback colours outlive this test's world, so they are saved here and put back at the end
  // for the tests that follow.
  const ScreenColors before = CurrentScreenColors();
  ScreenColors colours = before;
  colours.contrast = 40;
  SetFallbackScreenColors(colours);
  EXPECT_EQ(world.Contrast(), 40);
  SetFallbackScreenColors(before);
}

}  // namespace
}  // namespace vortan::testing
