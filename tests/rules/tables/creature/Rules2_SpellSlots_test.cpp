// Arcane and divine spell slots with the specialist and wisdom bonuses, intelligence limits and spell names.
#include <gtest/gtest.h>

#include <string>

#include "rules/tables/CGameRules.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace {

using namespace vortan::testing;

class Rules2SpellSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    // Columns: spell levels; rows: caster levels.
    Attach2DA("MxSplWiz", "0", "1 2", "1 1 0\n5 4 2\n");
    Attach2DA("MxSplSRC", "0", "1 2", "5 6 4\n");
    Attach2DA("MXSPLDD", "0", "1 2", "5 7 0\n");
    Attach2DA("MxSplBrd", "0", "1 2", "5 2 1\n");
    Attach2DA("MxSplPrs", "0", "1 2", "5 3 2\n");
    Attach2DA("MxSplDru", "0", "1 2", "5 4 0\n");
    Attach2DA("MxSplSHM", "0", "1 2", "5 5 1\n");
    Attach2DA("MxSplPal", "0", "1 2", "9 1 0\n");
    Attach2DA("MxSplRan", "0", "1 2", "9 2 0\n5 9 0\n7 5 0\n");
    Attach2DA("MxSplWIS", "0", "1 2", "18 2 1\n");
  }
  RulesResources res_;
};

TEST_F(Rules2SpellSlots, ArcaneSlots) {
  CGameRules rules;
  struct Case {
    uint8_t cls;
    uint16_t l1, l2;
    uint32_t kit;
    int32_t level;
    uint32_t want;
  } cases[] = {
      {1, 5, 0, 0x4000, 1, 4},       {1, 5, 0, 0x4000, 2, 2},  // no kit: the table
      {1, 5, 0, 0x80, 1, 5},         {1, 5, 0, 0x80, 2, 3},    // a specialist: one more
      {1, 1, 0, 0x80, 2, 0},                                   // ... only where the table gives one
      {19, 5, 0, 0x4000, 1, 6},      {19, 5, 0, 0x4000 + 35, 1, 8},  {19, 5, 0, 0x4000 + 35, 2, 0},
      {5, 5, 0, 0x4000, 2, 1},                                 // a bard by its thief-side level
      {14, 9, 5, 0x4000, 1, 4},                                // cleric/mage: the mage part only
      {2, 5, 0, 0x80, 1, 0},
  };
  for (const Case& c : cases) {
    TestCreature t(70, 1, c.cls);
    t.sprite.m_derivedStats.m_nLevel1 = c.l1;
    t.sprite.m_derivedStats.m_nLevel2 = c.l2;
    EXPECT_EQ(rules.GetMaxArcaneSpells(t.sprite.GetAIType(), t.sprite.m_derivedStats, c.kit, c.level), c.want)
        << int(c.cls) << " kit " << std::hex << c.kit << " level " << c.level;
  }
  // The pair's second class decides the specialist slot of a dual class: a
  // mage turned fighter keeps it, a fighter turned mage has none.
  TestCreature dual(71, 1, 7);
  dual.sprite.m_derivedStats.m_nLevel1 = 9;
  dual.sprite.m_derivedStats.m_nLevel2 = 5;
  dual.sprite.m_dwFlags = CGameSprite::kFormerMage;
  EXPECT_EQ(rules.GetMaxArcaneSpells(dual.sprite.GetAIType(), dual.sprite.m_derivedStats, 0x80, 1), 5u);
  dual.sprite.m_dwFlags = CGameSprite::kFormerFighter;
  dual.sprite.m_derivedStats.m_nLevel1 = 1;
  EXPECT_EQ(rules.GetMaxArcaneSpells(dual.sprite.GetAIType(), dual.sprite.m_derivedStats, 0x80, 1), 4u);
}

TEST_F(Rules2SpellSlots, DivineSlotsWithWisdom) {
  CGameRules rules;
  struct Case {
    uint8_t cls;
    uint16_t l1, l2;
    uint32_t kit;
    int32_t level;
    uint32_t want;
    int32_t wisdom;
  } cases[] = {
      {3, 5, 0, 0, 1, 3, 2},   {3, 5, 0, 0, 2, 2, 1},  {11, 5, 0, 0, 1, 4, 2},  {11, 5, 0, 0, 2, 0, 0},
      {21, 5, 0, 0, 1, 5, 0},  // the shaman has no wisdom bonus
      {6, 9, 0, 0, 1, 1, 0},   {6, 9, 0, 0x10, 1, 0, 0},  // the kit with bit 0x10 has no paladin slots
      {12, 9, 0, 0, 1, 2, 0},
      {18, 5, 9, 0, 1, 3, 2},  // cleric 3 + wisdom 2 beat the ranger's 2
      {18, 5, 5, 0, 1, 9, 0},  // the ranger's 9 beats 3 + 2 and drops the bonus
      {18, 5, 7, 0, 1, 3, 2},  // the ranger's 5 only equals 3 + 2
      {1, 5, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    TestCreature t(72, 1, c.cls);
    t.sprite.m_kit = c.kit;
    CCreatureStats& s = t.sprite.m_derivedStats;
    s.m_nLevel1 = c.l1;
    s.m_nLevel2 = c.l2;
    s.SetStat(39, 18);
    int32_t wisdom = -1;
    EXPECT_EQ(rules.GetMaxDivineSpells(t.sprite.GetAIType(), s, c.level, wisdom), c.want) << int(c.cls);
    EXPECT_EQ(wisdom, c.wisdom) << int(c.cls);
  }
  CScriptObjectSpec ranger(2, 1, 1, 12, 0, 1, 0x22, -1), mage(2, 1, 1, 1, 0, 1, 0x22, -1);
  CCreatureStats s;
  s.m_nLevel1 = 9;
  EXPECT_EQ(rules.GetMaxRangerSpells(ranger, s, 1), 2);
  EXPECT_EQ(rules.GetMaxRangerSpells(mage, s, 1), 0);
}

TEST_F(Rules2SpellSlots, SpellNamesAndTableLookups) {
  struct Case {
    bool priest;
    int32_t level;
    uint32_t number;
    const char* want;
  } names[] = {
      {false, 1, 0, "SPWI101"}, {false, 9, 49, "SPWI950"}, {false, 3, 50, ""},
      {true, 3, 0, "SPPR301"},  {true, 3, 49, "SPPR350"},  {true, 3, 50, ""},
      {true, 3, uint32_t(-1), ""},  // a negative number compares unsigned
  };
  for (const Case& c : names) {
    CResRef got = c.priest ? CGameRules::GetPriestSpellResRef(c.level, c.number)
                           : CGameRules::GetWizardSpellResRef(c.level, c.number);
    EXPECT_EQ(std::string(got.ToString()), c.want) << c.level << " " << c.number;
  }

  std::string intRows;
  for (int score = 0; score <= 19; ++score)
    intRows += "R" + std::to_string(score) + " x " + std::to_string(score / 2) + " " + std::to_string(score) + "\n";
  Attach2DA("INTMOD", "0", "A B C", intRows);
  Attach2DA("SPELLS", "0", "1 2 3", "PRIEST 10 20 30\n");
  Attach2DA("HIDESPL", "1", "IS_HIDDEN IS_REMOVED", "SPWI101 0 1\nSPWI102 1 0\n");
  Attach2DA("CLSSPLAB", "0", "A B", "R0 1 2\nR1 3 4\n");
  CGameRules rules;
  CCreatureStats s;
  s.SetStat(38, 17);
  EXPECT_EQ(rules.GetMaxSpellLevelByInt(s), 8);
  EXPECT_EQ(rules.GetMaxSpellsPerLevelByInt(s), 17);
  EXPECT_EQ(rules.GetPriestSpellsValue(2), 20);
  EXPECT_FALSE(rules.IsSpellHidden(CString("SPWI101")));
  EXPECT_TRUE(rules.IsSpellRemoved(CString("SPWI101")));
  EXPECT_TRUE(rules.IsSpellHidden(CString("SPWI102")));
  EXPECT_TRUE(rules.IsSpellHidden(CString("SPWI999")));  // no row: the default "1"
  EXPECT_EQ(rules.GetClsSplAbValue(1, 0), 3);
}

}  // namespace
