// The derived statistics record: merge, limits, flags, copies, bonus sums and the level accessors.
#include <gtest/gtest.h>

#include "creature/CreatureStats.h"
#include "framework/core/ProcessContext.h"

namespace {

// Exercises the derived statistics record on its own, without a creature or an area. Most tests
// fill one or two records by hand, merge, copy or reset them, and then query the result. Several
// numeric ids share one accessor pair but merge by different rules, so the expected values matter
// more than the ids. The casting level checks also depend on the engine mode, which is state
// outside the record.
TEST(CreatureStats, AttackCodesMergeAsNumbersOfAttacks) {
  struct Case {
    int16_t a, b, want;
  } cases[] = {{7, 7, 3}, {1, 6, 7}, {5, 1, 5}, {2, 0, 2}, {6, 6, 1}, {0, 0, 0}};
  // Codes 1 to 5 are whole attacks, while 6 and 7 stand for 0.5 and 1.5, so the codes can't simply
  // be added. 7 with 7 is 1.5 + 1.5 = 3, and 1 with 6 is 1.5, code 7. 5 with 1 stays at 5, since a
  // plain 6 would read as half an attack.
  for (const Case& k : cases) {
    CCreatureStats s, bonus;
    bonus.ClearStats();
    s.SetStat(1, 10);
    s.m_nNumberOfAttacks = k.a;
    bonus.m_nNumberOfAttacks = k.b;
    s.AddStatBonuses(bonus);
    EXPECT_EQ(s.m_nNumberOfAttacks, k.want) << k.a << " + " << k.b;
  }
  EXPECT_EQ(CCreatureStatsBlock::DecodeAttacksPerRound(11), 0.0f);
  EXPECT_EQ(CCreatureStatsBlock::DecodeAttacksPerRound(-7), -1.5f);
  EXPECT_EQ(CCreatureStatsBlock::EncodeAttacksPerRound(-2.5f), -8);
  // 1.25 has no code and encodes as 0.
  EXPECT_EQ(CCreatureStatsBlock::EncodeAttacksPerRound(1.25f), 0);
}

TEST(CreatureStats, MergeAddsOrsKeepsAndClamps) {
  CCreatureStats s, bonus;
  s.SetStat(1, 10);
  s.SetStat(36, 0);
  bonus.SetStat(36, -3);  // ability below 0: 0, or 1 with statistic 202
  bonus.SetStat(38, 26);
  bonus.SetStat(46, -1);  // unsigned limit: 20
  bonus.SetStat(58, 0x10);
  s.SetStat(58, 0x01);
  s.SetStat(75, 4);
  bonus.SetStat(75, 9);  // kept
  bonus.SetStat(48, 5);
  s.SetStat(48, 0);
  s.SetFlag256(3);
  bonus.SetFlag256(200);
  s.AddStatBonuses(bonus);
  EXPECT_EQ(s.GetStat(36), 0);
  EXPECT_EQ(s.GetStat(38), 25);
  EXPECT_EQ(s.GetStat(46), 20);
  EXPECT_EQ(s.GetStat(58), 0x11);
  // Neither the sum 13 nor the bonus 9: the target's own value stands.
  EXPECT_EQ(s.GetStat(75), 4);
  // 0 + 5 comes out as 10, not 5; the second pair below shows what a negative sum does.
  EXPECT_EQ(s.GetStat(48), 10);
  EXPECT_TRUE(s.HasFlag256(3));
  EXPECT_TRUE(s.HasFlag256(200));
  CCreatureStats t, b2;
  t.SetStat(1, 5);
  t.SetStat(48, 0);
  b2.SetStat(48, -1);  // negative: the upper limit
  b2.SetStat(202, 1);
  b2.SetStat(36, -3);
  // 0x801 AND 0xFC0 leaves 0x800, so the lowest bit is dropped by the merge.
  t.m_nState = 0x801;
  t.AddStatBonuses(b2);
  EXPECT_EQ(t.GetStat(48), 200);
  EXPECT_EQ(t.GetStat(36), 1);
  EXPECT_EQ(t.m_nState, 0x800u);  // dead: only bits 0xFC0 stay
  // Sums wrap in the field's width.
  CCreatureStats w, b3;
  w.SetStat(1, 32767);
  b3.SetStat(1, 1);
  w.AddStatBonuses(b3);
  EXPECT_EQ(w.GetStat(1), 1);  // wrapped to -32768, then held at the lower limit
}

TEST(CreatureStats, FlagsAnswerWhetherTheyWereNewlySet) {
  CCreatureStats s;
  // Valid flags run from 0 to 255. An id outside answers 0, the same answer as a flag that was
  // already set, so 0 alone doesn't prove that the flag is on.
  EXPECT_EQ(s.SetFlag256(256), 0);
  EXPECT_FALSE(s.HasFlag256(256));
  EXPECT_FALSE(s.HasFlag256(-1));
  EXPECT_EQ(s.SetFlag256(40), 1);
  EXPECT_EQ(s.SetFlag256(40), 0);
  s.SetFlagFromTable(0);  // entry 18: flag 41
  EXPECT_TRUE(s.HasFlag256(41));
  // The mask is indexed by table entry, not by flag number: flags 40 and 41 give 0x4000 + 0x40000
  // = 0x44000.
  EXPECT_EQ(s.GetFlagMask(), (1u << 14) | (1u << 18));  // entries 14 (40) and 18 (41)
  s.ClearStats();
  EXPECT_FALSE(s.HasFlag256(40));
}

TEST(CreatureStats, AssignmentClonesListedEffects) {
  auto copy = std::make_unique<CCreatureStats>();
  {
    // The inner block destroys the source and its effects before the last checks, so a copy that
    // shared pointers would be left with dangling ones.
    CCreatureStats source;
    auto* e = new CActiveEffect;
    e->m_opcode = 169;
    source.m_effectImmunities.AddTail(e);
    source.m_resRefValues180.emplace_back(CResRef("SPWI101"), 7, new CActiveEffect);
    source.m_word29.value = 99;
    *copy = source;
    // Compared while e is still alive, because a freed address could be handed out again.
    EXPECT_NE(copy->m_effectImmunities.Items()[0].get(), e);
    EXPECT_EQ(copy->m_word29.value, 0u);  // never copied
  }
  ASSERT_EQ(copy->m_effectImmunities.GetCount(), 1);
  EXPECT_EQ(copy->m_effectImmunities.Items()[0]->m_opcode, 169u);
  int32_t value = 0;
  CActiveEffect* clone = nullptr;
  // The effect handed back is a fresh clone that the caller owns and must delete.
  EXPECT_TRUE(vortan::FindResRefEntryValue(copy->m_resRefValues180, CResRef("SPWI101"), value, clone));
  EXPECT_EQ(value, 7);
  ASSERT_NE(clone, nullptr);
  delete clone;
  // A miss overwrites both outputs, with -1 and null, so the pointer just deleted doesn't linger
  // in clone.
  EXPECT_FALSE(vortan::FindResRefEntryValue(copy->m_resRefValues180, CResRef("OTHER"), value, clone));
  EXPECT_EQ(value, -1);
  EXPECT_EQ(clone, nullptr);
}

TEST(CreatureStats, ResetFromBaseStatsAndBonusSums) {
  CCreatureFileHeader h;
  CCreatureStats s;
  s.m_toHitBonusEntries.push_back({0, 0, 0, 0xFFFFFFFFu, 0, 0, 3});
  s.m_toHitBonusEntries.push_back({0, 0, 0, 5, 0, 0, 4});
  s.m_toHitBonusEntries.push_back({0, 0, 0, 9, 0, 0, 100});  // kind 9 only
  s.m_toHitBonusEntries.push_back({0, 0, 1, 5, 0, 0, 1000});  // another kind
  // Adds 3 and 4. The entry for 9 and the one of another kind stay out.
  EXPECT_EQ(s.GetStat(146), 7);
  // Here the entry with 0xFFFFFFFF and the one for 9 count, 3 + 100, and the one for 5 doesn't.
  EXPECT_EQ(s.SumBonusEntries(true, 0, 0, 0), 103);
  s.m_byteEntries.push_back({4, 9});
  EXPECT_EQ(s.FindByteEntry(4), 9);
  EXPECT_EQ(s.FindByteEntry(5), -1);
  s.m_stats77[0] = 3;
  // Mode 0 subtracts the modifier and stops at 0: 5 - 3 = 2, while 1 - 3 gives 0.
  EXPECT_EQ(s.ApplyCastingModifier(5), 2);
  EXPECT_EQ(s.ApplyCastingModifier(1), 0);
  s.m_castingModifierMode = 1;
  // Mode 1 answers with the modifier itself, 3, where subtraction would give 6.
  EXPECT_EQ(s.ApplyCastingModifier(9), 3);
  s.m_castingModifierMode = 2;
  EXPECT_EQ(s.ApplyCastingModifier(1), 1);
  // Both spell arrays may be null; the levels are then still numbered from 1, with counts of 0.
  s.SetFromBaseStats(h, nullptr, nullptr);
  EXPECT_TRUE(s.m_toHitBonusEntries.empty());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s.m_wizardMemorization[i].m_level, i + 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(s.m_priestMemorization[i].m_level, i + 1);
  EXPECT_EQ(s.m_wizardMemorization[3].m_count, 0);
  CCreatureFileMemorizedSpellLevel third;
  // The file's level counts from 0, so 2 belongs to the third entry, index 2. The array's other
  // pointers are null and are accepted.
  third.m_level = 2;
  third.m_count = 4;
  CCreatureFileMemorizedSpellLevel* wizard[9] = {nullptr, nullptr, &third};
  s.SetFromBaseStats(h, wizard, nullptr);
  EXPECT_EQ(s.m_wizardMemorization[2].m_count, 4);
}

TEST(CreatureStats, IdsOutsideTheTableAndWideLevelFields) {
  CCreatureStats s;
  // 203 is one past 202, the highest id used in these tests.
  for (int32_t id : {0, 203, -5}) EXPECT_EQ(s.GetStat(id), 0) << id;
  s.m_nLevel1 = 0xFFFF;
  // The level field is read as unsigned 16 bits, so 0xFFFF is 65535 and not -1.
  EXPECT_EQ(s.GetStat(34), 65535);
}

TEST(CreatureStats, LevelAccessorsByClass) {
  CCreatureStats s;
  s.m_nLevel1 = 5;
  s.m_nLevel2 = 6;
  // Averages round up: (5 + 6) / 2 gives 6, and 4, 4 and 5 for class 17 below give 5.
  EXPECT_EQ(s.GetAverageLevel(7), 6);
  EXPECT_EQ(s.GetHighestLevel(7), 6);
  EXPECT_EQ(s.GetMageLevel(7), 6);
  EXPECT_EQ(s.GetWarriorLevel(7), 5);
  EXPECT_EQ(s.GetPriestLevel(7), 0);
  EXPECT_EQ(s.GetLevelByKind(7, 1), 6);
  EXPECT_EQ(s.GetLevelByKind(7, 9), 5);
  EXPECT_EQ(s.GetWarriorLevel(18), 6);  // a cleric/ranger's warrior level is its ranger level
  EXPECT_EQ(s.GetClassLevel(18, 2), 6);
  EXPECT_EQ(s.GetClassLevel(16, 3), 6);  // the druid level, asked as cleric
  EXPECT_EQ(s.GetClassLevel(2, 9), 5);   // a pair outside the table: the first field
  s.m_nLevel1 = 4, s.m_nLevel2 = 4, s.m_nLevel3 = 5;
  EXPECT_EQ(s.GetAverageLevel(17), 5);
  EXPECT_EQ(s.GetPriestLevel(17), 5);
  s.m_nLevel1 = 0, s.m_nLevel2 = 7;
  EXPECT_EQ(s.GetAverageLevel(0), 7);  // outside the ids: the second field when the first is 0
  s.m_nLevel1 = 200;
  EXPECT_EQ(s.GetClassLevel(1, 1), -56);  // the low byte, signed
  // Only the low byte, 0x34, is stored.
  s.SetClassLevel(1, 1, 0x1234);
  EXPECT_EQ(s.m_nLevel1, 0x34);

  // Casting levels.
  CCreatureStats f;
  f.m_nLevel1 = 5;
  f.m_stats77[2] = 9;
  EXPECT_EQ(f.GetArcaneCasterLevel(2), 1);  // a fighter casts at 1 whatever the bonus
  // Level 5 plus the bonus of 9.
  EXPECT_EQ(f.GetArcaneCasterLevel(1), 14);
  vortan::SetEngineMode(0);
  EXPECT_EQ(f.GetPriestCasterLevel(6), 1);  // paladin 5: 5 - 8 is below 1
  // The engine mode is process-wide, so it is put back to 0 before the next check and for later
  // tests.
  vortan::SetEngineMode(2);
  EXPECT_EQ(f.GetPriestCasterLevel(6), 5);
  vortan::SetEngineMode(0);
  f.m_nLevel1 = 10;
  // In mode 0 level 10 casts at 3, a reduction of 7 against the paladin's 8.
  EXPECT_EQ(f.GetPriestCasterLevel(12), 3);

  // Experience shares.
  CCreatureStats x;
  x.m_nXP = 100;
  // Integer division: 100 / 3 is 33 for each of three classes, and the remainder is lost.
  EXPECT_EQ(x.GetClassExperience(10, 0, 10, 2), 33u);
  EXPECT_EQ(x.GetClassExperience(7, 0, 7, 2), 50u);
  EXPECT_EQ(x.GetClassExperience(7, 1, 1, 1), 100u);
  EXPECT_EQ(x.GetClassExperience(2, 0, 2, 2), 100u);
}

TEST(CreatureStats, WeaponImmunitiesAndNamedEntries) {
  CCreatureStats s;
  s.m_weaponImmunities.push_back({0, 0x2, 0x2, 3});  // needs flag 0x2, enchantment up to 3
  CWeaponDescriptor plain{1, 0, 0, 1};
  CWeaponDescriptor magic{1, 0x2, 0, 1};
  CWeaponDescriptor strong{1, 0x2, 0, 4};
  EXPECT_FALSE(s.IsImmuneToWeapon(plain));
  EXPECT_TRUE(s.IsImmuneToWeapon(magic));
  EXPECT_FALSE(s.IsImmuneToWeapon(strong));
  CNamedEntry n;
  n.key = -1;
  n.spec = CScriptObjectSpec::ANYONE;
  n.kind = 2;
  n.flagsA = 0x10;
  n.amount = 6;
  s.m_namedEntries.push_back(n);
  CWeaponDescriptor d{0, 0x1, 0, 2};
  s.AccumulateNamedEntries(CScriptObjectSpec::ANYONE, 5, 2, d);
  // The entry's key of -1 matches the query for 5. Its flags are ORed in (0x1 and 0x10), but the
  // level becomes 6, not 2 + 6.
  EXPECT_EQ(d.kind, 2);
  EXPECT_EQ(d.flags, 0x11u);
  EXPECT_EQ(d.level, 6u);
}

}  // namespace
