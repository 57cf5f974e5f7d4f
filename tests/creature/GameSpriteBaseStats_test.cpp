// Base statistics set by scripts and the statistic queries: the field table, morale, concentration, class and race percentage, sound channel.
#include <gtest/gtest.h>

#include "creature/StateFixture.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// Each row gives an id, a value and a mode (0 sets, 1 adds), then the byte offset and width of the
// field that must change. An accepted id answers 0xFFFF and an unknown one 0xFFFE.
TEST(CreatureBaseStats, SetBaseStatWritesTheFieldInItsWidth) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  struct Case {
    int32_t id, value, mode;
    uint16_t result;
    size_t field;
    int width;
    uint32_t expect;
  } cases[] = {
      {1, 5, 1, 0xFFFF, 0x26, 2, 25},         // 20 + 5
      {36, 300, 0, 0xFFFF, 0x238, 1, 44},     // 300 AND 0xFF
      {47, 70000, 0, 0xFFFF, 0x242, 2, 4464},  // low 16 bits
      {44, 123456, 0, 0xFFFF, 0x18, 4, 123456},
      {2, 3, 0, 0xFFFF, 0x46, 2, 3},          // the natural field, not 0x48
      {69, 4, 1, 0xFFFF, 0x236, 1, 4},
  };
  for (const Case& k : cases) {
    // Counted per row, because a successful call must rebuild the derived statistics exactly once.
    uint32_t rebuilds = c->m_nRebuilds;
    EXPECT_EQ(c->SetBaseStat(k.id, k.value, k.mode), k.result) << k.id;
    uint32_t v = k.width == 1 ? c->m_baseStats.U8(k.field) : k.width == 2 ? c->m_baseStats.U16(k.field)
                                                                            : c->m_baseStats.U32(k.field);
    EXPECT_EQ(v, k.expect) << k.id;
    EXPECT_EQ(c->m_nRebuilds, rebuilds + 1) << k.id;
  }
  // A snapshot of the whole record shows that refused ids change no byte anywhere, not just in one
  // field.
  CCreatureFileHeader before = c->m_baseStats;
  for (int32_t id : {0, 50, 56, 203, -1}) EXPECT_EQ(c->SetBaseStat(id, 9, 0), 0xFFFE) << id;
  EXPECT_EQ(memcmp(before.m_bytes, c->m_baseStats.m_bytes, sizeof before.m_bytes), 0);
  // The rebuild read the new strength (limited to 25 in the derived record).
  EXPECT_EQ(c->m_derivedStats.GetStat(36), 25);
}

TEST(CreatureBaseStats, MoraleDriftsTowardTenOnItsRecoveryPeriod) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  c->m_baseStats.SetU8(F::kMorale, 14);
  c->m_baseStats.SetU16(0x242, 2);  // recovery: every 30 AI updates
  c->m_baseStats.SetU8(0x240, 12);  // breaks at 12 or below
  // The fields above were written directly, without SetBaseStat and its rebuild, so the derived
  // record must be brought up to date by hand.
  StateWorld::Rebuild(*c);
  // 31 is not a multiple of 30, so morale stays at 14, above the breaking point.
  c->m_nUpdateCount = 31;
  EXPECT_EQ(c->CheckMorale(), 1);
  EXPECT_EQ(c->m_baseStats.U8(F::kMorale), 14);
  std::vector<int> seen;
  for (uint32_t n = 30; n <= 180; n += 30) {
    c->m_nUpdateCount = n;
    int32_t nerve = c->CheckMorale();
    seen.push_back(c->m_baseStats.U8(F::kMorale));
    // Nerve is judged after the drift. At update 60 morale falls from 13 to 12, and that same call
    // already answers 0.
    EXPECT_EQ(nerve, seen.back() > 12 ? 1 : 0);
  }
  EXPECT_EQ(seen, (std::vector<int>{13, 12, 11, 10, 10, 10}));
  // In dialog the creature keeps its nerve whatever its morale.
  c->m_bInDialog = 1;
  // Morale is 10 by now, which would answer 0 outside a dialog.
  EXPECT_EQ(c->CheckMorale(), 1);
  c->m_bInDialog = 0;
  // Without a recovery period morale is 10 at once.
  c->m_baseStats.SetU8(F::kMorale, 18);
  c->m_baseStats.SetU16(0x242, 0);
  StateWorld::Rebuild(*c);
  c->m_nUpdateCount = 7;
  // The jump from 18 to 10 comes before the judgement, so this call already fails against 12, even
  // at update 7.
  EXPECT_EQ(c->CheckMorale(), 0);
  EXPECT_EQ(c->m_baseStats.U8(F::kMorale), 10);
}

TEST(CreatureBaseStats, ConcentrationComparesTheDrawWithTheThreshold) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  c->m_baseStats.SetU8(0x23D, 16);  // constitution 16: base 16 / 2 - 5 = 3
  StateWorld::Rebuild(*c);
  EXPECT_EQ(c->PassesConcentrationCheck(), 1);  // rule 0: always
  w.game.m_rules.m_nConcentration = 2;  // threshold 15
  int passed = 0, failed = 0;
  for (int casting : {0, 3}) {
    c->m_nCastingSpellLevel = casting;
    for (uint32_t seed = 12345; seed < 12345 + 60 * 7919; seed += 7919) {
      // The test draws first and then reseeds before each call, so that both checks see the same
      // random number as the expected roll.
      SeedRand15(seed);
      // The shift scales a 15-bit draw to 0..19: 32767 * 5 >> 13 is 19. With the base of 3 the
      // roll runs from 3 to 22.
      int32_t roll = ((Rand15() & 0x7FFF) * 5 >> 13) + 3;
      SeedRand15(seed);
      // The comparison is strict and the level of the spell being cast raises the bar: 16 passes
      // at level 0, but level 3 needs 19.
      int32_t expect = roll > 15 + casting ? 1 : 0;
      EXPECT_EQ(c->PassesConcentrationCheck(), expect) << seed;
      SeedRand15(seed);
      EXPECT_EQ(c->CheckSpellDisruption(), 1 - expect);
      (expect ? passed : failed)++;
    }
  }
  // Guards the loop itself: the seeds must produce both outcomes, or one branch would go
  // unchecked.
  EXPECT_GT(passed, 0);
  EXPECT_GT(failed, 0);
}

TEST(CreatureBaseStats, ClassRacePercentAndSoundChannel) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  struct Case {
    uint8_t cls, race, modal;
    int32_t expect;
  } cases[] = {{4, 2, 0, 35}, {4, 2, 2, 100}, {2, 4, 0, 20}, {20, 5, 0, 20}, {1, 1, 0, 5}, {0, 3, 0, 5}};
  // Modal state 2 lifts the same class and race from 35 to 100. The last two rows come out at 5.
  for (const Case& k : cases) {
    c->m_liveTypeAI.m_Class = k.cls;
    c->m_liveTypeAI.m_Race = k.race;
    c->m_nModalState = k.modal;
    EXPECT_EQ(c->GetClassRacePercent(), k.expect) << int(k.cls) << " " << int(k.race);
  }
  // Outside the party the channel is 13; once c has joined, it is 7 plus the party slot.
  EXPECT_EQ(c->GetSoundChannel(), 13);
  StateCreature* a = w.MakeState();
  StateCreature* b = w.MakeState();
  ASSERT_TRUE(w.game.AddCharacterToParty(a->m_id, -1));
  ASSERT_TRUE(w.game.AddCharacterToParty(b->m_id, -1));
  ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
  EXPECT_EQ(c->GetSoundChannel(), 7 + w.game.GetCharacterSlot(c->m_id));
  EXPECT_EQ(c->GetVoiceChannel(), 9);
}

}  // namespace
}  // namespace vortan::testing
