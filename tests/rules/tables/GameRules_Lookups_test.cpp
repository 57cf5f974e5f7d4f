// Single-table, race, class, text, item, environment, fog and summoning look-ups.
#include <gtest/gtest.h>

#include <string>

#include "ai/ScriptObjectSpec.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/GameRulesLookupsFixture.h"

namespace {

using namespace vortan::testing;

// Checks the smaller look-ups of the rule object, each against a few rows attached just before.
// The order within a test is fixed: tables first, then the rule object, then the calls. Much of it
// concerns values that count as missing, such as a zero, a "*" or an absent row, and whether the
// caller then gets a fallback, an error or an untouched output. The banter values and text tokens
// live outside the rule object and so outlast it.
TEST_F(GameRulesLookups, AnimationIdsAndSpeeds) {
  // The expected ids can be read digit by digit. 0x6111 is 0x6000 + 0x100 + 0x10 + 1, and gender 2
  // accounts for the 0x10. Races 2 and 153 both end in 1, and race 8, which has no digit of its
  // own, ends in 0.
  struct Case {
    uint8_t race, cls, gender;
    int32_t want;
  } cases[] = {{2, 2, 2, 0x6111}, {1, 20, 1, 0x6500}, {153, 19, 1, 0x6201}, {7, 13, 2, 0x6315},
               {8, 3, 1, 0x6000}, {4, 6, 1, 0x6102}};
  for (const Case& c : cases)
    EXPECT_EQ(CGameRules::GetCharacterAnimationId(CScriptObjectSpec(0, 0, c.race, c.cls, 0, c.gender, 0, 1)), c.want)
        << int(c.race) << " " << int(c.cls);
  Attach2DA("EXTSPEED", "*", "SPEED", "100 9\n101 *\n");
  CGameRules rules;
  // The second argument is the speed to use when the table has none, so 5 comes back in the next
  // two checks.
  EXPECT_EQ(rules.GetAnimationSpeed(100, 5), 9);
  EXPECT_EQ(rules.GetAnimationSpeed(101, 5), 5);  // the cell equals the default value
  EXPECT_EQ(rules.GetAnimationSpeed(102, 5), 5);
}

TEST_F(GameRulesLookups, BanterAreaNodesAndSmallValues) {
  Attach2DA("BANTTIMG", "0", "VALUE", "FREQUENCY 0\nPROBABILITY 1\nREPLAYDELAY -4\n");
  Attach2DA("AREANODE", "0", "VALUE", "AR0100 5000\nAR0200 0\n");
  Attach2DA("ContCond", "0", "A B", "0 3 -1\n1 4 7\n2 0 2\n");
  Attach2DA("SkillBrd", "0", "PICK_POCKETS", "5 25\n6 x\n");
  Attach2DA("HPCONBon", "0", "A B C D E", "1 0 0 0 0 -9\n10 0 0 0 0 4\n");
  Attach2DA("SplAutoP", "DFLT", "L1 L2 L3 L4 L5 L6 L7 L8 L9", "0 A1 A2 A3 A4 A5 A6 A7 A8 A9\n");
  Attach2DA("CSOUND", "*", "V", "0 !GREETING\n1 PLAIN\n");
  Attach2DA("FALLEN", "0", "FALLEN", "PALADIN 1\nCAVALIER 2\n");
  CGameRules rules;
  // The row holds 0, so the current value decides. It is kept outside the rule object, which is
  // why it can be changed after the build.
  vortan::GetRulesCurrentValues().banterFrequency = 700;  // as stored back by the world screen
  EXPECT_EQ(rules.GetBanterFrequency(), 700);
  // Puts 600 back, since the value would otherwise carry over into later tests.
  vortan::GetRulesCurrentValues().banterFrequency = 600;
  EXPECT_EQ(rules.GetBanterProbability(), 1);  // 1 itself is a value
  // A negative cell is not used: -4 gives way to the built-in 150.
  EXPECT_EQ(rules.GetBanterReplayDelay(), 150);
  EXPECT_EQ(rules.GetBanterSpecialProbability(), 25);  // missing row
  EXPECT_EQ(rules.GetAreaNodeValue(CString("AR0100")), 5000);
  // A stored 0 is treated like a missing row and both give 32000.
  EXPECT_EQ(rules.GetAreaNodeValue(CString("AR0200")), 32000);
  EXPECT_EQ(rules.GetAreaNodeValue(CString("AR0300")), 32000);

  int32_t a = 0, b = 0;
  // True needs both numbers above 0: row 0 fails with 3 and -1, row 2 with 0 and 2, and row 1
  // passes with 4 and 7.
  EXPECT_FALSE(rules.GetContingencyConditionRow(a, b, 0));
  EXPECT_EQ(a, 3);  // both numbers still handed out
  EXPECT_EQ(b, -1);
  EXPECT_TRUE(rules.GetContingencyConditionRow(a, b, 1));
  EXPECT_FALSE(rules.GetContingencyConditionRow(a, b, 2));

  uint8_t pp = 99;
  rules.GetBardPickPockets(5, pp);
  EXPECT_EQ(pp, 25);
  // The output still holds 25 from the call before, so 0 proves that it was overwritten.
  rules.GetBardPickPockets(6, pp);
  EXPECT_EQ(pp, 0);  // no number in the cell
  // The score minus 1 is used as a row position, not as a label. Score 2 reads the second row,
  // labelled 10, and gets 4.
  EXPECT_EQ(rules.GetConstitutionColumn4(1), -9);
  EXPECT_EQ(rules.GetConstitutionColumn4(0), 0);  // row -1: the default value
  EXPECT_EQ(rules.GetConstitutionColumn4(2), 4);

  CResRef r;
  // The level is clamped to the nine columns: 0 reads the first and 30 the ninth. Row 1 does not
  // exist and gives the table's default value.
  const struct {
    uint8_t level, row;
    const char* want;
  } spl[] = {{0, 0, "A1"}, {1, 0, "A1"}, {5, 0, "A5"}, {30, 0, "A9"}, {1, 1, "DFLT"}};
  for (const auto& c : spl) EXPECT_TRUE(rules.GetSplAutoPEntry(r, c.level, c.row) == c.want) << int(c.level);

  CString entry;
  // A leading "!" is removed from the text and reported through the return value 1.
  EXPECT_EQ(rules.GetCSoundEntry(entry, 0), 1);
  EXPECT_EQ(std::string(entry), "GREETING");
  EXPECT_EQ(rules.GetCSoundEntry(entry, 1), 0);
  EXPECT_EQ(std::string(entry), "PLAIN");

  EXPECT_TRUE(rules.GetFallenFlag(6, 0));
  // The kit selects the CAVALIER row, whose cell is 2; only a cell of 1 counts as fallen.
  EXPECT_FALSE(rules.GetFallenFlag(6, 0x8));
  uint8_t s[7] = {1, 2, 3, 4, 5, 6, 7};
  // The seven values are passed by reference and set to 0 in the caller's array.
  CGameRules::ClearSevenSkillValues(1, 2, s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
  for (uint8_t v : s) EXPECT_EQ(v, 0);
}

TEST_F(GameRulesLookups, CharacterSounds) {
  Attach2DA("CHARSND", "*", "MALE FEMALE HERO", "0 10 20 30\n1 11 21 31\n");
  Attach2DA("CSOUND", "*", "V", "0 A\n1 B\n2  TAIL* \n");
  // Resource type 4 is a WAV. The content hardly matters, as the look-up asks only whether the
  // name exists.
  AttachText("ROUGHB", 4, "RIFF");
  AttachText("ROUGHTAIL*", 4, "RIFF");
  CGameRules rules;
  // "default" picks the column by gender, so index 1 gives 11 or 21. Another set name is tried as
  // a column without regard to case, and "hero" ignores the gender. With no such column the set
  // and the CSOUND entry are joined, "ROUGH" + "B", and the answer is 0 if that sound exists, else
  // -1. Index 2 fails although its WAV is attached.
  struct Case {
    const char* set;
    int32_t index;
    uint8_t gender;
    int32_t want;
  } cases[] = {{"default", 1, 1, 11}, {"DeFault", 1, 2, 21}, {"hero", 0, 1, 30},
               {"ROUGH", 1, 1, 0},    // no column: the WAV "ROUGHB" exists
               {"ROUGH", 0, 1, -1},   // "ROUGHA" does not
               {"ROUGH", 2, 1, -1}};  // a name ending in "*"
  for (const Case& c : cases) EXPECT_EQ(rules.GetCharSoundEntry(CString(c.set), c.index, c.gender), c.want) << c.set;
}

// Also covers the class rules that depend on race or kit: multi-class ids, dual-classing and
// ability minimums.
TEST_F(GameRulesLookups, RacesAndClasses) {
  const struct {
    uint8_t race;
    const char* key;
  } races[] = {{1, "HUMAN"}, {2, "ELF"}, {153, "ELF"}, {3, "HALF_ELF"}, {7, "HALFORC"}, {8, ""}, {0, ""}};
  for (const auto& r : races) EXPECT_EQ(std::string(CGameRules::GetRaceString(r.race)), r.key) << int(r.race);

  uint8_t combo = 0;
  EXPECT_TRUE(CGameRules::GetMultiClassId(12, 3, combo));
  EXPECT_EQ(combo, 18);
  // The order of the two classes does not matter; 3 and 12 give 18 like 12 and 3.
  EXPECT_TRUE(CGameRules::GetMultiClassId(3, 12, combo));
  EXPECT_EQ(combo, 18);
  EXPECT_TRUE(CGameRules::GetMultiClassId(1, 3, combo));
  EXPECT_EQ(combo, 14);
  combo = 0;
  EXPECT_FALSE(CGameRules::GetMultiClassId(1, 11, combo));
  // On failure the output keeps what the caller put in it.
  EXPECT_EQ(combo, 0);

  Attach2DA("RACETEXT", "-1", "ID A B C D", "HUMAN 1 10 11 12 13\nELF 2 20\n");
  Attach2DA("DualClas", "0", "FIGHTER CLERIC MAGE THIEF DRUID RANGER SORCERER MONK SHAMAN",
            "FIGHTER 0 0 256 0 0 0 0 0 1\nMAGE 0 0 0 0 0 0 0 0 0\nKENSAI 257 0 0 0 0 0 0 0 0\n");
  Attach2DA("HateRace", "0", "A B C", "0 7 111 3\n1 8 112 4\n");
  Attach2DA("CLSRCREQ", "0", "HUMAN DWARF", "FIGHTER 1 1\nMAGE 1 0\n");
  Attach2DA("AbDCDsRq", "0", "MIN_STR MIN_DEX MIN_CON MIN_INT MIN_WIS MIN_CHR", "KENSAI 15 16 17 18 19 300\n");
  Attach2DA("LoreBon", "0", "VALUE", "10 1\n18 4\n");
  CGameRules rules;
  EXPECT_EQ(rules.GetRaceTextColumn1(1), 10);
  EXPECT_EQ(rules.GetRaceTextColumn4(1), 13);
  // ELF has only two cells. The default -1 is for a missing row or column, whereas a cell missing
  // from a short row reads as 0.
  EXPECT_EQ(rules.GetRaceTextColumn3(2), 0);  // short row: an empty cell, not the default value
  EXPECT_EQ(rules.GetRaceTextColumn1(9), -1);
  EXPECT_TRUE(rules.CanDualClass(2, 0, 0));    // SHAMAN's column is the last one tried
  EXPECT_FALSE(rules.CanDualClass(2, 1, 0));   // 256 keeps only its low byte
  EXPECT_TRUE(rules.CanDualClass(2, 2, 0x4));  // the kit's own row: 257 & 0xFF
  EXPECT_FALSE(rules.CanDualClass(1, 0, 0));
  // The number is searched in the second column and the answer is the first column's cell, not the
  // row's position: 112 stands in row 1 and gives 8.
  EXPECT_EQ(rules.FindHateRaceRow(112), 8);
  EXPECT_EQ(rules.FindHateRaceRow(113), -1);
  EXPECT_EQ(rules.FindHateRaceRow(0), 0);
  // The accessors, by contrast, take the row's position, so 1 means the row that starts with 8.
  EXPECT_EQ(rules.GetHateRaceColumn1(1), 112);
  EXPECT_EQ(rules.GetHateRaceColumn2(0), 3);
  EXPECT_TRUE(rules.IsClassAllowedForRace(1, 1));
  EXPECT_FALSE(rules.IsClassAllowedForRace(1, 4));
  // Race 3 has no column in this table, and the default 0 refuses the class.
  EXPECT_FALSE(rules.IsClassAllowedForRace(3, 1));
  uint8_t mins[6] = {};
  // Writes six bytes, so the array must have at least that many. They follow the column order, and
  // the last cell, 300, keeps its low byte 44.
  rules.GetDualClassTargetRequirements(2, 0x4, mins);
  const uint8_t want[6] = {15, 16, 17, 18, 19, 44};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mins[i], want[i]) << i;
  // One bonus for each score is added up: 10 gives 1 and 18 gives 4, together 5.
  EXPECT_EQ(rules.GetLoreBonus(10, 18), 5u);
}

TEST_F(GameRulesLookups, TextsThroughTheTalkTable) {
  // The first 1300 texts read "Entry n"; the two extra ones follow as 1300 and 1301, which the
  // CUSTOM row refers to.
  TestTalkTable talk(1300, {"About <script>", "Custom text"});
  ASSERT_TRUE(talk.ok());
  Attach2DA("ScrpDesc", "-1", "TITLE DESCRIPTION", "FIGHTS 1200 1201\nHALF 1202 -1\nCUSTOM 1300 1301\n");
  Attach2DA("DONARUMR", "0", "V", "F 1\n");
  Attach2DA("ITEM_USE", "0", "FLAG STRREF USERNAME USER", "R1 1 2 0 Someone\nR2 1 2 1204 Ignored\nR3 1 2 -3 Other\nR4 1 2 1 Ignored\n");
  Attach2DA("MoviDesc", "-1", "DESCRIPTION", "INTRO 1206\n");
  CGameRules rules;
  CString title, description;
  rules.GetScriptDescription(CString("FIGHTS"), title, description);
  EXPECT_EQ(std::string(title), "Entry 1200");
  EXPECT_EQ(std::string(description), "Entry 1201");
  // One missing text is enough to drop the whole row: title 1202 exists, but the description is
  // -1, so both texts come from CUSTOM.
  rules.GetScriptDescription(CString("HALF"), title, description);
  EXPECT_EQ(std::string(title), "About HALF");  // the "CUSTOM" row, the token still the script's own name
  EXPECT_EQ(std::string(description), "Custom text");
  // The token stays in the talk table after the call, where later texts can pick it up.
  CString token;
  ASSERT_TRUE(talk.table().m_tokens.Lookup("script", token));
  EXPECT_EQ(std::string(token), "HALF");

  // The chance is capped at 100, while 40 passes unchanged.
  EXPECT_EQ(rules.GetDonationRumourChance(1000), 100);
  EXPECT_EQ(rules.GetDonationRumourChance(40), 40);
  // The USERNAME cell decides: a positive number is a text reference, and 0 or a negative number
  // means the USER cell is the text itself.
  EXPECT_EQ(std::string(rules.GetItemUseText(CString("R1"))), "Someone");
  EXPECT_EQ(std::string(rules.GetItemUseText(CString("R2"))), "Entry 1204");
  EXPECT_EQ(std::string(rules.GetItemUseText(CString("R3"))), "Other");
  EXPECT_EQ(std::string(rules.GetItemUseText(CString("R4"))), "Entry 1");  // strref 1 is a text
  CString text;
  // The movie is found although the case differs from the row's name.
  rules.GetMovieDescription(CString("intro"), text);
  EXPECT_EQ(std::string(text), "Entry 1206");
  CGameRules::GetGenderName(1, text);
  // Only the low part selects the entry: 0x455 is 1109.
  EXPECT_EQ(std::string(text), "Entry 1109");  // 0xF00455
  CGameRules::GetGenderName(3, text);
  // An unknown gender clears the text instead of leaving the previous name in it.
  EXPECT_EQ(std::string(text), "");
  CGameRules::GetAlignmentName(0x11, text);
  EXPECT_EQ(std::string(text), "Entry 1082");  // 0xF0043A
}

TEST_F(GameRulesLookups, ItemTables) {
  Attach2DA("ITEMTYPE", "NODROP", "DROPSOUND TAKESOUND SLOT", "1 DROP1 TAKE1 3\n");
  Attach2DA("MONKFIST", "NOFIST", "ITEM", "1 FIST1\n2 FIST2\n");
  Attach2DA("ITEMSPEC", "0", "FLAGS", "SW1H01 1\nsw1h02 3\nAX1H01 0\n");
  Attach2DA("itemexcl", "0", "VALUE", "SW1H02 7\n");
  CGameRules rules;
  EXPECT_TRUE(rules.GetItemTypeDropSound(1) == "DROP1");
  EXPECT_TRUE(rules.GetItemTypeDropSound(2) == "NODROP");
  EXPECT_EQ(rules.GetItemTypeSlot(1), 3);
  // Type 2 has no row, and the default "NODROP" is not a number, so the slot is 0.
  EXPECT_EQ(rules.GetItemTypeSlot(2), 0);
  EXPECT_EQ(std::string(rules.GetMonkFistItem(2)), "FIST2");
  // Levels below and above the rows both give the default value, with no clamping to the nearest
  // fist.
  EXPECT_EQ(std::string(rules.GetMonkFistItem(0)), "NOFIST");
  EXPECT_EQ(std::string(rules.GetMonkFistItem(3)), "NOFIST");
  EXPECT_EQ(rules.GetItemSpecValue(CResRef("SW1H01"), 1), 0);  // row 0 answers 0 either way
  // The answer is the row's position when the asked flag is set: SW1H02 stands in row 1 and its 3
  // contains 2. Without the flag it is 0, and without a row -1.
  EXPECT_EQ(rules.GetItemSpecValue(CResRef("SW1H02"), 2), 1);
  EXPECT_EQ(rules.GetItemSpecValue(CResRef("AX1H01"), 1), 0);
  EXPECT_EQ(rules.GetItemSpecValue(CResRef("NOPE"), 1), -1);
  CResRef item("sw1h02");
  EXPECT_EQ(rules.GetItemExclusionValue(&item), 7);
  EXPECT_EQ(rules.GetItemExclusionValue(nullptr), 0);
}

// The look-up takes two steps: SndResRf turns the area into an environment name, and SndEnvrn
// holds that name's numbers. ODD passes the first step but LOST has no row in the second, so it
// fails like a missing area.
TEST_F(GameRulesLookups, SoundEnvironmentClamps) {
  Attach2DA("SndResRf", "*", "ENVIRONMENT", "CAVE CAVERN\nHALL HALL\nODD LOST\n");
  Attach2DA("SndEnvrn", "*", "ENVIRONMENT VOLUME DECAY DAMPING REVERB_LEVEL",
            "CAVERN 30 1.5 0 -2 0.5\nHALL -3 0.25 250 1 1.0\n");
  CGameRules rules;
  int32_t env = -9;
  // -9 lies outside each accepted range, so an output that was not written is easy to see.
  float damping = -9, decay = -9, volume = -9, reverb = -9;
  EXPECT_FALSE(rules.GetSoundEnvironment(CString("MISSING"), env, damping, decay, volume, reverb));
  EXPECT_EQ(env, -9);  // outputs untouched
  EXPECT_FALSE(rules.GetSoundEnvironment(CString("ODD"), env, damping, decay, volume, reverb));
  // The outputs are damping, decay, volume, while the table's columns run volume, decay, damping.
  // As all are floats, a swapped pair would compile.
  ASSERT_TRUE(rules.GetSoundEnvironment(CString("CAVE"), env, damping, decay, volume, reverb));
  // CAVE runs into limits on most values: 30 becomes 25, volume 1.5 becomes 1, decay 0 becomes 0.1
  // and damping -2 becomes 0. HALL shows the opposite ends, with -3 raised to 0 and decay 250 cut
  // to 100.
  EXPECT_EQ(env, 25);
  EXPECT_FLOAT_EQ(volume, 1.0f);
  EXPECT_FLOAT_EQ(decay, 0.1f);
  EXPECT_FLOAT_EQ(damping, 0.0f);
  EXPECT_FLOAT_EQ(reverb, 0.5f);
  ASSERT_TRUE(rules.GetSoundEnvironment(CString("HALL"), env, damping, decay, volume, reverb));
  EXPECT_EQ(env, 0);
  EXPECT_FLOAT_EQ(volume, 0.25f);
  EXPECT_FLOAT_EQ(decay, 100.0f);
  EXPECT_FLOAT_EQ(damping, 1.0f);
  EXPECT_FLOAT_EQ(reverb, 1.0f);
}

TEST_F(GameRulesLookups, FogSummonsAndStatistics) {
  Attach2DA("FOGAREA", "0",
            "CONTRAST INNER_RED INNER_GREEN INNER_BLUE OUTER_RED OUTER_GREEN OUTER_BLUE PRE_DISPERSE_SECONDS ALPHA",
            "MIST -1 10 -1 30 0x 258 3 12 -0.5\nCLEAR 40 1 2 3 4 5 6 7 0.25\n");
  Attach2DA("FOGPT", "0", "AMOUNT DURATION X Y U_VEC V_VEC", "P1 5 -1 7 8 0.5 0.5\nP2 5 6 7 8 0.5 -0.25\n");
  Attach2DA("SUMMLIMT", "0", "LIMIT", "CELESTIAL 2\n");
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"rules-2da", dir / "STATVAL.2da", "--default", "0", "--columns", "VALUE", "--row",
                           "SPEED 1.75"}),
            0);
  ASSERT_EQ(RunFixtureGen({"rules-ids", dir / "STATS.ids", "--entry", "1 MAXHITPOINTS", "--entry", "0x2 AC"}), 0);
  AttachFolder(dir.path());
  CGameRules rules;
  int32_t contrast = 0, pre = 0;
  uint32_t inner = 0, outer = 0;
  float alpha = 0;
  EXPECT_TRUE(rules.GetFogAreaSettings(CString("MIST"), contrast, inner, outer, alpha, pre));
  // A contrast of -1 is replaced by 85, as the negative alpha below is by 0.85.
  EXPECT_EQ(contrast, 85);
  // One component of -1 turns the whole colour white, even though red and blue have values.
  EXPECT_EQ(inner, 0xFFFFFFu);
  EXPECT_EQ(outer, 0x030200u);  // "0x" reads 0, 258 keeps its low byte
  EXPECT_FLOAT_EQ(alpha, 0.85f);
  EXPECT_EQ(pre, 12);
  rules.GetFogAreaSettings(CString("CLEAR"), contrast, inner, outer, alpha, pre);
  // Red is the lowest byte and blue the highest, so 1, 2, 3 give 0x030201.
  EXPECT_EQ(inner, 0x030201u);
  EXPECT_FLOAT_EQ(alpha, 0.25f);

  int32_t amount = 0, duration = 0;
  CPoint p(-5, -5);
  float u = 9, v = 9;
  // The fields are read in order and the call stops at the first refused one, so a false result
  // can leave some outputs changed and others not.
  EXPECT_FALSE(rules.GetFogPointSettings(CString("P1"), amount, duration, p, u, v));
  EXPECT_EQ(amount, 5);  // stored before DURATION answered -1
  EXPECT_EQ(p, CPoint(-5, -5));
  EXPECT_TRUE(rules.GetFogPointSettings(CString("P2"), amount, duration, p, u, v));
  EXPECT_EQ(p, CPoint(7, 8));
  EXPECT_FLOAT_EQ(v, -0.25f);

  EXPECT_EQ(rules.GetSummonLimit(CString("CELESTIAL")), 2);
  EXPECT_FLOAT_EQ(rules.GetStatValue(CString("SPEED")), 1.75f);
  // The entry was written as "0x2", so the ids list is searched by number and not by its text.
  EXPECT_EQ(std::string(rules.GetStatName(2)), "AC");
  EXPECT_EQ(std::string(rules.GetStatName(3)), "");
}

}  // namespace
