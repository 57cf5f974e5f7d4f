// Proficiency points and limits of creatures' classes, thief skills and points, trap limits and level skill rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "creature/GameSprite.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/Rules2ProficiencyFixture.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace {

using namespace vortan::testing;

TEST_F(Rules2Proficiency, PointsGainedAndMaximum) {
  Attach2DA("Profs", "0", "FIRST_LEVEL RATE",
            "FIGHTER 4 3\nFIGHTER_MAGE 2 4\nTHIEF 2 0\nMAGE 1 -2\nPALADIN 3 1\nSORCERER 3 1\nSHAMAN 3 1\n");
  Attach2DA("ProfsMax", "0", "FIRST_LEVEL OTHER_LEVELS 10 20", "FIGHTER 1 2 3 4\n");
  CGameRules rules;
  EXPECT_EQ(rules.GetProficiencyPointsGained(2, 0, 1), 4u);
  EXPECT_EQ(rules.GetProficiencyPointsGained(2, 3, 6), 1u);  // 6/3 - 3/3
  EXPECT_EQ(rules.GetProficiencyPointsGained(4, 3, 6), 0u);  // a rate of 0 counts nothing
  EXPECT_EQ(rules.GetProficiencyPointsGained(1, 3, 6), 0u);  // nor does a negative one

  // A fighter/mage counts its fighter levels on its own row.
  CScriptObjectSpec fm(2, 1, 1, 7, 0, 1, 0x22, -1);
  CCreatureStats before, after;
  before.m_nLevel1 = 3, before.m_nLevel2 = 0;
  after.m_nLevel1 = 8, after.m_nLevel2 = 1;
  EXPECT_EQ(rules.GetProficiencySlots(fm, before, after, false), 2u);  // 8/4 - 3/4
  before.m_nLevel1 = 0, after.m_nLevel1 = 1;
  EXPECT_EQ(rules.GetProficiencySlots(fm, before, after, false), 2u);  // FIRST_LEVEL of FIGHTER_MAGE
  // The single classes 1 to 6, 11, 12 and 19 to 21 count their own levels.
  for (const auto& c : {std::pair<uint8_t, uint32_t>{6, 3}, {19, 3}, {21, 3}}) {
    CScriptObjectSpec id(2, 1, 1, c.first, 0, 1, 0x22, -1);
    CCreatureStats from, to;
    from.m_nLevel1 = 2, to.m_nLevel1 = 5;
    EXPECT_EQ(rules.GetProficiencySlots(id, from, to, false), c.second) << int(c.first);
  }
  CScriptObjectSpec mage(2, 1, 1, 1, 0, 1, 0x22, -1);
  CCreatureStats none, first;
  first.m_nLevel1 = 1;
  EXPECT_EQ(rules.GetProficiencySlots(mage, none, first, false), 1u);  // class 1 too: its FIRST_LEVEL
  // A dual-classed fighter turned mage: the former class's row on request.
  TestCreature dual(40, 1, 7);
  dual.sprite.m_dwFlags = CGameSprite::kFormerFighter;
  before.m_nLevel1 = 3, after.m_nLevel1 = 6;
  EXPECT_EQ(rules.GetProficiencySlots(dual.sprite.GetAIType(), before, after, true), 1u);

  struct {
    int32_t level, want;
  } maxima[] = {{0, 1}, {1, 1}, {5, 2}, {10, 3}, {15, 3}, {25, 3}};  // column 20 is never chosen
  for (auto c : maxima) EXPECT_EQ(rules.GetMaxProficiencyPoints(c.level, 2), c.want) << c.level;
}

TEST_F(Rules2Proficiency, ThiefSkillsWithRaceDexterityAndClassPercentage) {
  const char* skills = "PICK_POCKETS OPEN_LOCKS FIND_TRAPS MOVE_SILENTLY HIDE_IN_SHADOWS DETECT_ILLUSION SET_TRAPS";
  Attach2DA("SKillRac", "0", skills, "HUMAN 0 0 0 0 0 0 0\nHALFLING 5 -5 5 10 15 0 0\n");
  Attach2DA("SkillDex", "0", skills, "16 0 0 0 0 0 0 0\n18 10 0 5 10 10 0 0\n");
  Attach2DA("thiefscl", "-10", "THIEF ASSASIN",
            "PICK_POCKETS 100 50\nOPEN_LOCKS 100 50\nFIND_TRAPS 100 50\nMOVE_SILENTLY 100 50\n"
            "HIDE_IN_SHADOWS 100 50\nDETECT_ILLUSION 0 0\nSET_TRAPS 100 50\n");
  CGameRules rules;
  TestCreature thief(41, 5, 4);
  CCreatureStats& s = thief.sprite.m_derivedStats;
  s.SetStat(40, 18);
  s.SetStat(29, 30);  // pick pockets
  int32_t v[7];
  rules.GetRaceDexThiefSkills(thief.sprite.GetAIType(), s, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  const int32_t plain[7] = {45, -5, 10, 20, 25, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], plain[i]) << i;
  thief.sprite.m_kit = 0x40000;  // the kit keeps half, truncating toward zero
  rules.GetRaceDexThiefSkills(thief.sprite.GetAIType(), s, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  const int32_t half[7] = {22, -2, 5, 10, 12, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], half[i]) << i;

  int16_t bonus[7] = {1, 1, 1, 1, 1, 1, 1};
  rules.GetThiefSkillBonuses(thief.sprite.GetAIType(), s, bonus);
  EXPECT_EQ(bonus[0], 23);
  EXPECT_EQ(bonus[1], 0);  // 1 - 2 held at 0

  // A class without a column keeps no percentage, never a negative one.
  EXPECT_EQ(rules.GetThiefSkillClassModifier(thief.sprite, CString("OPEN_LOCKS"), 2), 0);

  // Not in the registry: the outputs stay as they were.
  CScriptObjectSpec loose(2, 1, 5, 4, 0, 1, 0x22, 999);
  int32_t keep[7] = {777, 777, 777, 777, 777, 777, 777};
  rules.GetRaceDexThiefSkills(loose, s, keep[0], keep[1], keep[2], keep[3], keep[4], keep[5], keep[6]);
  for (int32_t k : keep) EXPECT_EQ(k, 777);
}

// A dual-classed creature keeps the larger percentage of its former and its
// present class, whichever of the two it is; a multi-class reads its own
// column, and a negative cell keeps nothing.
TEST_F(Rules2Proficiency, ADualClassKeepsTheLargerSkillPercentageOfItsTwoClasses) {
  Attach2DA("SKillRac", "0", "PICK_POCKETS", "HUMAN 0\n");
  Attach2DA("SkillDex", "0", "PICK_POCKETS", "18 0\n");
  Attach2DA("thiefscl", "0", "THIEF FIGHTER MAGE FIGHTER_THIEF", "PICK_POCKETS 80 -20 25 60\n");
  CGameRules rules;
  struct Case {
    const char* what;
    uint8_t cls;
    uint32_t former;
    int32_t modifier;
  } cases[] = {
      {"fighter turned thief", 9, CGameSprite::kFormerFighter, 80},
      {"thief turned fighter", 9, CGameSprite::kFormerThief, 80},
      {"mage turned thief", 13, CGameSprite::kFormerMage, 80},
      {"thief turned mage", 13, CGameSprite::kFormerThief, 80},
      {"fighter turned mage", 7, CGameSprite::kFormerFighter, 25},
      {"mage turned fighter", 7, CGameSprite::kFormerMage, 25},
      {"fighter/thief", 9, 0, 60},
      {"fighter", 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestCreature creature(44, 1, c.cls);
    creature.sprite.m_dwFlags = c.former;
    EXPECT_EQ(rules.GetThiefSkillClassModifier(creature.sprite, CString("PICK_POCKETS"), 0), c.modifier);
    CCreatureStats& s = creature.sprite.m_derivedStats;
    s.SetStat(29, 50);
    int32_t v[7] = {};
    rules.GetRaceDexThiefSkills(creature.sprite.GetAIType(), s, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    EXPECT_EQ(v[0], 50 * c.modifier / 100);
  }
}

// Thief points read the first class of the pair with the kit; the trap
// limit takes the better of both classes; skill rows by level are kept as
// one byte.
TEST_F(Rules2Proficiency, ThiefPointsTrapLimitsAndLevelSkillRows) {
  Attach2DA("thiefskl", "0", "START_POINTS LEVEL_POINTS", "THIEF 40 20\nASSASIN 35 25\nFIGHTER 5 1\nFIGHTER_THIEF 12 6\n");
  Attach2DA("TRAPLIMT", "0", "LIMIT", "THIEF 7\nASSASIN 9\nFIGHTER 2\n");
  Attach2DA("SkillRng", "0", "MOVE_SILENTLY", "1 15\n2 300\n");
  Attach2DA("SkillShm", "0", "DETECT_ILLUSION", "1 20\n");
  Attach2DA("SLTSTEAL", "0", "A", "R0 10\nR1 30\n");
  CGameRules rules;

  TestCreature thief(42, 1, 4);
  EXPECT_EQ(rules.GetThiefStartPoints(thief.sprite), 40);
  EXPECT_EQ(rules.GetClassThiefStartPoints(thief.sprite), 40);
  EXPECT_EQ(rules.GetThiefLevelPoints(thief.sprite), 20);
  EXPECT_EQ(rules.GetTrapLimit(thief.sprite), 7);
  thief.sprite.m_kit = 0x40000;
  EXPECT_EQ(rules.GetThiefStartPoints(thief.sprite), 40);  // the THIEF row whatever the creature
  EXPECT_EQ(rules.GetClassThiefStartPoints(thief.sprite), 35);
  EXPECT_EQ(rules.GetThiefLevelPoints(thief.sprite), 25);
  EXPECT_EQ(rules.GetTrapLimit(thief.sprite), 9);

  // A multi-class reads its own row; a thief turned fighter reads the
  // fighter's points, and keeps the thief's trap limit.
  TestCreature fighterThief(43, 1, 9);
  EXPECT_EQ(rules.GetClassThiefStartPoints(fighterThief.sprite), 12);
  EXPECT_EQ(rules.GetThiefLevelPoints(fighterThief.sprite), 6);
  fighterThief.sprite.m_dwFlags = CGameSprite::kFormerThief;
  EXPECT_EQ(rules.GetClassThiefStartPoints(fighterThief.sprite), 5);
  EXPECT_EQ(rules.GetThiefLevelPoints(fighterThief.sprite), 1);
  EXPECT_EQ(rules.GetTrapLimit(fighterThief.sprite), 7);

  uint8_t value = 99;
  rules.GetRangerMoveSilently(1, value);
  EXPECT_EQ(value, 15);
  rules.GetRangerMoveSilently(2, value);
  EXPECT_EQ(value, uint8_t(300));
  rules.GetShamanDetectIllusion(1, value);
  EXPECT_EQ(value, 20);
  rules.GetShamanDetectIllusion(7, value);  // a level the table lacks: the default
  EXPECT_EQ(value, 0);
  EXPECT_EQ(rules.GetSltStealValue(1), 30);
  EXPECT_EQ(rules.GetSltStealValue(5), 0);
}

}  // namespace
