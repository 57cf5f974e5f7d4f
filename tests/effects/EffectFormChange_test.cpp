// The form change: the new form's animation, colours and statistics, the form made again at each rebuild, an unreadable creature file, appearance-only changes and the ending effect.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "animation/AnimationFactory.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureMessages.h"
#include "creature/RefreshMessages.h"
#include "effects/CActiveEffect.h"
#include "net/NetMessageSpriteUpdate.h"
#include "rules/records/RecordsFixture.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;
constexpr uint16_t kFormAnimation = 0x7F3B, kOwnAnimation = 0x6000;

// Every animation the factory makes here is a test animation of its ID,
// with a personal space of 5 for the form.
CCreatureAnimation* MakeTestAnimation(uint16_t id, const uint8_t*, uint16_t) {
  auto* a = new TestAnimation();
  a->m_animationID = id;
  a->m_personalSpace = id == kFormAnimation ? 5 : 3;
  return a;
}

class FormChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TempDir& dir = GeneratedFixtureDir("form-display");
    for (const char* name : {"FXFORM", "FXSHAPE"})
      AttachBytes(name, 1009, *ReadFile(dir / (std::string(name) + ".cre")));
    for (uint16_t id : {kFormAnimation, kOwnAnimation}) {
      const AnimationKind kind = AnimationKindOf(id);
      saved[kind == AnimationKindOf(kOwnAnimation) ? 0 : 1] = {kind, GetAnimationMaker(kind)};
      SetAnimationMaker(kind, &MakeTestAnimation);
    }
    w.game.m_worldTimer.m_active = 0;
    c = w.Make(160, 120);
    c->anim->m_animationID = kOwnAnimation;
    c->m_baseStats.SetU16(F::kAnimationID, kOwnAnimation);
    c->m_baseStats.SetU8(0x238, 12);  // strength
  }
  void TearDown() override {
    c->TimedEffectList().DeleteAll();
    for (const auto& s : saved) SetAnimationMaker(s.kind, s.maker);
  }
  CActiveEffect* Form(const char* resource, uint32_t param2) {
    CActiveEffect* e = NewEffect(135);
    e->m_resource = CResRef(resource);
    e->m_param2 = param2;
    e->m_param1 = 0;
    e->m_timing = CActiveEffect::kTimingAbsolute;
    e->m_duration = 100000;
    c->TimedEffectList().AddTail(e);
    return e;
  }
  void Rebuild() {
    w.queue.pending.clear();
    w.queue.kinds.clear();
    c->m_tempStats = c->m_derivedStats;
    c->m_bStatsLive = 0;
    c->RebuildDerivedStats();
    c->m_bStatsLive = 1;
  }
  uint16_t AnimationId() const { return c->m_pAnimation != nullptr ? c->m_pAnimation->m_animationID : 0; }
  template <typename M>
  int Posted() const {
    return w.queue.Count(M::kKind, M::kSubtype);
  }

  struct Saved {
    AnimationKind kind;
    AnimationMaker maker;
  } saved[2];
  CreatureWorld w;
  TestCreature* c = nullptr;
};

TEST_F(FormChangeTest, AFullChangeTakesTheFormAndItsStatisticsAtEveryRebuild) {
  CActiveEffect* e = Form("FXFORM", 0);
  Rebuild();
  EXPECT_EQ(AnimationId(), kFormAnimation);
  EXPECT_EQ(e->m_extraWord2, kFormAnimation);
  EXPECT_EQ(e->m_extraWord1, 5u);  // the form's personal space
  EXPECT_EQ(c->m_colors[0], 30);
  EXPECT_EQ(c->m_colors[6], 36);
  EXPECT_EQ(c->m_derivedStats.m_byteEntries.size(), 7u);
  EXPECT_EQ(Posted<CNetMessageSpriteAnimation>(), 1);   // the animation
  EXPECT_EQ(Posted<CNetMessageSpriteColors>(), 1);   // the colours
  EXPECT_EQ(Posted<CNetMessageSpriteUpdate>(), 1);  // the update
  EXPECT_EQ(c->m_bAnimationChanged, 1);
  const CCreatureAnimation* formAnimation = c->m_pAnimation;

  // The next rebuild changes nothing but writes the statistics again.
  Rebuild();
  EXPECT_EQ(c->m_pAnimation, formAnimation);
  EXPECT_EQ(Posted<CNetMessageSpriteAnimation>(), 0);
  EXPECT_EQ(Posted<CNetMessageSpriteUpdate>(), 0);
  const CCreatureStats& d = c->m_derivedStats;
  EXPECT_EQ(d.GetStat(36), 18);
  EXPECT_EQ(d.GetStat(40), 17);
  EXPECT_EQ(d.GetStat(2), 3);
  EXPECT_EQ(d.GetStat(59), 1);
  EXPECT_EQ(d.m_spellTypeDisabled[0], 1u);
  EXPECT_EQ(d.m_spellTypeDisabled[1], 1u);
  EXPECT_EQ(d.m_spellTypeDisabled[2], 0u);
  for (int b = 0; b < 16; ++b) EXPECT_EQ(d.m_disabledButtonTypes[b], b >= 2 && b <= 5 ? 1u : 0u) << b;
  EXPECT_EQ(c->TimedEffectList().GetCount(), 1);

  // Leaving, the creature is asked for its own animation and colours back.
  c->TimedEffectList().RemoveByOpcode(*c, 135, nullptr, -1);
  EXPECT_EQ(c->m_bAnimationChangeWanted, 1);
  EXPECT_EQ(c->m_bColoursChanged, 1);
  EXPECT_EQ(c->m_colors[0], 0);
}

// A form of another personal space cannot follow the creature's path: the
// first application asks the controlling machine to drop it (the path goes
// when the message runs); a personal space held by the creature's override
// byte is the space the form is compared with.
TEST_F(FormChangeTest, AnotherFootprintDropsThePathWhereTheCreatureIsControlled) {
  for (const bool overridden : {false, true}) {
    SCOPED_TRACE(overridden ? "override 5" : "own space 3");
    c->m_nAnimationOverrideMask = overridden ? 0x04 : 0;
    c->m_nPersonalSpaceOverride = 5;
    c->m_pPath = new int32_t[2]{1, 2};
    c->m_nPathLength = 2;
    Form("FXFORM", 1);
    Rebuild();
    EXPECT_EQ(AnimationId(), kFormAnimation);
    EXPECT_EQ(Posted<CNetMessageSpriteResetPath>(), overridden ? 0 : 1);
    EXPECT_EQ(c->m_nPathLength, 2) << "nothing dropped before the message runs";
    for (const auto& m : w.queue.pending)
      if (m->GetSubtype() == CNetMessageSpriteResetPath::kSubtype) {
        EXPECT_EQ(m->m_targetId, c->m_id);
        m->Run();
      }
    EXPECT_EQ(c->m_nPathLength, overridden ? 2 : 0);
    c->ClearPath();
    c->m_pPath = new int32_t[2]{1, 2};
    c->m_nPathLength = 2;
    // The creature's own body back, the form is made again.
    auto* own = static_cast<TestAnimation*>(c->m_pAnimation);
    own->m_animationID = kOwnAnimation;
    own->m_personalSpace = 3;
    Rebuild();
    EXPECT_EQ(AnimationId(), kFormAnimation);
    EXPECT_EQ(Posted<CNetMessageSpriteResetPath>(), 0) << "only the first application";
    c->ClearPath();
    c->TimedEffectList().DeleteAll();
    c->m_nAnimationOverrideMask = 0;
  }
}

TEST_F(FormChangeTest, AnAppearanceOnlyChangeCopiesNoStatisticsAndRestsOnceInPlace) {
  Form("FXSHAPE", 1);
  Rebuild();
  // Only the colours differ: the animation is made again in them.
  EXPECT_EQ(AnimationId(), kOwnAnimation);
  EXPECT_EQ(c->m_colors[3], 33);
  EXPECT_EQ(Posted<CNetMessageSpriteColors>(), 1);
  EXPECT_EQ(c->m_derivedStats.GetStat(36), 12);
  EXPECT_EQ(c->m_derivedStats.GetStat(59), 0);
  EXPECT_EQ(c->m_derivedStats.m_spellTypeDisabled[0], 0u);
  const CCreatureAnimation* shaped = c->m_pAnimation;
  // In place: later rebuilds do nothing at all.
  Rebuild();
  EXPECT_EQ(c->m_pAnimation, shaped);
  EXPECT_TRUE(w.queue.kinds.empty());
  EXPECT_TRUE(c->m_derivedStats.m_byteEntries.empty());
}

TEST_F(FormChangeTest, AnUnreadableCreatureFileChangesNothingAndEnds) {
  LogCapture log;
  Form("NOSUCH", 0);
  const CCreatureAnimation* own = c->m_pAnimation;
  Rebuild();
  EXPECT_EQ(c->m_pAnimation, own);
  EXPECT_EQ(AnimationId(), kOwnAnimation);
  EXPECT_EQ(c->m_colors[0], 0);
  EXPECT_EQ(c->m_derivedStats.GetStat(36), 12);
  EXPECT_EQ(c->m_derivedStats.GetStat(59), 0);
  EXPECT_TRUE(w.queue.kinds.empty());
  EXPECT_EQ(c->TimedEffectList().GetCount(), 0);
  EXPECT_TRUE(log.HasLineWith({"NOSUCH", "cannot be read"}));
}

// An empty resource ends the changes of its own parameter 2 only.
TEST_F(FormChangeTest, AnEndingEffectRemovesOnlyItsKind) {
  for (uint32_t ending : {1u, 0u}) {
    SCOPED_TRACE(ending);
    c->TimedEffectList().DeleteAll();
    Form("FXFORM", 0);
    Form("FXSHAPE", 1);
    Rebuild();
    Form("", ending);
    Rebuild();
    ASSERT_EQ(c->TimedEffectList().GetCount(), 1);
    POSITION p = c->TimedEffectList().GetHeadPosition();
    const auto* left = static_cast<CActiveEffect*>(c->TimedEffectList().GetNext(p));
    EXPECT_EQ(left->m_param2, 1 - ending);
  }
}

}  // namespace
}  // namespace vortan::testing
