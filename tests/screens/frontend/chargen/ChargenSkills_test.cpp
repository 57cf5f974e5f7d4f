// Character generation's skills: proficiency slots and lists, thief-skill points and their floors, the start experience.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChargenTestSupport.h"

namespace vortan::testing {
namespace {

// Rows 0..7 are the legacy proficiencies (never listed); 114 is the
// rangers' free one; 92 is a fighter/cleric's but not a pure cleric's.
void LoadSkillTables(CGameRules& rules) {
  auto load = [&](RuleTable t, const char* text) { rules.Table(t).LoadText(text); };
  // Columns after DESC hold the most stars each class may place, and 0 keeps the row off its list.
  // MACE reads 1 for MAGE, 2 for CLERIC and 2 for FC, so all three are offered it. The eight L
  // rows give fighters 5, so their absence from a list must come from their position, not from a
  // zero.
  load(RuleTable::WeapProf,
       "2DA V1.0\n0\n ID NAME DESC MAGE FIGHTER CLERIC THIEF BARD PALADIN DRUID RANGER FM FC\n"
       "L0 0 10 20 0 5 0 0 0 0 0 0 0 5\nL1 1 11 21 0 5 0 0 0 0 0 0 0 5\nL2 2 12 22 0 5 0 0 0 0 0 0 0 5\n"
       "L3 3 13 23 0 5 0 0 0 0 0 0 0 5\nL4 4 14 24 0 5 0 0 0 0 0 0 0 5\nL5 5 15 25 0 5 0 0 0 0 0 0 0 5\n"
       "L6 6 16 26 0 5 0 0 0 0 0 0 0 5\nL7 7 17 27 0 5 0 0 0 0 0 0 0 5\n"
       "SWORD 89 1089 2089 0 5 0 1 1 5 0 5 5 0\nMACE 90 1090 2090 1 5 2 1 1 5 2 2 2 2\n"
       "TWOWEAPON 114 1114 2114 0 2 0 1 1 2 0 3 0 2\nAXE 92 1092 2092 0 5 0 0 0 5 0 5 5 3\n");
  // FIRST_LEVEL is the number of slots a new character starts with: 4 for a fighter or ranger, 1
  // for a mage. The tests below expect these numbers directly.
  load(RuleTable::Profs,
       "2DA V1.0\n0\n FIRST_LEVEL RATE\nFIGHTER 4 3\nRANGER 4 3\nPALADIN 4 3\nTHIEF 2 4\nBARD 2 4\nMAGE 1 6\n"
       "CLERIC 2 4\n");
  load(RuleTable::ProfsMax,
       "2DA V1.0\n0\n FIRST_LEVEL OTHER_LEVELS\nFIGHTER 2 5\nRANGER 2 5\nTHIEF 1 2\nBARD 1 2\nMAGE 1 1\nCLERIC 1 2\n");
  // The point totals expected below are built from these two columns. A thief at level 3 has 40 +
  // 2 * 25 = 90, a bard 20 + 2 * 15 = 50. The kit rows differ from THIEF in LEVEL_POINTS alone, so
  // a wrong row shows up in the total.
  load(RuleTable::thiefskl,
       "2DA V1.0\n0\n START_POINTS LEVEL_POINTS\nTHIEF 40 25\nBOUNTY_HUNTER 40 20\nASSASIN 40 15\nBARD 20 15\n"
       "RANGER 0 0\nFIGHTER 0 0\n");
  load(RuleTable::thiefscl,
       "2DA V1.0\n100\n THIEF BARD RANGER BOUNTY_HUNTER ASSASIN FIGHTER\n"
       "PICK_POCKETS 100 100 0 100 100 0\nOPEN_LOCKS 100 0 0 100 100 0\nFIND_TRAPS 100 0 0 100 100 0\n"
       "MOVE_SILENTLY 100 0 100 100 100 0\nHIDE_IN_SHADOWS 100 0 100 100 100 0\nDETECT_ILLUSION 100 0 0 100 100 0\n"
       "SET_TRAPS 100 0 0 100 100 0\nSTEALTH 100 0 100 100 100 0\n");
  // Base skills by class. The 10 for a thief's PICK_POCKETS is the floor that the plus/minus test
  // expects for skill 0.
  load(RuleTable::clasiskl,
       "2DA V1.0\n0\n THIEF BARD RANGER FIGHTER\nPICK_POCKETS 10 5 0 0\nOPEN_LOCKS 8 0 0 0\nFIND_TRAPS 6 0 0 0\n"
       "MOVE_SILENTLY 4 0 0 0\nHIDE_IN_SHADOWS 2 0 0 0\nDETECT_ILLUSION 0 0 0 0\nSET_TRAPS 1 0 0 0\n");
  load(RuleTable::SkillBrd, "2DA V1.0\n0\n PICK_POCKETS\n1 10\n2 15\n3 20\n");
  load(RuleTable::SkillRng, "2DA V1.0\n0\n MOVE_SILENTLY\n1 15\n2 20\n3 25\n");
  // With a start experience of 0 the skills entry stays at step 14. Tests that want a grant load
  // this table again with another value.
  load(RuleTable::STARTARE, "2DA V1.0\n0\n VALUE\nSTART_XP 0\n");
}

// Each test builds its own fixture, so the tables are loaded afresh and a test may replace a
// single one after construction without touching the others.
struct Skills : Chargen {
  Skills() { LoadSkillTables(game->m_rules); }
  void Make(uint8_t cls, uint8_t level, uint32_t kit = CScreenCreateChar::kNoKit) {
    Spec().m_Class = C().m_fileSpec.m_Class = C().m_liveSpec.m_Class = cls;
    // The kit is stored high half first: 0x80000 puts 8 at kKit and 0 at kKit + 2. One 32-bit
    // little-endian write would swap the halves.
    C().m_baseStats.SetU16(CCreatureFileHeader::kKit, uint16_t(kit >> 16));
    C().m_baseStats.SetU16(CCreatureFileHeader::kKit + 2, uint16_t(kit));
    C().m_baseStats.SetU8(CCreatureFileHeader::kLevels, level);
    // No state refresh runs here, so the live level is written by hand to agree with the base
    // statistics.
    C().GetLiveStats().m_nLevel1 = level;
  }
};

// For class 8 the list needs both the FC and the CLERIC column to be open. Rows 114 and 92 have 2
// and 3 under FC but 0 under CLERIC and drop out; row 89 has 0 under both. What remains is row 90,
// the same list as the cleric's.
TEST(ChargenSkills, TheListStartsAtTheNinthRowAndAFighterClericSeesOnlyWhatAClericMayTake) {
  struct Case {
    uint8_t cls;
    const char* ids;
  } cases[] = {{2, "1:89 2:90 3:114 4:92"}, {8, "1:90"}, {3, "1:90"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.cls));
    Skills f;
    f.Make(k.cls, 1);
    f.screen.UpdateSkillTables(f.C());
    EXPECT_EQ(f.Ids("proficiency"), k.ids);
  }
}

TEST(ChargenSkills, ANewCharacterGetsItsFirstLevelSlotsAndARangerItsTwoFreeStars) {
  struct Case {
    uint8_t cls;
    // min114 is the floor shown for row 114: 2 for the ranger's free stars, 0 for a fighter, and
    // -1 when the row is not listed, as for the mage, whose column holds 0.
    int32_t slots, maxStars, stars114, min114;
  } cases[] = {{2, 4, 2, 0, 0}, {12, 4, 2, 2, 2}, {1, 1, 1, 0, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.cls));
    Skills f;
    f.Make(k.cls, 1);
    f.C().SetProficiency(89, 3, true);  // left over from an earlier pass
    // The step has to be set before the recompute, which here clears old stars and hands out
    // first-level slots.
    f.screen.m_nCurrentStep = 14;
    f.screen.RecomputeSkillPoints(f.C());
    f.screen.UpdateSkillTables(f.C());
    EXPECT_EQ(f.screen.m_nProficiencySlots, k.slots);
    EXPECT_EQ(f.screen.m_nMaxProficiencyStars, k.maxStars);
    EXPECT_EQ(f.C().GetProficiency(89), 0);
    EXPECT_EQ(f.C().GetProficiency(114), k.stars114);
    // Looks the entry up by id because its position in the list depends on the class.
    const std::string min = f.Eval("(function() for _, e in ipairs(chargen.proficiency) do if e.id == 114 then "
                                   "return e.min end end return -1 end)()");
    EXPECT_EQ(min, std::to_string(k.min114));
    EXPECT_EQ(f.Eval("chargen.extraProficiencySlots"), std::to_string(k.slots));
  }
}

TEST(ChargenSkills, ProficiencyButtonsKeepTheRangerFloorTheClassMaximumAndTheSlots) {
  Skills f;
  f.Make(12, 1);
  f.screen.m_nCurrentStep = 14;
  f.screen.RecomputeSkillPoints(f.C());
  // The two free stars do not count against the star limit of 2.
  f.screen.OnProficiencyPlusMinusButtonClick(114, true);
  EXPECT_EQ(f.C().GetProficiency(114), 3);
  EXPECT_EQ(f.screen.m_nProficiencySlots, 3);
  // At the class maximum (3 for a ranger) nothing is spent and the help
  // text is named.
  f.screen.OnProficiencyPlusMinusButtonClick(114, true);
  EXPECT_EQ(f.C().GetProficiency(114), 3);
  EXPECT_EQ(f.screen.m_nProficiencySlots, 3);
  EXPECT_EQ(f.Eval("chargenProficiencyHelpText"), std::to_string(0xF00123));
  // The first click takes back the bought star and refunds its slot, 3 to 4. The second meets the
  // floor of 2 and must refund nothing, or the free stars could be turned into slots.
  f.screen.OnProficiencyPlusMinusButtonClick(114, false);
  f.screen.OnProficiencyPlusMinusButtonClick(114, false);
  EXPECT_EQ(f.C().GetProficiency(114), 2);
  EXPECT_EQ(f.screen.m_nProficiencySlots, 4);
  // Spend the rest: done follows when nothing more can be raised.
  f.screen.OnProficiencyPlusMinusButtonClick(89, true);
  f.screen.OnProficiencyPlusMinusButtonClick(89, true);
  EXPECT_EQ(f.C().GetProficiency(89), 2);
  // Two slots are left and rows 90 and 92 still have room, although 89 has reached the star limit
  // of 2.
  EXPECT_TRUE(f.screen.CanRaiseAnyProficiency());
  f.screen.OnProficiencyPlusMinusButtonClick(90, true);
  f.screen.OnProficiencyPlusMinusButtonClick(90, true);
  // The slots ran out with the second star in 90, so this click must change nothing and the count
  // must not drop below 0.
  f.screen.OnProficiencyPlusMinusButtonClick(92, true);
  EXPECT_EQ(f.screen.m_nProficiencySlots, 0);
  EXPECT_FALSE(f.screen.CanRaiseAnyProficiency());
  // The help text is a Lua global, not part of the fixture, so it is cleared by hand.
  f.Lua("chargenProficiencyHelpText = nil");
}

// An ordinary character gets the start points plus the level points for each level after the
// first. When m_nNewClass is set, each level counts: 3 * 20 + 40 = 100 for the bounty hunter,
// against 40 + 2 * 25 = 90 for a plain thief at level 3.
TEST(ChargenSkills, ThiefPointsFollowClassLevelAndKit) {
  struct Case {
    const char* what;
    uint8_t cls, level, newClass;
    uint32_t kit;
    int32_t points;
  } cases[] = {
      {"thief at 1", 4, 1, 0, CScreenCreateChar::kNoKit, 40},
      {"thief at 3", 4, 3, 0, CScreenCreateChar::kNoKit, 40 + 2 * 25},
      {"bard at 1", 5, 1, 0, CScreenCreateChar::kNoKit, 20},
      {"bard at 3", 5, 3, 0, CScreenCreateChar::kNoKit, 20 + 2 * 15},
      {"ranger at 3", 12, 3, 0, CScreenCreateChar::kNoKit, 0},
      {"bounty hunter added at 3", 4, 3, 4, 0x80000, 3 * 20 + 40},
      {"assassin added at 3", 4, 3, 4, 0x40000, 3 * 15 + 40},
      {"other thief added at 3", 4, 3, 4, CScreenCreateChar::kNoKit, 3 * 25 + 40},
      {"a thief capped at the headroom", 4, 3, 0, CScreenCreateChar::kNoKit, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Skills f;
    f.Make(k.cls, k.level, k.kit);
    // The expected 7 also selects this setup: seven skills at 249 leave one point each below the
    // ceiling of 250, so the 90 points are cut to 7. Another case expecting 7 would get the same
    // setup.
    if (k.points == 7)
      for (int s = 0; s < 7; ++s) f.C().SetThiefSkill(s, 249);
    f.screen.m_nNewClass = k.newClass;
    f.screen.m_nCurrentStep = 14;
    f.screen.RecomputeSkillPoints(f.C());
    EXPECT_EQ(f.screen.m_nThiefSkillPoints, k.points);
  }
}

TEST(ChargenSkills, TheBardsAndRangersSkillsComeFromTheirTables) {
  {
    Skills f;
    f.Make(5, 3);
    f.screen.RecomputeSkillPoints(f.C());
    EXPECT_EQ(f.C().GetThiefSkill(0, 0, true), 20);
    // Skill 6 is expected at 100 although the SkillBrd table loaded above has no column for it.
    EXPECT_EQ(f.C().GetThiefSkill(6, 0, true), 100);
  }
  Skills g;
  g.Make(12, 2);
  g.screen.RecomputeSkillPoints(g.C());
  // Skills 3 and 4 both take the level 2 value, 20, from the single MOVE_SILENTLY column.
  EXPECT_EQ(g.C().GetThiefSkill(3, 0, true), 20);
  EXPECT_EQ(g.C().GetThiefSkill(4, 0, true), 20);
}

TEST(ChargenSkills, AThiefSkillStaysBetweenItsEntryTotalAnd250) {
  Skills f;
  f.Make(4, 1);
  f.screen.m_nCurrentStep = 9;
  f.screen.OnMenuButtonClick();  // the skills entry: base skills, then the points
  EXPECT_EQ(f.screen.m_nCurrentStep, 14);
  EXPECT_EQ(f.C().GetThiefSkill(0, 0, true), 10);
  EXPECT_EQ(f.screen.m_nThiefSkillPoints, 40);
  // The skill stands at its entry total, so lowering it is refused and no point is refunded.
  f.screen.OnThiefSkillPlusMinusButtonClick(0, false);
  EXPECT_EQ(f.C().GetThiefSkill(0, 0, true), 10);
  EXPECT_EQ(f.screen.m_nThiefSkillPoints, 40);
  f.screen.OnThiefSkillPlusMinusButtonClick(0, true);
  EXPECT_EQ(f.C().GetThiefSkill(0, 0, true), 11);
  EXPECT_EQ(f.screen.m_nThiefSkillPoints, 39);
  f.screen.OnThiefSkillPlusMinusButtonClick(0, false);
  EXPECT_EQ(f.C().GetThiefSkill(0, 0, true), 10);
  // The ceiling applies to the total with bonuses, while the setter takes the value without them.
  // With a bonus of 5, storing 244 gives a total of 249, one click below 250. The second click
  // must then cost nothing.
  const int32_t bonus = f.C().GetThiefSkill(1, 0, false) - f.C().GetThiefSkill(1, 0, true);
  f.C().SetThiefSkill(1, uint8_t(249 - bonus));
  f.screen.OnThiefSkillPlusMinusButtonClick(1, true);
  f.screen.OnThiefSkillPlusMinusButtonClick(1, true);
  EXPECT_EQ(f.C().GetThiefSkill(1, 0, false), 250);
  EXPECT_EQ(f.screen.m_nThiefSkillPoints, 39);
  // Stealth is listed from the two skills it derives from.
  EXPECT_EQ(f.Eval("chargen.thief_skill[8].value"),
            std::to_string((f.C().GetThiefSkill(3, 0, false) + f.C().GetThiefSkill(4, 0, false)) / 2));
  EXPECT_EQ(f.Eval("#chargen.thief_skill"), "8");
  EXPECT_TRUE(f.screen.IsThiefSkillPlusMinusButtonClickable());
}

// A grant applies when the table's value exceeds what the character has: 3000 over 0 leads to step
// 28, while a character with 5000 keeps it and goes to step 14.
TEST(ChargenSkills, TheStartExperienceTurnsTheStepIntoALevelUpUnlessTheCharacterHasIt) {
  struct Case {
    const char* startXP;
    uint32_t xp;
    int32_t step;
    uint32_t xpAfter;
  } cases[] = {{"0", 0, 14, 0}, {"3000", 0, 28, 3000}, {"3000", 5000, 14, 5000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.startXP) + "/" + std::to_string(k.xp));
    Skills f;
    f.game->m_rules.Table(RuleTable::STARTARE)
        .LoadText(std::string("2DA V1.0\n0\n VALUE\nSTART_XP ") + k.startXP + "\n");
    f.Make(2, 1);
    f.C().m_baseStats.SetU32(CCreatureFileHeader::kXP, k.xp);
    f.screen.m_nCurrentStep = 9;
    f.screen.OnMenuButtonClick();
    EXPECT_EQ(f.screen.m_nCurrentStep, k.step);
    EXPECT_EQ(f.C().m_baseStats.U32(CCreatureFileHeader::kXP), k.xpAfter);
    if (k.step == 14) {
      EXPECT_EQ(f.screen.m_nProficiencySlots, 4);
    }
  }
}

TEST(ChargenSkills, UndoingTheStartExperienceRestoresTheFirstLevelCharacter) {
  Skills f;
  f.game->m_rules.Table(RuleTable::STARTARE).LoadText("2DA V1.0\n0\n VALUE\nSTART_XP 3000\n");
  f.Make(4, 1);
  f.C().m_baseStats.SetU32(CCreatureFileHeader::kXP, 0);  // below both grants
  f.screen.GrantStartExperience(f.C(), 3000);
  // Adding to the first grant would give 7000, and a backup taken at this point would later
  // restore 3000 instead of 0.
  f.screen.GrantStartExperience(f.C(), 4000);  // a second grant starts from the same character
  EXPECT_EQ(f.C().m_baseStats.U32(CCreatureFileHeader::kXP), 4000u);
  EXPECT_EQ(f.screen.m_nThiefSkillPoints, 40);
  f.screen.RestoreStartExperience(f.C());
  EXPECT_EQ(f.C().m_baseStats.U32(CCreatureFileHeader::kXP), 0u);
  EXPECT_EQ(f.screen.m_pStartBackup, nullptr);
}

// Slots, stars and points follow the target class, not the level 5 mage. Stars bought here go to
// the upper proficiency value, leaving the one read by GetProficiency at 0. For a thief target the
// points are the start points alone, 40.
TEST(ChargenSkills, TheDualClassStepOffersTheNewClassesSlotsAndStars) {
  Skills f;
  f.Make(1, 5);
  f.screen.m_nDualClassTarget = 12;
  f.screen.m_nCurrentStep = 25;
  f.screen.ResetProficiencies(f.C());
  EXPECT_EQ(f.screen.m_nProficiencySlots, 4);
  EXPECT_EQ(f.screen.m_nMaxProficiencyStars, 2);
  EXPECT_EQ(f.C().GetProficiencyUpper(114), 2);
  EXPECT_EQ(f.screen.m_nThiefSkillPoints, 0);
  f.screen.OnProficiencyPlusMinusButtonClick(89, true);
  EXPECT_EQ(f.C().GetProficiencyUpper(89), 1);
  EXPECT_EQ(f.C().GetProficiency(89), 0);
  f.screen.m_nDualClassTarget = 4;
  f.screen.ResetProficiencies(f.C());
  EXPECT_EQ(f.screen.m_nThiefSkillPoints, 40);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// The lines of chargen.information.
std::vector<std::string> InformationLines(Chargen& f) {
  // An empty text gives no lines, and a final newline adds no empty one, so the counts below are
  // of real lines.
  std::vector<std::string> lines;
  std::stringstream text(f.Eval("chargen.information"));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

TEST(ChargenInformation, EachLineWaitsForItsStep) {
  Skills f;
  f.Make(2, 1);
  f.C().m_sName = "Zed";
  // Three stars make the line " +++" that the test searches for.
  f.C().SetProficiency(89, 3, true);
  struct Case {
    int32_t step;
    bool name, abilities, proficiencies;
    size_t minLines;
  } cases[] = {{0, false, false, false, 0}, {5, false, false, false, 3}, {9, false, true, false, 11},
               {10, false, true, true, 13}, {17, false, true, true, 13}, {18, true, true, true, 14}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.step);
    f.screen.m_nCurrentStep = k.step;
    f.screen.UpdateInformationText(f.C());
    const std::vector<std::string> lines = InformationLines(f);
    EXPECT_GE(lines.size(), k.minLines);
    // Labels come out empty in this fixture, so a line is recognised by what follows its colon.
    EXPECT_EQ(!lines.empty() && lines[0] == ": Zed", k.name);
    const bool abilities = std::find(lines.begin(), lines.end(), ": " + std::to_string(
        f.C().m_baseStats.U8(CScreenCreateChar::kAbilityField[1]))) != lines.end();
    EXPECT_EQ(abilities, k.abilities);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), " +++") != lines.end(), k.proficiencies);
    EXPECT_EQ(f.Eval("chargen.portrait"), "");
  }
}

TEST(ChargenInformation, ADualClassShowsBothClassPartsOnOneLine) {
  Skills f;
  f.Make(7, 3);  // fighter/mage
  f.screen.m_nCurrentStep = 5;
  f.screen.UpdateInformationText(f.C());
  std::vector<std::string> lines = InformationLines(f);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], ": ");  // a multi-class: one part
  // The flag alone turns the same class from multi-class to dual-class. Class names are empty
  // here, so the second part shows as an extra " : " while the line count stays at 3.
  f.C().m_dwFlags |= CGameSprite::kFormerFighter;
  f.screen.UpdateInformationText(f.C());
  lines = InformationLines(f);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], ":  : ");
}

}  // namespace
}  // namespace vortan::testing
