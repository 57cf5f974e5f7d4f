// Experience to class levels, level-up ability counts and level-up ability tables.
#include <gtest/gtest.h>

#include "rules/tables/CGameRules.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace {

using namespace vortan::testing;

class Rules2Experience : public ::testing::Test {
 protected:
  void SetUp() override {
    Attach2DA("XPLevel", "0", "1 2 3 4 5 6 7 8",
              "FIGHTER 0 2000 4000 8000 16000 16000 32000 64000\n"
              "MAGE 0 2500 5000 10000 -1 40000 60000 90000\n"
              "THIEF 0 1250 2500 5000 10000 20000 40000 70000\n"
              "FIGHTER_MAGE 0 1 1 1 1 1 1 1\n"
              "PALADIN 0 2250\nCLERIC_RANGER 0 1\nSORCERER 0 2500\nSHAMAN 0 2000\n");
    Attach2DA("LUNumAb", "0", "FIRST_LEVEL RATE CHANGE_LEVEL NEW_RATE",
              "FIGHTER 1 0.5 10 1.0\nMAGE 1 0.5 10 1.0\nTHIEF 2 30 -1 0\n"
              "MULTI2FIGHTER 1 0.5 -1 0\nMULTI2MAGE 1 0.25 -1 0\n");
  }
  RulesResources res_;
};

TEST_F(Rules2Experience, ExperienceClimbsToTheTablesLevel) {
  CGameRules rules;
  struct Case {
    uint8_t cls;
    uint32_t xp;
    uint16_t start, want1, want2;
  } cases[] = {
      {2, 20000, 5, 6, 0},  // 16000 reached (twice), 32000 not
      {2, 15000, 5, 5, 0},  // too little for level 6: stays
      {2, 100, 5, 5, 0},    // too little for the level it has: never loses it
      {2, 20000, 0, 6, 0},
      {1, 99999999, 1, 4, 0},  // -1 at level 5 ends the climb
      {2, 1u << 30, 1, 8, 0},  // column 9 is absent: the climb ends there
      {7, 20000, 1, 4, 4},     // 10000 each, read by the components' own rows
      {0, 20000, 1, 6, 0},     // unknown class: as a fighter
  };
  for (const Case& c : cases) {
    TestCreature t(30, 1, c.cls);
    CCreatureStats& s = t.sprite.m_derivedStats;
    s.m_nXP = c.xp;
    s.m_nLevel1 = c.start;
    s.m_nLevel2 = c.cls == 7 ? 1 : 0;
    rules.GetLevelsForXP(t.sprite.GetAIType(), s);
    EXPECT_EQ(s.m_nLevel1, c.want1) << int(c.cls) << " " << c.xp;
    if (c.cls == 7) {
      EXPECT_EQ(s.m_nLevel2, c.want2);
    }
  }
  // A dual-classed fighter turned mage climbs only as a mage, with all of
  // its experience.
  TestCreature dual(31, 1, 7);
  dual.sprite.m_dwFlags = CGameSprite::kFormerFighter;
  dual.sprite.m_derivedStats.m_nXP = 6000;
  dual.sprite.m_derivedStats.m_nLevel1 = 7;
  dual.sprite.m_derivedStats.m_nLevel2 = 1;
  rules.GetLevelsForXP(dual.sprite.GetAIType(), dual.sprite.m_derivedStats);
  EXPECT_EQ(dual.sprite.m_derivedStats.m_nLevel1, 7);
  EXPECT_EQ(dual.sprite.m_derivedStats.m_nLevel2, 3);

  // Only the single classes 1 to 6, 11, 12 and 19 to 21 answer.
  const struct {
    uint8_t cls;
    uint32_t level, xp;
  } single[] = {{2, 7, 32000}, {1, 2, 2500}, {6, 2, 2250}, {7, 2, 0}, {18, 2, 0}, {19, 2, 2500}, {21, 2, 2000}};
  for (const auto& c : single) EXPECT_EQ(rules.GetXPForLevel(c.cls, c.level), c.xp) << int(c.cls);
}

TEST_F(Rules2Experience, ClimbEndsAtLevel255WhenEveryThresholdIsReached) {
  std::string columns, row = "FIGHTER";
  for (int level = 1; level <= 300; ++level) {
    columns += std::to_string(level) + " ";
    row += " 0";
  }
  Attach2DA("XPLevel", "0", columns, row + "\n");
  CGameRules rules;
  CScriptObjectSpec fighter(2, 1, 1, 2, 0, 1, 0x22, -1);
  CCreatureStats s;
  s.m_nLevel1 = 1;
  rules.GetLevelsForXP(fighter, s);
  EXPECT_EQ(s.m_nLevel1, 255);
}

TEST_F(Rules2Experience, LevelUpGains) {
  CGameRules rules;
  struct Case {
    uint8_t cls;
    uint16_t b1, b2, a1, a2;
    int32_t want;
    uint8_t flags;
  } cases[] = {
      {2, 9, 0, 11, 0, 2, 1},    // 2 x 0.5 + 2 x (1.0 - 0.5)
      {2, 0, 0, 1, 0, 0, 1},     // 1 x 0.5 truncates to 0
      {4, 1, 0, 2, 0, 24, 1},    // reaching FIRST_LEVEL itself counts that level
      {2, 11, 0, 9, 0, 0, 1},    // a level lost gains nothing
      {4, 1, 0, 3, 0, 24, 1},    // 2 x 30 cut to 24
      {1, 1, 0, 20, 0, 14, 1},   // a single mage gets no flag bits
      {7, 1, 1, 3, 18, 5, 0x21},  // 2 x 0.5, then 17 x 0.25 truncated on its own
      {8, 1, 1, 1, 14, 0, 0x11},  // a cleric component at 14
      {8, 1, 1, 1, 13, 0, 1},
      {0, 1, 0, 9, 0, 0, 1},     // an unknown class has no components
  };
  for (const Case& c : cases) {
    CScriptObjectSpec id(2, 1, 1, c.cls, 0, 1, 0x22, -1);
    CCreatureStats before, after;
    before.m_nLevel1 = c.b1, before.m_nLevel2 = c.b2, after.m_nLevel1 = c.a1, after.m_nLevel2 = c.a2;
    uint8_t flags = 0;
    EXPECT_EQ(rules.ComputeLevelUpGains(id, before, after, flags), c.want) << int(c.cls) << " " << c.b1 << "->" << c.a1;
    EXPECT_EQ(flags, c.flags) << int(c.cls);
  }
}

TEST_F(Rules2Experience, LevelUpAbilityTables) {
  Attach2DA("LUAbbr", "*", "ABBREV", "FIGHTER FI\nMAGE MA\nKENSAI KE\nTHIEF\nDRUID DR\n");
  Attach2DA("LUDR", "0", "NAME RES", "R0 Spike SPDR01\n");  // no "*" row: the list ends with the table
  Attach2DA("LUFI", "*", "NAME RES A B C D E F G",
            "R0 Cleave SPCL900 7 1 2 3 x y z\nR1 Dodge SPCL901 8 4 5 6\nR2 * * 0 0 0 0\nR3 Late SPCL902 9\n");
  Attach2DA("LUKE", "*", "NAME RES", "R0 * *\n");
  CGameRules rules;
  TestCreature fighter(32, 1, 2);
  CString name;
  rules.GetLevelUpAbilityTable(fighter.sprite, 1, name);
  EXPECT_EQ(std::string(name), "LUFI");
  auto list = rules.GetLevelUpAbilities(fighter.sprite, 1);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetSize(), 2);  // the "*" row ends the list
  const CLevelUpAbility* a = list->At(0);
  EXPECT_EQ(std::string(a->m_sName), "Cleave");
  EXPECT_TRUE(a->m_resRef == "SPCL900");
  EXPECT_EQ(a->m_nValue, 7);
  EXPECT_EQ(a->m_nValues[2], 3);
  EXPECT_EQ(std::string(a->m_sTexts[2]), "z");
  EXPECT_TRUE(list->At(1)->m_sTexts[0].IsEmpty());

  fighter.sprite.m_kit = 0x4;  // "*" first: no list
  EXPECT_FALSE(rules.GetLevelUpAbilities(fighter.sprite, 1));
  TestCreature druid(35, 1, 11);
  auto druids = rules.GetLevelUpAbilities(druid.sprite, 1);
  ASSERT_TRUE(druids);
  EXPECT_EQ(druids->GetSize(), 1);
  TestCreature mage(33, 1, 1);  // no such table
  EXPECT_FALSE(rules.GetLevelUpAbilities(mage.sprite, 1));
  TestCreature thief(34, 1, 4);  // no abbreviation
  rules.GetLevelUpAbilityTable(thief.sprite, 1, name);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_FALSE(rules.GetLevelUpAbilities(thief.sprite, 1));
}

}  // namespace
