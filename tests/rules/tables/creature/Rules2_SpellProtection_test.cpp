// Spell protection rows on creatures: statistics, identity and side tests, the hour window and combined rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "rules/tables/Rules2SpellProtectionFixture.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace {

using namespace vortan::testing;

class CountingGame : public CMerGame {
 public:
  int32_t GetChapter() const override { return 3; }
  uint32_t CountSummons() const override { return 2; }
};

TEST_F(Rules2SpellProtection, StatisticsValuesAndSpecialRows) {
  TestCreature target(60, 1, 2);
  CGameSprite& t = target.sprite;
  t.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(8));
  t.m_derivedStats.SetStat(74, 5);
  EXPECT_TRUE(Eval(0, nullptr));   // no target: true whatever the row
  EXPECT_TRUE(Eval(4, nullptr));
  EXPECT_TRUE(Eval(0, &t));
  t.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(-1));  // 0xFFFFFFFF is not <= 10
  EXPECT_FALSE(Eval(0, &t));
  EXPECT_TRUE(Eval(1, &t, nullptr, 0xFFFFFFFF));  // the caller's value stands in for -1
  EXPECT_FALSE(Eval(1, &t, nullptr, 8));
  EXPECT_TRUE(Eval(2, &t, nullptr, 99));  // a row's own value ignores the caller's
  EXPECT_FALSE(Eval(3, &t));
  EXPECT_FALSE(Eval(4, &t));
  EXPECT_FALSE(Eval(999, &t));  // outside the table: the default row, hit points <= 0

  // The live record answers other statistics.
  t.m_derivedStats.SetStat(12, 0);
  t.m_tempStats.SetStat(12, 7);
  t.m_bStatsLive = 0;
  EXPECT_FALSE(Eval(27, &t));
  t.m_bStatsLive = 1;
  EXPECT_TRUE(Eval(27, &t));

  TestCreature other(61, 1, 1);
  CGameSprite& c = other.sprite;
  EXPECT_TRUE(Eval(8, &t, &t));
  EXPECT_FALSE(Eval(8, &t, &c));
  EXPECT_FALSE(Eval(8, &t));
  EXPECT_FALSE(Eval(9, &t, &t));
  EXPECT_TRUE(Eval(9, &t, &c));
  EXPECT_TRUE(Eval(9, &t));

  t.m_liveTypeAI.m_Alignment = 0x12;  // lawful neutral
  c.m_liveTypeAI.m_Alignment = 0x13;
  EXPECT_TRUE(Eval(6, &t));  // compared with 2 without a caster
  EXPECT_FALSE(Eval(6, &t, &c));
  EXPECT_FALSE(Eval(7, &t));  // compared with 0x20 without a caster
  EXPECT_TRUE(Eval(7, &t, &c));

  // Sides: EA 2 and 200 are opposite; no caster is never a side.
  t.m_liveTypeAI.m_EnemyAlly = 2;
  c.m_liveTypeAI.m_EnemyAlly = 200;
  EXPECT_FALSE(Eval(20, &t, &c));
  EXPECT_TRUE(Eval(21, &t, &c));
  EXPECT_FALSE(Eval(20, &t));
  EXPECT_FALSE(Eval(21, &t));
  EXPECT_TRUE(Eval(26, &c));

  t.m_derivedStats.SetFlag256(40, true);
  EXPECT_TRUE(Eval(19, &t));
  t.m_derivedStats.m_nState = 0x8;
  EXPECT_TRUE(Eval(24, &t));
  EXPECT_TRUE(Eval(25, &t));  // the null animation's personal space

  vortan::CreatureRuleFields& f = vortan::GetCharacterRuleServices().Fields(t);
  EXPECT_FALSE(Eval(14, &t));  // on no area
  f.onArea = true;
  f.areaType = 0x20;
  EXPECT_TRUE(Eval(14, &t));
  f.areaType = 0x10;
  EXPECT_FALSE(Eval(14, &t));

  EXPECT_FALSE(Eval(22, &t));  // no game: no summons, chapter 0
  EXPECT_FALSE(Eval(23, &t));
  CountingGame game;
  rules_->SetGame(&game);
  EXPECT_TRUE(Eval(22, &t));
  EXPECT_TRUE(Eval(23, &t));
  rules_->SetGame(nullptr);
  vortan::GetCharacterRuleServices().Forget(t);
}

TEST_F(Rules2SpellProtection, ClassGroupsAndTheThiefTest) {
  TestCreature fighter(62, 1, 2), mage(63, 1, 1), ranger(65, 1, 12);
  EXPECT_TRUE(Eval(16, &mage.sprite));
  EXPECT_TRUE(Eval(31, &ranger.sprite));
  EXPECT_FALSE(Eval(31, &fighter.sprite));
  EXPECT_FALSE(Eval(16, &fighter.sprite));
  EXPECT_FALSE(Eval(17, &mage.sprite));
  EXPECT_TRUE(Eval(17, &fighter.sprite));
  EXPECT_TRUE(Eval(18, &fighter.sprite));

  TestCreature thief(64, 1, 9);  // fighter/thief: thief level in the second field
  CCreatureStats& s = thief.sprite.m_derivedStats;
  s.m_nLevel2 = 7;
  s.SetStat(12, 15);
  vortan::GetCharacterRuleServices().Fields(thief.sprite).d20Rolls[3] = 15;
  EXPECT_TRUE(Eval(15, &thief.sprite));
  s.m_nState = 0x20;
  EXPECT_FALSE(Eval(15, &thief.sprite));
  s.m_nState = 0;
  s.m_nLevel2 = 6;
  EXPECT_FALSE(Eval(15, &thief.sprite));
  s.m_nLevel2 = 7;
  s.SetStat(12, 16);
  EXPECT_FALSE(Eval(15, &thief.sprite));
  s.m_nLevel1 = 20;  // a class without a thief part never passes
  EXPECT_FALSE(Eval(15, &fighter.sprite));
  vortan::GetCharacterRuleServices().Forget(thief.sprite);
}

TEST_F(Rules2SpellProtection, HourWindowWrapsMidnight) {
  TestCreature t(65, 1, 2);
  for (uint32_t hour = 0; hour < 24; ++hour) {
    bool want = hour >= 21 || hour <= 4;
    clock_.time = 108000u * 3 + hour * 4500u + 4499u;
    EXPECT_EQ(Eval(5, &t.sprite), want) << hour;
    // A window that does not wrap holds both its ends.
    EXPECT_EQ(Eval(29, &t.sprite), hour >= 9 && hour <= 17) << hour;
    EXPECT_EQ(Eval(30, &t.sprite), hour == 12) << hour;
  }
}

TEST_F(Rules2SpellProtection, CombinedRowsAndCycles) {
  TestCreature t(66, 1, 2);
  t.sprite.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(5));
  EXPECT_TRUE(Eval(10, &t.sprite));
  EXPECT_FALSE(Eval(11, &t.sprite));
  t.sprite.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(50));
  EXPECT_FALSE(Eval(10, &t.sprite));
  EXPECT_TRUE(Eval(11, &t.sprite));
  // Cycles answer false, whichever row they start from.
  EXPECT_FALSE(Eval(12, &t.sprite));
  EXPECT_FALSE(Eval(13, &t.sprite));
  EXPECT_FALSE(Eval(28, &t.sprite));
}

// A chain of combining rows is followed 16 deep; one more and the row
// answers false, as a cycle does, even through a negating row.
TEST_F(Rules2SpellProtection, CombinedRowsNestSixteenDeep) {
  TestCreature t(67, 1, 2);
  t.sprite.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(5));
  for (int links : {16, 17}) {
    std::string rows;
    for (int i = 0; i < links; ++i) {
      std::string next = std::to_string(i + 1);
      rows += "R" + std::to_string(i) + " 259 " + next + " " + next + "\n";
    }
    rows += "R" + std::to_string(links) + " 0 10 0\n";  // hit points <= 10: true
    rows += "R" + std::to_string(links + 1) + " 260 0 0\n";
    Attach2DA("SPLPROT", "0", "STAT VALUE RELATION", rows);
    CGameRules rules;
    EXPECT_EQ(rules.EvaluateSplProt(0, &t.sprite, nullptr, 0), links == 16) << links;
    EXPECT_FALSE(rules.EvaluateSplProt(uint32_t(links + 1), &t.sprite, nullptr, 0)) << links;
  }
}

}  // namespace
