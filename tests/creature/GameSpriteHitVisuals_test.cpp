// Hit visuals, overlay cells, attached visuals, chunked deaths and damage visuals of a creature, with seeded draws.
#include <gtest/gtest.h>

#include "area/effects/EffectWorld.h"
#include "area/effects/Sparkles.h"
#include "area/effects/VEFComposite.h"
#include "creature/AnimationVisuals.h"
#include "creature/CreatureDrawSupport.h"
#include "net/NetMessageAddEffect.h"
#include "rules/tables/CGameRules.h"
#include "support/ResourceFixtures.h"

using namespace vortan::testing;

namespace {

// BURSTRNG (a BAM that no built-in name uses) stands for table resources.
void RegisterHitCells() {
  RegisterCreatureDrawCells();
  // SetUp runs this before each test, and a registered resource can outlast one test, so the check
  // keeps BURSTRNG from being registered twice.
  if (dimmHasResource("BURSTRNG", 1000)) return;
  // A fixture file that cannot be read becomes an empty resource instead of an error here, so the
  // failure shows up later, in the tests that draw on BURSTRNG.
  RegisterResource("BURSTRNG", 1000, ReadFile(GeneratedFixtureDir("burst-ring") / "BURSTRNG.bam").value_or(Bytes{}));
}

// Each test gets its own world and recorder, but the effect world is reached through a global
// pointer. SetUp points it at the member and TearDown must clear it, or it would dangle once the
// fixture is destroyed.
struct HitTest : ::testing::Test {
  void SetUp() override {
    RegisterHitCells();
    SetEffectWorld(&effects);
    // Drop spawning and chunk counts are drawn at random; a fixed seed before any creature exists
    // makes each run repeat the same draws.
    vortan::SeedRand15(77);
    // The built-in cells unless a test names table resources.
    for (int row = 0; row < CGameRules::kDamageTypes; ++row)
      w.game.m_rules.m_damageVisual1[row] = w.game.m_rules.m_damageVisual2[row] = CResRef();
  }
  void TearDown() override { SetEffectWorld(nullptr); }
  DrawWorld w;
  CRecordingEffectWorld effects;
};

TEST_F(HitTest, BloodBySize) {
  DrawnCreature* c = w.MakeDrawn(100, 100);
  struct Case {
    uint8_t size;
    const char* bam;
  } cases[] = {{7, "BLOODL"}, {3, "BLOODL"}, {6, "BLOODCR"}, {5, "BLOODS"}, {4, "BLOODM"}, {2, nullptr}, {8, nullptr}};
  // One creature serves all cases, and the two sizes without a cell come last. They follow a
  // visual that is still active, so the 0 they expect also shows that such a call ends the earlier
  // visual.
  for (const Case& k : cases) {
    c->AddBloodEffect(0, k.size, 0);
    if (k.bam == nullptr) {
      EXPECT_EQ(c->m_bHitVisualActive, 0) << int(k.size);
      continue;
    }
    EXPECT_EQ(std::string(c->m_vcHitImpact.GetResRef().ToString().GetString()), k.bam);
    EXPECT_EQ(c->m_bHitVisualActive, 1 - 2 + 4);  // one row, four impact frames
    EXPECT_TRUE(c->m_pHitDropCells.empty());
  }
  // The impact plays out, then the visual ends.
  c->AddBloodEffect(0, 7, 0);
  CRecordingAnimationViewport view;
  c->DrawHitVisual(view, nullptr, false);
  EXPECT_EQ(view.Names(), "lock begin cell walls blt frame");
  // The count was 1 - 2 + 4 = 3, so three advances are just enough to use it up.
  for (int i = 0; i < 3; ++i) c->AdvanceOverlayAnimations();
  EXPECT_EQ(c->m_bHitVisualActive, 0);
  // A kind above 4 leaves nothing.
  c->AddBloodEffect(9, 1, 0);
  EXPECT_EQ(c->m_bHitVisualActive, 0);
}

TEST_F(HitTest, FireOfSizeZeroSpawnsAtMostOneDropPerRow) {
  DrawnCreature* c = w.MakeDrawn(100, 100);
  c->AddBloodEffect(1, 0, 20);
  ASSERT_EQ(c->m_nHitDropRows, 4);
  ASSERT_EQ(c->HitDropSlots(), 1);  // -2 + 4 - 1
  EXPECT_EQ(std::string(c->m_vcHitImpact.GetResRef().ToString().GetString()), "SPFIRIMP");
  // The sum is rows - 2 + impact frames + the third argument, here 26. Blood above follows the
  // same sum with one row and a third argument of 0.
  EXPECT_EQ(c->m_bHitVisualActive, 4 - 2 + 4 + 20);
  int spawned = 0;
  // 24 updates stay below the 26 the visual lasts, so the grid of 4 rows x 1 slot must still be
  // there at each check.
  for (int u = 0; u < 24; ++u) {
    w.game.m_worldTimer.m_gameTime += 2;
    c->AdvanceOverlayAnimations();
    ASSERT_EQ(c->m_pHitDropCells.size(), 4u);
    // 0xFFFF marks an empty slot. The sum counts filled slots over all updates, not separate
    // drops, so only its being above zero means anything.
    for (uint16_t e : c->m_pHitDropCells) spawned += e != 0xFFFF;
  }
  EXPECT_GT(spawned, 0);
  // Larger fires: 0x03FF (2 slots) and 0x0200 (1 slot, 0 to 1 drops).
  c->AddBloodEffect(1, 1, 0);
  EXPECT_EQ(c->HitDropSlots(), 1);
  c->AddBloodEffect(1, 2, 0);
  EXPECT_EQ(c->HitDropSlots(), 1);
  c->AddBloodEffect(3, 0, 0);  // fire in other colours keeps 0x0100: no grid
  EXPECT_TRUE(c->m_pHitDropCells.empty());
  c->AddBloodEffect(2, 0, 0);  // electricity: flags 8, no palette, sequences of its cell
  EXPECT_EQ(c->m_nHitDropFlags, 8u);
  EXPECT_EQ(c->m_nHitImpactFlags, 8u);
  EXPECT_EQ(c->m_nHitDropPlacement, 0);
}

TEST_F(HitTest, DamageTableResources) {
  DrawnCreature* c = w.MakeDrawn(100, 100);
  // Kind 1 reads row 0 of both tables. A "*" in the first keeps the built-in impact cell, while a
  // name in the second replaces the drop cell.
  w.game.m_rules.m_damageVisual1[0] = CResRef("*");
  w.game.m_rules.m_damageVisual2[0] = CResRef("BURSTRNG");
  c->AddBloodEffect(1, 0, 0);
  EXPECT_EQ(std::string(c->m_vcHitImpact.GetResRef().ToString().GetString()), "SPFIRIMP");
  EXPECT_EQ(std::string(c->m_vcHitDrops.GetResRef().ToString().GetString()), "BURSTRNG");
  EXPECT_EQ(c->m_nHitDropFlags, 0x208u);
  EXPECT_EQ(w.queue.Count(CNetMessageAddEffect::kKind, CNetMessageAddEffect::kSubtype), 0);
  // A named impact is applied as an effect instead.
  w.game.m_rules.m_damageVisual1[0] = CResRef("FIREHIT");
  c->AddBloodEffect(1, 0, 0);
  // The queue is not cleared between the two calls, so this 1 comes wholly from the second; the
  // first left it at 0.
  EXPECT_EQ(w.queue.Count(CNetMessageAddEffect::kKind, CNetMessageAddEffect::kSubtype), 1);
  EXPECT_FALSE(c->m_vcHitImpact.GetResRef().IsValid());
  // Table only (row 8): nothing without a resource.
  c->AddBloodEffect(4, 0, 0);
  EXPECT_EQ(c->m_bHitVisualActive, 0);
}

TEST_F(HitTest, OverlayCellsAdvanceAndReset) {
  DrawnCreature* c = w.MakeDrawn(100, 100);
  c->SetOverlay(CGameSprite::kEntangle, true);
  for (int i = 0; i < 3; ++i) c->AdvanceOverlayAnimations();
  CVidCell& cell = c->OverlayCell(CGameSprite::kEntangle);
  EXPECT_EQ(cell.m_nCurrentSequence, 0);
  // Sequence 0 has four frames, 0 to 3, so three advances stop on its last one and the fourth has
  // to change sequence.
  EXPECT_EQ(cell.m_nCurrentFrame, 3);
  c->AdvanceOverlayAnimations();  // last frame of sequence 0: on to sequence 1
  EXPECT_EQ(cell.m_nCurrentSequence, 1);
  EXPECT_EQ(cell.m_nCurrentFrame, 0);
  c->SetOverlay(CGameSprite::kEntangle, true);
  // Setting an overlay that is already on restarts it: the same cell goes back from sequence 1 to
  // 0.
  EXPECT_EQ(cell.m_nCurrentSequence, 0);
}

TEST_F(HitTest, TheSharedOverlaySoundKeepsToTheFirstStarted) {
  DrawnCreature* c = w.MakeDrawn(100, 100);
  c->SetOverlay(CGameSprite::kShield, true);
  c->SetOverlay(CGameSprite::kSanctuary, true);
  // Runs one update and returns only the sounds that update started, each name followed by a
  // space; an empty string means none.
  auto started = [&] {
    effects.sounds.clear();
    c->AdvanceOverlayAnimations();
    std::string names;
    for (const auto& s : effects.sounds) names += s.resource + " ";
    return names;
  };
  EXPECT_EQ(started(), "AFT_P01 ");  // sanctuary before shield
  // The playing state is kept per creature id, not per overlay, so one running sound holds back
  // those of all the creature's overlays.
  effects.soundPlaying[c->m_id] = true;
  EXPECT_EQ(started(), "");  // still playing: nothing new
  effects.soundPlaying[c->m_id] = false;
  c->SetOverlay(CGameSprite::kSanctuary, false);
  EXPECT_EQ(started(), "AFT_M01 ");
  c->SetOverlay(CGameSprite::kMinorGlobe, true);
  // The minor globe was switched on after the shield and still wins, so a fixed order of overlays
  // decides, not the order of the SetOverlay calls.
  EXPECT_EQ(started(), "AFT_M02 ");  // minor globe before shield
}

TEST_F(HitTest, TheSameResourceAttachedTwiceMakesOneChild) {
  DrawnCreature* c = w.MakeDrawn(100, 100);
  c->AttachVisualEffect(CResRef("BURSTRNG"));
  ASSERT_NE(c->m_nVisualEffectId, -1);
  // The creature keeps only an id, with -1 for none; the composite itself has to be looked up
  // through the registry.
  auto* composite = dynamic_cast<CVEFComposite*>(vortan::ResolveObject(c->m_nVisualEffectId));
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(composite->m_children.size(), 1u);
  c->AttachVisualEffect(CResRef("BURSTRNG"));
  EXPECT_EQ(composite->m_children.size(), 1u);
  // The second call found the existing composite and the child of that name, so nothing further
  // was created.
  EXPECT_EQ(effects.creates.size(), 1u);
  // No resource of the name: nothing.
  DrawnCreature* other = w.MakeDrawn(200, 100);
  other->AttachVisualEffect(CResRef("NOSUCH"));
  EXPECT_EQ(other->m_nVisualEffectId, -1);
}

// The debris pieces on (or queued for) the area's draw lists.
std::vector<CCreatureAnimationVisual*> Pieces(CGameArea* area) {
  // The lists hold ids, so each one is resolved and then filtered by type; creatures and ids that
  // resolve to nothing fail the cast and are skipped. Both sets of lists are walked because a new
  // piece may still be waiting in the pending one.
  std::vector<CCreatureAnimationVisual*> out;
  for (auto* lists : {area->m_layers, area->m_pendingAdd})
    for (int i = 0; i < CGameArea::kLayers; ++i)
      for (POSITION p = lists[i].GetHeadPosition(); p != nullptr;)
        if (auto* v = dynamic_cast<CCreatureAnimationVisual*>(vortan::ResolveObject(lists[i].GetNext(p))))
          out.push_back(v);
  return out;
}
int CountPieces(CGameArea* area) { return int(Pieces(area).size()); }

TEST_F(HitTest, ChunkKinds) {
  for (uint8_t kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(int(kind));
    DrawnCreature* c = w.MakeDrawn(100, 100);
    // The area is shared by all four rounds and may still hold pieces of earlier kinds, so only
    // the difference is checked.
    const int before = CountPieces(w.b.area.get());
    c->ExplodeIntoChunks(kind);
    const int pieces = CountPieces(w.b.area.get()) - before;
    if (kind < 2) {
      EXPECT_GE(pieces, 10);
      EXPECT_LE(pieces, 25);
    } else {
      EXPECT_EQ(pieces, kind == 2 ? 7 : 0);
    }
    EXPECT_EQ(c->m_colors[0], kind == 0 ? 0x47 : kind == 2 ? 0x46 : 0x48);
    EXPECT_EQ(c->m_baseStats.U16(CCreatureFileHeader::kAnimationID), kind == 2 ? 0x230 : 0x100);
    EXPECT_EQ(c->m_posZ, -18);  // half the reference height 36
    EXPECT_EQ(c->m_particleFields.size(), kind == 2 ? 1u : 0u);
    c->RemoveFromArea();
  }
}

TEST_F(HitTest, ChunksWithoutAnAreaAndTallFigures) {
  DrawnCreature* c = w.MakeDrawn(100, 100);
  c->RemoveFromArea();
  CCreatureAnimation* kept = c->m_pAnimation;
  c->ExplodeIntoChunks(0);
  // With no area the animation is left alone, yet the height, the non-character mark and the fall
  // speed are still set.
  EXPECT_EQ(c->m_pAnimation, kept);
  EXPECT_EQ(c->m_posZ, -18);
  EXPECT_EQ(c->m_bNonCharacterAnimation, 1);
  EXPECT_GT(c->m_nFallSpeed, 0);
  // A very tall figure: every piece starts at most 452 px up.
  struct Tall : DrawnAnimation {
    // Half of a height of 2000 would be 1000 px up, far beyond the 452 limit, so the cap has to
    // act.
    void GetFrameRect(CRect& r, CPoint& ref, int32_t) override {
      r = CRect(0, 0, 40, 2000);
      ref = CPoint(20, 2000);
    }
  };
  DrawnCreature* tall = w.MakeDrawn(300, 300);
  delete tall->m_pAnimation;
  // The fixture keeps two more pointers to the animation just deleted; all three must move to the
  // new one, or the aliases would dangle.
  tall->m_pAnimation = tall->anim = tall->drawn = new Tall();
  tall->ExplodeIntoChunks(0);
  const auto pieces = Pieces(w.b.area.get());
  ASSERT_FALSE(pieces.empty());
  int capped = 0;
  for (auto* v : pieces) {
    EXPECT_GE(v->m_posZ, -452);
    capped += v->m_posZ == -452;
  }
  // The bound in the loop would also hold if no piece came near it; a piece at exactly -452 shows
  // the cap was applied.
  EXPECT_GT(capped, 0);
}

TEST_F(HitTest, DamageVisualKinds) {
  DrawnCreature* c = w.MakeDrawn(100, 100);
  c->AddDamageVisual(0, 3, 7);
  ASSERT_EQ(c->m_particleFields.size(), 1u);
  EXPECT_EQ(c->m_particleFields[0]->m_direction, 3);
  EXPECT_EQ(c->m_particleFields[0]->m_z, 20);  // 5 x 40 / 10
  c->AddDamageVisual(0, 0, 6);
  // A third argument of 6 ends in the same cell that AddBloodEffect picks for size 6, while 7
  // above made a particle field carrying the second argument as its direction.
  EXPECT_EQ(std::string(c->m_vcHitImpact.GetResRef().ToString().GetString()), "BLOODCR");
}

}  // namespace
