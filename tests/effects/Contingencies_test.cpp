// Contingencies: the status test with its cool-down and the cutscene hold, raised triggers once a tick and the hit stop, firing by the creating spell, using a single-use record up, and the copies the statistics make.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "effects/CActiveEffect.h"
#include "effects/CContingency.h"
#include "effects/projectiles/ProjectileTestWorld.h"
#include "net/AreaObjectMessages.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kTrue = 0x4023, kNever = 0x4FFF, kAttacked = 0x0002, kHit = 0x0020;
constexpr uint32_t kMarker = 290;

// The carrier is the world's target. CSTPRO's caster-side marker (parameter
// 1 of 1) shows who cast it.
struct ContingencyWorld : VisualWorld {
  ContingencyWorld() {
    if (!dimmHasResource("CSTPRO", 1006))
      RegisterResource("CSTPRO", 1006, GeneratedFixture("effect-casting", "CSTPRO.SPL"));
    carrier = target;
    // A new record's last firing time is 0: the game's first tick would not
    // fire it.
    w.game.m_worldTimer.m_gameTime = 1000;
  }
  CContingency Record(uint16_t condition, uint32_t flags, const char* spell = "CSTPRO") {
    CContingency r;
    r.m_condition.m_id = condition;
    r.m_spells[0] = CResRef(spell);
    r.m_target.SetIdentifiers(1, 0, 0, 0, 0);  // the carrier itself
    r.m_flags = flags | CContingency::kNoRangeTest;
    r.m_effect.m_opcode = 232;
    r.m_effect.m_sourceRes = CResRef("SPCONT");
    r.m_effect.m_sourceId = source->m_id;
    return r;
  }
  CContingencyList& List() { return carrier->m_derivedStats.m_contingencies; }
  // The casters of the casts so far, in order.
  std::vector<int32_t> Casters() const {
    std::vector<int32_t> casters;
    for (const auto& m : w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get());
          a && a->m_pEffect && a->m_pEffect->m_opcode == kMarker && a->m_pEffect->m_param1 == 1)
        casters.push_back(a->m_target);
    return casters;
  }
  int UsedUpMessages() const {
    int n = 0;
    for (const auto& m : w.queue.pending)
      if (auto* t = dynamic_cast<CNetMessageDisplayTextRef*>(m.get());
          t && t->m_text == uint32_t(CContingencyList::kUsedUpText))
        ++n;
    return n;
  }
  CScriptTrigger Raised(uint16_t id, int32_t instance) const {
    CScriptTrigger t(id, 0);
    t.m_object.m_Instance = instance;
    return t;
  }
  TestAppHost host;
  TestCreature* carrier;
};

TEST(Contingencies, TheStatusTestWaitsForItsCooldownAndForTheCutscene) {
  ContingencyWorld w;
  w.List().AddTail(w.Record(kNever, 0));
  w.List().AddTail(w.Record(kTrue, 0));
  for (int32_t mode : {CMerGame::kModeCutscene, CMerGame::kModeCutscene2}) {
    w.w.game.m_nInteractionMode = mode;
    w.List().CheckTriggers(*w.carrier);
    EXPECT_TRUE(w.Casters().empty()) << mode;
    EXPECT_EQ(w.carrier->m_nContingencyDelay, 0) << mode;
  }
  w.w.game.m_nInteractionMode = CMerGame::kModeNormal;
  w.List().CheckTriggers(*w.carrier);
  EXPECT_EQ(w.Casters(), std::vector<int32_t>{w.carrier->m_id});
  EXPECT_EQ(w.carrier->m_nContingencyDelay, 100);
  w.List().CheckTriggers(*w.carrier);
  w.carrier->m_nContingencyDelay = 1;
  w.List().CheckTriggers(*w.carrier);
  EXPECT_EQ(w.Casters().size(), 1u);
  // A repeating record stays and fires again at the next test.
  w.carrier->m_nContingencyDelay = 0;
  w.List().CheckTriggers(*w.carrier);
  EXPECT_EQ(w.Casters().size(), 2u);
  EXPECT_EQ(w.List().GetCount(), 2);
  EXPECT_EQ(w.UsedUpMessages(), 0);
}

TEST(Contingencies, ARaisedTriggerFiresARepeatingRecordOnceATick) {
  ContingencyWorld w;
  w.List().AddTail(w.Record(kAttacked, CContingency::kCastBySource));
  w.List().AddTail(w.Record(kHit, 0));
  const uint32_t start = w.w.game.m_worldTimer.m_gameTime;
  for (int k = 0; k < 3; ++k) w.carrier->AddTrigger(w.Raised(kAttacked, w.source->m_id));
  EXPECT_EQ(w.Casters(), std::vector<int32_t>{w.source->m_id});
  w.w.game.m_worldTimer.m_gameTime = start + 1;
  w.carrier->AddTrigger(w.Raised(kAttacked, w.source->m_id));
  EXPECT_EQ(w.Casters().size(), 2u);
  w.w.game.m_nInteractionMode = CMerGame::kModeCutscene;
  w.w.game.m_worldTimer.m_gameTime = start + 2;
  w.carrier->AddTrigger(w.Raised(kAttacked, w.source->m_id));
  EXPECT_EQ(w.Casters().size(), 2u);
  w.w.game.m_nInteractionMode = CMerGame::kModeNormal;
  w.w.game.m_worldTimer.m_gameTime = start;
}

// A repeating record waiting for the hit trigger ends the walk when the
// carrier hit itself: the records after it are not asked.
TEST(Contingencies, TheCarriersOwnHitStopsTheWalk) {
  const struct {
    bool self, singleFirst;
    size_t casts;
  } cases[] = {{true, false, 0}, {false, false, 2}, {true, true, 1}};
  for (const auto& c : cases) {
    ContingencyWorld w;
    // A single-use record does not stop the walk.
    if (c.singleFirst) w.List().AddTail(w.Record(kHit, CContingency::kSingleUse));
    w.List().AddTail(w.Record(kHit, 0));
    if (!c.singleFirst) w.List().AddTail(w.Record(kHit, CContingency::kSingleUse));
    w.List().Fire(*w.carrier, w.Raised(kHit, c.self ? w.carrier->m_id : w.source->m_id));
    EXPECT_EQ(w.Casters().size(), c.casts) << c.self;
  }
}

TEST(Contingencies, EveryRecordOfTheSpellFiresByResourceWithItsOwnCaster) {
  ContingencyWorld w;
  CContingencyList& sequencers = w.carrier->m_derivedStats.m_contingencies256;
  sequencers.AddTail(w.Record(0, CContingency::kCastBySource));
  sequencers.AddTail(w.Record(0, CContingency::kSingleUse));
  CContingency other = w.Record(0, 0);
  other.m_effect.m_sourceRes = CResRef("SPOTHER");
  sequencers.AddTail(other);
  sequencers.FireByResourceAtObject(*w.carrier, CResRef("SPCONT"), w.carrier);
  EXPECT_EQ(w.Casters(), (std::vector<int32_t>{w.source->m_id, w.carrier->m_id}));
  // The single-use record went, without a message.
  EXPECT_EQ(sequencers.GetCount(), 2);
  EXPECT_EQ(w.UsedUpMessages(), 0);
  // At a point the spell goes to the point.
  sequencers.FireByResourceAtPoint(*w.carrier, CResRef("SPCONT"), CPoint(300, 120));
  EXPECT_EQ(w.Casters().size(), 3u);
  ASSERT_FALSE(ProjectileLaunches().empty());
  EXPECT_EQ(ProjectileLaunches().back().targetId, -1);
}

// A single-use record whose target names nobody casts nothing but is still
// used up: the message, the record and its creating effect go.
TEST(Contingencies, ASingleUseRecordIsUsedUpEvenWithoutATarget) {
  for (bool named : {false, true}) {
    ContingencyWorld w;
    CActiveEffect* creating = NewEffect(232);
    creating->m_sourceRes = CResRef("SPCONT");
    creating->m_sourceId = w.source->m_id;
    creating->m_timing = CActiveEffect::kTimingPermanent;
    w.carrier->m_timedEffects.AddTail(creating);
    CContingency r = w.Record(kTrue, CContingency::kSingleUse);
    r.m_effect = *creating;
    if (!named) r.m_target = CScriptObjectSpec::NOONE;
    w.List().AddTail(r);
    w.List().CheckTriggers(*w.carrier);
    EXPECT_EQ(w.Casters().size(), named ? 1u : 0u) << named;
    EXPECT_EQ(w.UsedUpMessages(), 1) << named;
    EXPECT_EQ(w.List().GetCount(), 0) << named;
    EXPECT_EQ(w.carrier->m_timedEffects.GetCount(), 0) << named;
  }
}

TEST(Contingencies, TheStatisticsCopyTheirRecords) {
  ContingencyWorld w;
  CContingency r = w.Record(kTrue, CContingency::kSingleUse);
  r.m_spells[2] = CResRef("SPTHIRD");
  r.m_conditionText = 71;
  r.m_targetText = 72;
  r.m_lastFired = 9;
  w.List().AddTail(r);
  CCreatureStats copy;
  copy = w.carrier->m_derivedStats;
  w.List().RemoveAll();
  ASSERT_EQ(copy.m_contingencies.GetCount(), 1);
  const CContingency& c = *copy.m_contingencies.Records()[0];
  EXPECT_EQ(c.m_spells[2], CResRef("SPTHIRD"));
  EXPECT_EQ(c.m_conditionText, 71);
  EXPECT_EQ(c.m_targetText, 72);
  EXPECT_EQ(c.m_lastFired, 9u);
  EXPECT_EQ(c.m_flags, r.m_flags);
  EXPECT_EQ(c.m_condition.m_id, kTrue);
  EXPECT_EQ(c.m_effect.m_sourceRes, CResRef("SPCONT"));
  EXPECT_TRUE(c.m_target.IsSameIdentity(r.m_target));
}

}  // namespace
}  // namespace vortan::testing
