// Spells cast by effects: the ability by caster level, the hand-out by target type, the damage override, the creator rule, the projectile, the character screens and the nesting limit.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/ProjectileTestWorld.h"
#include "game/EffectNetMessages.h"
#include "support/LogCapture.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

constexpr uint32_t kMarker = 290;

// The target is the creature under the calling effect; the source sent it.
struct CastWorld : VisualWorld {
  CastWorld() {
    for (const char* name : {"CSTLVL", "CSTTYPE", "CSTPRO", "CSTPOOLB", "SPSELF01"})
      if (!dimmHasResource(name, 1006))
        RegisterResource(name, 1006, GeneratedFixture("effect-casting", std::string(name) + ".SPL"));
    for (uint8_t& d : target->m_nRandomRolls) d = 0;
    caller.m_sourceId = caller.m_creatorId = source->m_id;
    // The creatures join the area's object layer, where the group hand-outs
    // look for them.
    w.b.area->SortObjectsByY();
  }
  void Cast(const char* spell, int32_t level = 1, int32_t damage = 0) {
    caller.CastSpellResource(CResRef(spell), target, damage, level, caller.m_sourceId);
  }
  // Parameter 1 of the markers the target took in.
  std::vector<uint32_t> Taken() const {
    std::vector<uint32_t> found;
    for (POSITION p = target->m_timedEffects.GetHeadPosition(); p != nullptr;) {
      const auto* e = static_cast<CActiveEffect*>(target->m_timedEffects.GetNext(p));
      if (e->m_opcode == kMarker) found.push_back(e->m_param1);
    }
    return found;
  }
  // The markers posted to objects: {parameter 1, addressee, flags}.
  struct Posted {
    uint32_t param1;
    int32_t to;
    uint32_t flags;
  };
  std::vector<Posted> Sent() const {
    std::vector<Posted> sent;
    for (const auto& m : w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get()); a && a->m_pEffect && a->m_pEffect->m_opcode == kMarker)
        sent.push_back({a->m_pEffect->m_param1, a->m_target, a->m_pEffect->m_flags});
    return sent;
  }
  int16_t HitPoints() const { return int16_t(target->m_baseStats.U16(CCreatureFileHeader::kHitPoints)); }
  TestAppHost host;
  CActiveEffect caller;
};

TEST(EffectCasting, TheCasterLevelPicksTheHighestAbilityItReaches) {
  const struct {
    int32_t level;
    uint32_t marker;
  } cases[] = {{0, 100}, {1, 100}, {4, 100}, {5, 500}, {8, 500}, {9, 900}, {40, 900}};
  for (const auto& c : cases) {
    CastWorld w;
    w.Cast("CSTLVL", c.level);
    EXPECT_EQ(w.Taken(), std::vector<uint32_t>{c.marker}) << c.level;
  }
}

// Without a projectile: types 1, 2 and 9 go straight to the target (bypassing
// resistance), 3 to the party (none here), 4..8 to the area's objects by
// their filters, 0 and 10 to nobody.
TEST(EffectCasting, EachTargetTypeReachesItsReceivers) {
  CastWorld w;
  w.target->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 40);
  w.Cast("CSTTYPE");
  std::vector<uint32_t> taken = w.Taken();
  EXPECT_EQ(taken, (std::vector<uint32_t>{201, 202, 209, 5}));
  for (POSITION p = w.target->m_timedEffects.GetHeadPosition(); p != nullptr;) {
    const auto* e = static_cast<CActiveEffect*>(w.target->m_timedEffects.GetNext(p));
    if (e->m_opcode != kMarker) continue;
    EXPECT_NE(e->m_flags & 2, 0u) << e->m_param1 << " opcode " << e->m_opcode;
    EXPECT_EQ(e->m_sourceId, w.source->m_id);
    EXPECT_EQ(e->m_creatorId, w.source->m_id);
    EXPECT_EQ(e->m_targetPoint, w.target->m_pos);
    EXPECT_EQ(e->m_sourcePoint, w.target->m_pos);
  }
  const struct {
    uint32_t type;
    std::vector<int32_t> to;
  } groups[] = {
      {0, {}},
      {3, {}},
      {4, {w.source->m_id, w.target->m_id}},
      {5, {w.source->m_id, w.target->m_id}},
      {6, {w.source->m_id, w.target->m_id}},
      {7, {w.source->m_id, w.target->m_id}},
      {8, {w.source->m_id}},
      {10, {}},
  };
  const std::vector<CastWorld::Posted> sent = w.Sent();
  for (const auto& g : groups) {
    std::vector<int32_t> to;
    for (const auto& s : sent)
      if (s.param1 == 200 + g.type) {
        to.push_back(s.to);
        EXPECT_NE(s.flags & 4, 0u) << g.type;
      }
    std::sort(to.begin(), to.end());
    std::vector<int32_t> expected = g.to;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(to, expected) << "target type " << g.type;
  }
  EXPECT_EQ(w.HitPoints(), 35);
}

TEST(EffectCasting, TheDamageOverrideChangesOnlyTheDamageEffect) {
  CastWorld w;
  w.target->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 40);
  w.Cast("CSTTYPE", 1, 12);
  EXPECT_EQ(w.HitPoints(), 28);
  const std::vector<uint32_t> taken = w.Taken();
  EXPECT_NE(std::find(taken.begin(), taken.end(), 5u), taken.end());
}

// With a projectile, type 2 rides it toward the creator and type 1 is
// posted to the creator; a calling effect without a creator makes the
// target the creator.
TEST(EffectCasting, TheProjectileCarriesTheTargetsEffectsAndTheCreatorGetsItsOwn) {
  const struct {
    bool noCreator;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    CastWorld w;
    TestCreature* third = w.w.Make(400, 300);
    w.caller.m_creatorId = c.noCreator ? -1 : third->m_id;
    const int32_t creator = c.noCreator ? w.target->m_id : third->m_id;
    w.Cast("CSTPRO");
    EXPECT_EQ(w.caller.m_creatorId, creator);
    EXPECT_TRUE(w.Taken().empty());
    const std::vector<CastWorld::Posted> sent = w.Sent();
    // Type 1 is posted to the creator; the carried one reaches nobody else
    // (the projectile may hand it over on its way).
    int posted = 0;
    for (const auto& s : sent) {
      EXPECT_EQ(s.to, creator) << s.param1 << " " << c.noCreator;
      posted += s.param1 == 1;
    }
    EXPECT_EQ(posted, 1) << c.noCreator;
    ASSERT_EQ(ProjectileLaunches().size(), 1u) << c.noCreator;
    EXPECT_EQ(ProjectileLaunches()[0].sourceId, w.source->m_id);
    EXPECT_EQ(ProjectileLaunches()[0].targetId, creator);
    EXPECT_EQ(ProjectileLaunches()[0].opcodes, std::vector<uint32_t>{kMarker});
    EXPECT_EQ(w.w.queue.Count(CNetMessageCreateProjectile::kKind, CNetMessageCreateProjectile::kSubtype), 1);
  }
}

// The character screens show what a spell does at once: nothing rides the
// projectile and nothing is posted.
TEST(EffectCasting, OnTheCharacterScreensEveryEffectGoesInDirectly) {
  for (ScreenKind screen : {ScreenKind::Character, ScreenKind::CreateChar}) {
    CastWorld w;
    w.host.activeScreen = screen;
    w.Cast("CSTPRO");
    EXPECT_EQ(w.Taken(), (std::vector<uint32_t>{2, 1}));
    EXPECT_TRUE(w.Sent().empty());
    ASSERT_EQ(ProjectileLaunches().size(), 1u);
    EXPECT_TRUE(ProjectileLaunches()[0].opcodes.empty());
  }
}

TEST(EffectCasting, AMissingSpellOrTargetDoesNothing) {
  CastWorld w;
  w.Cast("CSTNONE");
  w.caller.CastSpellResource(CResRef("CSTLVL"), nullptr, 0, 1, w.source->m_id);
  EXPECT_TRUE(w.Taken().empty());
  EXPECT_TRUE(w.w.queue.pending.empty());
  EXPECT_TRUE(ProjectileLaunches().empty());
}

// A spent pool whose closing spell is its own spell casts it again from
// every new pool: the ninth cast inside the others is dropped, once, and
// the game goes on.
TEST(EffectCasting, ASpellThatCastsItselfStopsAtTheNestingLimit) {
  CastWorld w;
  LogCapture log;
  CActiveEffect* pool = NewEffect(201);
  pool->m_sourceRes = CResRef("SPSELF01");
  pool->m_sourceId = w.source->m_id;
  w.target->AddEffect(pool, 1, false, true);
  EXPECT_EQ(log.Count("SPSELF01", "nests"), 1);
  // Eight casts ran inside one another, each leaving its marker; the pools
  // are gone.
  EXPECT_EQ(w.Taken(), std::vector<uint32_t>(CActiveEffect::kMaxCastNesting, 88));
  EXPECT_EQ(w.target->m_timedEffects.GetCount(), CActiveEffect::kMaxCastNesting);
  w.target->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 40);
  w.Cast("CSTLVL");
  ASSERT_EQ(w.Taken().size(), size_t(CActiveEffect::kMaxCastNesting) + 1);
  EXPECT_EQ(w.Taken().back(), 100u);
}

}  // namespace
}  // namespace vortan::testing
