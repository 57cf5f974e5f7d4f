// The invisibility effect: the state bits it sets by its second parameter, the shimmer it announces, and the first invisibility that rides with the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureMessages.h"
#include "effects/CActiveEffect.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

CActiveEffect* Invisibility(uint32_t param2, uint32_t timing = 0) {
  CActiveEffect* e = NewEffect(20);
  e->m_param2 = param2;
  e->m_timing = timing;
  e->m_duration = 1000;
  return e;
}

// The shimmer selectors posted, in order.
std::string Shimmers(const RecordingQueue& queue) {
  std::string s;
  for (const auto& m : queue.pending)
    if (auto* v = dynamic_cast<CNetMessageSetSpriteVisualFlag*>(m.get()))
      s += std::to_string(v->m_code) + (v->m_on ? "+" : "-") + " ";
  return s;
}

// The rebuild as the state refresh runs it.
void Rebuild(CGameSprite& c) {
  c.m_tempStats = c.m_derivedStats;
  c.m_bStatsLive = 0;
  c.RebuildDerivedStats();
  c.m_bStatsLive = 1;
}

TEST(InvisibilityEffect, TheSecondParameterChoosesTheBitAndPermanenceReachesTheBase) {
  struct Case {
    uint32_t param2, timing;
    uint32_t state, base;
    const char* shimmer;
  } cases[] = {
      {0, 0, 0x10, 0, "2+ "},
      {1, 0, 0x400000, 0, "9+ "},
      {0, 1, 0x10, 0x10, "2+ "},
      {1, 1, 0x400000, 0x400000, "9+ "},
      {2, 1, 0, 0, "2+ "},  // no bit, but the shimmer all the same
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.param2) + "/" + std::to_string(k.timing));
    CreatureWorld w;
    w.game.m_worldTimer.m_active = 0;
    TestCreature* c = w.Make(100, 100);
    c->TimedEffectList().AddTail(Invisibility(k.param2, k.timing));
    Rebuild(*c);
    EXPECT_EQ(c->m_derivedStats.m_nState & 0x400010, k.state);
    EXPECT_EQ(c->m_baseStats.U32(F::kState) & 0x400010, k.base);
    EXPECT_EQ(Shimmers(w.queue), k.shimmer);
    // The effect lasts: it is not done after its pass.
    EXPECT_EQ(c->TimedEffectList().GetCount(), 1);
    c->TimedEffectList().DeleteAll();
  }
}

// The shimmer is announced unless it shows already and the creature is in
// a rebuild; running, the message sets the shimmer and the live bit.
TEST(InvisibilityEffect, TheShimmerGoesOutOnceWhileItShows) {
  CreatureWorld w;
  w.game.m_worldTimer.m_active = 0;
  TestCreature* c = w.Make(100, 100);
  c->TimedEffectList().AddTail(Invisibility(0));
  Rebuild(*c);
  ASSERT_EQ(Shimmers(w.queue), "2+ ");
  w.queue.Flush();
  EXPECT_EQ(c->m_bShimmer, 1);
  EXPECT_NE(c->GetLiveStats().m_nState & 0x10, 0u);
  Rebuild(*c);  // shown and in a rebuild: nothing more
  EXPECT_EQ(Shimmers(w.queue), "");
  // Outside a rebuild it goes out again.
  std::unique_ptr<CActiveEffect> direct(Invisibility(0));
  direct->ApplyEffect(*c);
  EXPECT_EQ(Shimmers(w.queue), "2+ ");
  c->TimedEffectList().DeleteAll();
}

TEST(InvisibilityEffect, TheSecondInvisibilityBringsTheFirstAlong) {
  for (uint32_t param2 : {0u, 1u, 2u}) {
    SCOPED_TRACE(param2);
    CreatureWorld w;
    w.game.m_worldTimer.m_active = 0;
    TestCreature* c = w.Make(100, 100);
    c->AddEffect(Invisibility(param2), 1, true, false);
    std::vector<uint32_t> params;
    for (POSITION p = c->TimedEffectList().GetHeadPosition(); p != nullptr;)
      params.push_back(static_cast<CActiveEffect*>(c->TimedEffectList().GetNext(p))->m_param2);
    std::sort(params.begin(), params.end());
    const std::vector<uint32_t> expected = param2 == 1 ? std::vector<uint32_t>{0, 1} : std::vector<uint32_t>{param2};
    EXPECT_EQ(params, expected);
    Rebuild(*c);
    EXPECT_EQ(c->m_derivedStats.m_nState & 0x400010, param2 == 1 ? 0x400010u : param2 == 0 ? 0x10u : 0u);
    c->TimedEffectList().DeleteAll();
  }
}

}  // namespace
}  // namespace vortan::testing
