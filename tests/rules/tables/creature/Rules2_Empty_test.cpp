// The character rules over a rule set with no tables at all: every answer is a default, nothing hangs.
#include <gtest/gtest.h>

#include "rules/tables/RulesCreatureSeam.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace {

using namespace vortan::testing;

// Runs one fresh creature per class through the level, skill, combat, hit point, spell and
// equipment rules while no table is attached. The calls share the stats pair before/after, so the
// extreme values go into after first; the hit point write near the end must follow the checks that
// need it at 0.
TEST(Rules2Empty, EveryCharacterRuleAnswersADefault) {
  RulesResources res;
  CGameRules rules;
  for (uint8_t cls : {uint8_t(0), uint8_t(1), uint8_t(7), uint8_t(10), uint8_t(18), uint8_t(21), uint8_t(255)}) {
    TestCreature t(90, 1, cls);
    // Class 7 takes the former-fighter path here, where the old class counts only once the new one
    // has passed it.
    t.sprite.m_dwFlags = cls == 7 ? CGameSprite::kFormerFighter : 0;
    CGameSprite& c = t.sprite;
    const CScriptObjectSpec& id = c.GetAIType();
    // after is a copy, so raising it leaves the creature's own derived stats as they were.
    CCreatureStats before, after = c.m_derivedStats;
    after.m_nXP = 0xFFFFFFFF;
    after.m_nLevel1 = after.m_nLevel2 = after.m_nLevel3 = 255;
    CString save("DEATH");

    rules.GetLevelsForXP(id, after);  // no thresholds: the levels stay
    EXPECT_EQ(after.m_nLevel1, 255);
    uint8_t flags = 0;
    EXPECT_EQ(rules.ComputeLevelUpGains(id, before, after, flags), 0);
    EXPECT_FALSE(rules.GetLevelUpAbilities(c, flags));
    EXPECT_EQ(rules.GetXPForLevel(cls, 2), 0u);
    EXPECT_EQ(rules.GetProficiencySlots(id, before, after, true), 0u);
    EXPECT_EQ(rules.GetMaxProficiencyPoints(20, cls), 0);
    int32_t skills[7] = {};
    // No result is checked here or for the bonuses below; the calls only have to return.
    rules.GetRaceDexThiefSkills(id, after, skills[0], skills[1], skills[2], skills[3], skills[4], skills[5],
                                skills[6]);
    int16_t bonuses[7] = {};
    rules.GetThiefSkillBonuses(id, after, bonuses);
    EXPECT_EQ(rules.GetTrapLimit(c), 0);
    EXPECT_EQ(rules.GetSavingThrows(id, after, 18, save), 0);
    EXPECT_EQ(rules.GetTHAC0(id, after), 0);
    EXPECT_EQ(rules.GetBackstabMultiplier(id, after, 0), 0);
    EXPECT_EQ(rules.GetLore(id, after), 0);
    EXPECT_EQ(rules.GetProficiencyAttacks(id, after, 3), 0);
    EXPECT_EQ(rules.FindWeapProfRow(cls, cls, 2, 1, 89, 0), 0);
    EXPECT_EQ(rules.GetConHitPointBonus(id, after, 18), 0);
    // Every level of dice the tables lack gives 1, up to level 255.
    int32_t hp = rules.RollLevelHitPoints(id, before, after, 18);
    EXPECT_GE(hp, 0);
    // At most one point for each of 255 levels in three classes, 765 in all.
    EXPECT_LE(hp, 255 * 3);
    EXPECT_EQ(rules.GetRaiseDeadCost(id, after), 0);
    // Starts non-zero so that the 0 expected below proves the call wrote it.
    int32_t wisdom = 5;
    EXPECT_EQ(rules.GetMaxArcaneSpells(id, after, 0x4000, 1), 0u);
    EXPECT_EQ(rules.GetMaxDivineSpells(id, after, 1, wisdom), 0u);
    EXPECT_EQ(wisdom, 0);
    EXPECT_EQ(rules.GetMaxSpellLevelByInt(after), 0);
    CString text("kept");
    rules.GetSpellDescription(CString("SPWI101"), text);
    EXPECT_TRUE(text.IsEmpty());
    // An empty cell reads 0: statistic 0 (hit points), value 0, relation <=.
    for (uint32_t row : {0u, 5u, 0xFFFFFFFFu}) EXPECT_TRUE(rules.EvaluateSplProt(row, &c, &c, 7));
    // With 1 hit point the empty row's test becomes 1 <= 0 and fails, where 0 <= 0 held above.
    c.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(1));
    EXPECT_FALSE(rules.EvaluateSplProt(0, &c, &c, 7));
    rules.GiveStartingEquipment(c, false);
    EXPECT_FALSE(vortan::GetItemCreatureServices().Fields(c).slots[vortan::kFirstBackpackSlot]);
    // Must run while c still exists: t ends with this pass, and the next creature reuses id 90.
    vortan::GetCharacterRuleServices().Forget(c);
  }
}

}  // namespace
