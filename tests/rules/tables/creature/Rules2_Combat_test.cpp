// Saving throws, THAC0, backstab, lore and proficiency attacks of creatures, and cells at the ends of the range.
#include <gtest/gtest.h>

#include <cstdint>

#include "creature/GameSprite.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/Rules2CombatFixture.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace {

using namespace vortan::testing;

TEST_F(Rules2Combat, SavingThrowsTakeTheBestClassRaceBonusAndClamp) {
  CGameRules rules;
  struct Case {
    uint8_t race, cls;
    uint16_t l1, l2;
    uint8_t con;
    const char* save;
    int32_t want;
  } cases[] = {
      {1, 9, 7, 6, 10, "DEATH", 11},   // fighter/thief: SaveWar 11 beats SaveRog 13
      {1, 9, 7, 6, 10, "SPELL", 13},   // ... SaveRog 13 beats SaveWar 14
      {1, 6, 7, 0, 10, "DEATH", 9},    // paladin: SaveWar less 2
      {5, 2, 7, 0, 18, "DEATH", 7},    // halfling subtracts SaveCnDH
      {4, 2, 7, 0, 18, "DEATH", 7},    // dwarf likewise
      {6, 2, 7, 0, 18, "DEATH", 9},    // gnome subtracts SaveCnG
      {7, 2, 7, 0, 18, "DEATH", 11},   // half-orc: nothing
      {5, 2, 7, 0, 3, "DEATH", 20},    // 11 + 20 clamps to 20
      {1, 2, 7, 0, 10, "BREATH", 0},   // -5 clamps to 0
      {1, 21, 6, 0, 10, "DEATH", 10},  // shaman reads SavePrs
      {1, 0, 7, 0, 10, "DEATH", 11},   // an unknown class saves as a fighter
  };
  for (const Case& c : cases) {
    TestCreature t(10, c.race, c.cls);
    t.sprite.m_derivedStats.m_nLevel1 = c.l1;
    t.sprite.m_derivedStats.m_nLevel2 = c.l2;
    EXPECT_EQ(rules.GetSavingThrows(t.sprite.GetAIType(), t.sprite.m_derivedStats, c.con, CString(c.save)), c.want)
        << "class " << int(c.cls) << " race " << int(c.race) << " " << c.save;
  }
  // A fighter who became a mage saves as a mage until the mage level passes
  // the fighter level.
  TestCreature dual(11, 1, 7);
  dual.sprite.m_dwFlags = CGameSprite::kFormerFighter;
  dual.sprite.m_derivedStats.m_nLevel1 = 7;
  dual.sprite.m_derivedStats.m_nLevel2 = 3;
  EXPECT_EQ(rules.GetSavingThrows(dual.sprite.GetAIType(), dual.sprite.m_derivedStats, 10, CString("DEATH")), 14);
  dual.sprite.m_derivedStats.m_nLevel2 = 8;
  EXPECT_EQ(rules.GetSavingThrows(dual.sprite.GetAIType(), dual.sprite.m_derivedStats, 10, CString("DEATH")), 11);
}

TEST_F(Rules2Combat, THAC0BonusAppliesAndClampsOnlyForARegisteredCreature) {
  CGameRules rules;
  CCreatureStats stats;
  stats.m_nLevel1 = 7;
  stats.m_nLevel2 = 7;
  // Not registered: no bonus, no clamp.
  CScriptObjectSpec loose(2, 1, 1, 2, 0, 1, 0x22, 999);
  EXPECT_EQ(rules.GetTHAC0(loose, stats), 14);
  TestCreature fighter(12, 1, 2);
  fighter.sprite.m_derivedStats = stats;
  EXPECT_EQ(rules.GetTHAC0(fighter.sprite.GetAIType(), stats), 0);  // 14 - 20
  fighter.sprite.m_kit = 0x4;                                       // KENSAI column
  EXPECT_EQ(rules.GetTHAC0(fighter.sprite.GetAIType(), stats), 15);
  TestCreature ft(13, 1, 9);
  EXPECT_EQ(rules.GetTHAC0(ft.sprite.GetAIType(), stats), 14);  // best of 14 and 17
  TestCreature shaman(14, 1, 21);
  EXPECT_EQ(rules.GetTHAC0(shaman.sprite.GetAIType(), stats), 16);
}

TEST_F(Rules2Combat, BackstabReadsKitRowsOnlyForASingleClass) {
  CGameRules rules;
  CCreatureStats stats;
  stats.m_nLevel1 = 7;
  stats.m_nLevel2 = 10;
  TestCreature thief(15, 1, 4);
  EXPECT_EQ(rules.GetBackstabMultiplier(thief.sprite.GetAIType(), stats, 0), 3);
  EXPECT_EQ(rules.GetBackstabMultiplier(thief.sprite.GetAIType(), stats, 0x40000), 4);
  // Fighter 7, thief 10: the THIEF and FIGHTER rows, the kit ignored.
  TestCreature ft(16, 1, 9);
  EXPECT_EQ(rules.GetBackstabMultiplier(ft.sprite.GetAIType(), stats, 0x40000), 4);
  // A shaman is one fighter-like class in the splitter, keyed by its own name.
  TestCreature shaman(17, 1, 21);
  EXPECT_EQ(rules.GetBackstabMultiplier(shaman.sprite.GetAIType(), stats, 0), 2);
  EXPECT_EQ(rules.GetSneakAttackDice(thief.sprite.GetAIType(), stats, 0), 2);
  EXPECT_EQ(rules.GetCripplingStrike(thief.sprite.GetAIType(), stats, 0), 0);
}

TEST_F(Rules2Combat, LoreIsHalvedForTheBladeKitAndCappedAt250) {
  CGameRules rules;
  CCreatureStats stats;
  stats.m_nLevel1 = 1;
  TestCreature bard(18, 1, 5);
  bard.sprite.m_kit = 0x200000;
  EXPECT_EQ(rules.GetLore(bard.sprite.GetAIType(), stats), 50);
  bard.sprite.m_kit = 0;
  EXPECT_EQ(rules.GetLore(bard.sprite.GetAIType(), stats), 101);
  stats.m_nLevel1 = 3;
  EXPECT_EQ(rules.GetLore(bard.sprite.GetAIType(), stats), 250);
  stats.m_nLevel1 = 5;
  stats.m_nLevel2 = 4;
  TestCreature mt(19, 1, 13);
  EXPECT_EQ(rules.GetLore(mt.sprite.GetAIType(), stats), 8);  // thief 4 x 2 beats mage 5 x 1
}

TEST_F(Rules2Combat, ProficiencyAttacksByTheBestEntitledLevel) {
  CGameRules rules;
  CCreatureStats stats;
  stats.m_nLevel1 = 2;
  stats.m_nLevel2 = 9;
  TestCreature fm(20, 1, 7);  // fighter 2, mage 9: only the fighter is entitled
  EXPECT_EQ(rules.GetProficiencyAttacks(fm.sprite.GetAIType(), stats, 1), 5);
  TestCreature mage(21, 1, 1);
  EXPECT_EQ(rules.GetProficiencyAttacks(mage.sprite.GetAIType(), stats, 1), 9);  // level 0: the default
  stats.m_nLevel1 = 7;
  EXPECT_EQ(rules.GetProficiencyAttacks(fm.sprite.GetAIType(), stats, 0), 9);  // column outside the table
  EXPECT_TRUE(rules.GetsProficiencyAttacks(2, 0));
  EXPECT_FALSE(rules.GetsProficiencyAttacks(1, 0));
  EXPECT_EQ(rules.GetUnarmedDivisor(4, 0), 3);
  EXPECT_EQ(rules.GetZeroSkillTHAC0(1, 0), -5);
}

TEST(Rules2CombatExtremes, CellsAtTheEndsOfTheRangeSaturate) {
  RulesResources res;
  Attach2DA("SaveWar", "0", "1", "DEATH -2147483648\nSPELL 2147483647\n");
  Attach2DA("SaveCnDH", "0", "3", "DEATH 2147483647\nSPELL -2147483648\n");
  Attach2DA("THAC0", "0", "1", "FIGHTER 2147483647\n");
  Attach2DA("clasTHAC", "0", "FIGHTER", "BONUS 2147483647\n");
  CGameRules rules;
  TestCreature paladin(22, 5, 6), fighter(23, 1, 2);
  paladin.sprite.m_derivedStats.m_nLevel1 = fighter.sprite.m_derivedStats.m_nLevel1 = 1;
  const CCreatureStats& s = paladin.sprite.m_derivedStats;
  EXPECT_EQ(rules.GetClassSavingThrows(6, 6, s, CString("DEATH")), INT32_MIN);
  EXPECT_EQ(rules.GetSavingThrows(paladin.sprite.GetAIType(), s, 3, CString("DEATH")), 0);
  EXPECT_EQ(rules.GetSavingThrows(paladin.sprite.GetAIType(), s, 3, CString("SPELL")), 20);
  EXPECT_EQ(rules.GetTHAC0(fighter.sprite.GetAIType(), fighter.sprite.m_derivedStats), INT32_MAX);
}

}  // namespace
