// Character generation's ability rolls: limits, exceptional strength, re-entry, the bounded loops, the store, plus and minus, the help tokens and the table.
#include <gtest/gtest.h>

#include <cmath>

#include "ChargenTestSupport.h"
#include "framework/core/CTalkTable.h"
#include "support/LogCapture.h"

namespace vortan::testing {
namespace {

// Checks the ability scores a character gets in generation, by calling the screen's roll, store,
// recall and plus/minus handlers directly and then reading the creature's base stats or the values
// its menus show. The six scores travel with two companions: exceptional strength, and the unspent
// points in m_nExtraAbilityPoints, which count toward the same total of 75. Tests that must repeat
// a roll or compare it with odds seed the random sequence first. Tests that need other limits
// replace rule tables or set the screen's minimum and maximum beforehand.
constexpr uint16_t kExtra = CScreenCreateChar::kStrengthExtraField;

// A missing talk table and an unset token give the same marker text, so the comparison fails and
// no null table is read.
std::string Token(const char* name) {
  CTalkTable* talk = ApplicationTalkTable();
  CString value;
  if (talk == nullptr || !talk->m_tokens.Lookup(name, value)) return "<none>";
  return value.GetString();
}

// Exceptional strength comes last as a seventh value, so an expected list of six 12s and a 40
// means strength 12 with an extra of 40.
std::vector<uint8_t> Abilities(CGameSprite& c) {
  std::vector<uint8_t> v;
  for (uint16_t f : CScreenCreateChar::kAbilityField) v.push_back(c.m_baseStats.U8(f));
  v.push_back(c.m_baseStats.U8(kExtra));
  return v;
}

TEST(ChargenAbilities, RollsStayInsideTheLimitsAndOneSeedRepeatsThem) {
  Chargen f;
  f.Spec().m_Race = 5;  // halfling
  f.Spec().m_Class = 2;
  std::vector<uint8_t> first;
  for (int pass = 0; pass < 2; ++pass) {
    SeedRand15(99);
    // The true forces a roll. The first pass leaves a total of at least 75, which false would
    // simply keep, and the second pass would then say nothing about the seed.
    f.screen.RollAbilities(f.C(), true);
    if (pass == 0) first = Abilities(f.C());
  }
  EXPECT_EQ(Abilities(f.C()), first);
  int sum = 0;
  for (int i = 0; i < 6; ++i) {
    const uint8_t v = f.C().m_baseStats.U8(CScreenCreateChar::kAbilityField[i]);
    EXPECT_GE(v, f.screen.m_abAbilityMin[i]) << i;
    EXPECT_LE(v, f.screen.m_abAbilityMax[i]) << i;
    sum += v;
  }
  EXPECT_GE(sum, 75);
  // Strength: race 7..17 less one, the fighter's 9 above the race's 6.
  EXPECT_EQ(f.screen.m_abAbilityMin[0], 9);
  EXPECT_EQ(f.screen.m_abAbilityMax[0], 16);
  // Dexterity: 7 + 1 is the race's, above the class's 3.
  EXPECT_EQ(f.screen.m_abAbilityMin[1], 8);
  EXPECT_EQ(f.screen.m_abAbilityMax[1], 19);
  EXPECT_EQ(f.screen.m_nExtraAbilityPoints, 0);
}

TEST(ChargenAbilities, OnlyWarriorsThatAreNotHalflingsGetExceptionalStrength) {
  struct Case {
    uint8_t race, cls;
    bool exceptional;
  } cases[] = {{1, 2, true}, {5, 2, false}, {1, 1, false}, {1, 6, true}, {1, 18, true}, {5, 12, false}};
  // The strength score itself is not looked at: a warrior's extra has to lie in 1 to 100 after
  // each roll, even when the score beside it is below 18.
  for (const Case& k : cases) {
    Chargen f;
    f.Spec().m_Race = k.race;
    f.Spec().m_Class = k.cls;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      SeedRand15(seed);
      f.screen.RollAbilities(f.C(), true);
      const uint8_t extra = f.C().m_baseStats.U8(kExtra);
      if (k.exceptional) {
        EXPECT_GE(extra, 1) << int(k.race) << "/" << int(k.cls);
        EXPECT_LE(extra, 100);
      } else {
        EXPECT_EQ(extra, 0) << int(k.race) << "/" << int(k.cls);
      }
    }
  }
}

TEST(ChargenAbilities, ReEnteringWithATotalOf75KeepsTheAbilities) {
  Chargen f;
  f.Spec().m_Race = 1;
  f.Spec().m_Class = 2;
  f.SetAbilities({12, 12, 12, 12, 12, 12});  // 72
  f.C().m_baseStats.SetU8(kExtra, 40);
  f.screen.m_nExtraAbilityPoints = 3;  // the extra points count here
  // With false the total decides: 6 * 12 = 72 plus 3 unspent points makes 75, so nothing changes.
  // The exceptional 40 is no part of the sum.
  f.screen.RollAbilities(f.C(), false);
  EXPECT_EQ(Abilities(f.C()), (std::vector<uint8_t>{12, 12, 12, 12, 12, 12, 40}));
  EXPECT_EQ(f.screen.m_nExtraAbilityPoints, 3);
  f.screen.m_nExtraAbilityPoints = 2;  // 74: rolled again, the extra kept
  f.screen.RollAbilities(f.C(), false);
  // No seed is needed: fresh scores total at least 75 and the old ones 72, so the two lists must
  // differ. The 40 is kept, so it cannot be the difference.
  EXPECT_NE(Abilities(f.C()), (std::vector<uint8_t>{12, 12, 12, 12, 12, 12, 40}));
  EXPECT_EQ(f.C().m_baseStats.U8(kExtra), 40);
  EXPECT_EQ(f.screen.m_nExtraAbilityPoints, 0);
}

// Three memorised first-level spells of each kind where one slot remains.
void MemoriseThreeInOneSlot(CGameSprite& c) {
  for (bool wizard : {true, false}) {
    auto& level = wizard ? c.m_memorizationWizard[0] : c.m_memorizationPriest[0];
    if (!level) level = std::make_unique<CCreatureFileMemorizedSpellLevel>();
    // The single slot is written to the creature's own level and, below, to its derived stats, so
    // both agree that two of the three spells are too many.
    level->m_count = level->m_countEffective = 1;
    level->m_spells.assign(3, CCreatureFileMemorizedSpell{});
    level->m_memorizedCount = 3;
    CCreatureFileMemorizedSpellLevel& live =
        wizard ? c.m_derivedStats.m_wizardMemorization[0] : c.m_derivedStats.m_priestMemorization[0];
    live.m_count = live.m_countEffective = 1;
  }
}

// Kept or rolled, the abilities step leaves a caster no more memorised
// spells than its slots, of its own kinds only.
TEST(ChargenAbilities, ReEntryStillPrunesTheCastersMemorisedSpells) {
  // A size of 1 marks a kind the class casts, 3 a kind whose overfull list must be left alone:
  // class 1 loses wizard spells only, class 3 priest spells only, class 14 both and class 2
  // neither.
  struct Case {
    uint8_t cls;
    size_t wizard, priest;
  } cases[] = {{1, 1, 3}, {19, 1, 3}, {5, 1, 3}, {3, 3, 1}, {12, 3, 1}, {6, 3, 1}, {11, 3, 1}, {21, 3, 1},
               {14, 1, 1}, {2, 3, 3}, {4, 3, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.cls));
    Chargen f;
    f.Spec().m_Race = 1;
    f.Spec().m_Class = k.cls;
    f.SetAbilities({13, 13, 13, 13, 13, 13});  // 78: kept
    MemoriseThreeInOneSlot(f.C());
    f.screen.RollAbilities(f.C(), false);
    EXPECT_EQ(f.C().m_memorizationWizard[0]->m_spells.size(), k.wizard);
    EXPECT_EQ(f.C().m_memorizationPriest[0]->m_spells.size(), k.priest);
  }
}

TEST(ChargenAbilities, ThreeDiceFollowTheirDistribution) {
  Chargen f;
  f.Spec().m_Race = 1;
  f.Spec().m_Class = 4;  // no minimum above 3
  SeedRand15(20240);
  constexpr int kRolls = 100000;
  int counts[19] = {};
  for (int i = 0; i < kRolls; ++i) {
    uint8_t value = 0, lo = 0, hi = 0;
    EXPECT_TRUE(f.screen.RollAbility(f.C(), "MIN_STR", "MAX_STR", "MOD_STR", value, lo, hi));
    // The range checks are ASSERTs because value indexes counts, which ends at 18.
    ASSERT_GE(value, 3);
    ASSERT_LE(value, 18);
    ++counts[value];
  }
  // Ways of each sum of three dice, out of 216.
  const int ways[19] = {0, 0, 0, 1, 3, 6, 10, 15, 21, 25, 27, 27, 25, 21, 15, 10, 6, 3, 1};
  double chi2 = 0;
  for (int s = 3; s <= 18; ++s) {
    // A sum of 10 has 27 ways, so 100000 * 27 / 216 = 12500 rolls are expected, and a sum of 3
    // about 463. The fixed seed makes the outcome the same on each run.
    const double expected = kRolls * ways[s] / 216.0;
    chi2 += (counts[s] - expected) * (counts[s] - expected) / expected;
  }
  // 15 degrees of freedom: 37.7 is the 0.1 % point.
  EXPECT_LT(chi2, 37.7);
}

TEST(ChargenAbilities, TablesThatAllowNothingEndTheRollWithALogLine) {
  {
    Chargen f;
    LogCapture log;
    f.Spec().m_Race = 1;
    f.Spec().m_Class = 2;
    // The 3 on the second line is the default for cells the table lacks, so a fighter's strength
    // is the only minimum raised above it.
    f.game->m_rules.Table(RuleTable::AbClasRq).LoadText("2DA V1.0\n3\n MIN_STR\nFIGHTER 19\n");
    f.screen.RollAbilities(f.C(), true);
    // Clamped into its limits: the class's 19 over the race's 18.
    EXPECT_EQ(f.C().m_baseStats.U8(CScreenCreateChar::kAbilityField[0]), 19);
    EXPECT_TRUE(log.HasLineWith({"AbClasRq", "STR", "HUMAN", "FIGHTER"}));
  }
  {
    Chargen f;
    LogCapture log;
    f.Spec().m_Race = 1;
    f.Spec().m_Class = 2;
    // Without class rows the class minimums fall back to 3, while the race caps each score at 10.
    // Six tens are only 60, so the loop has to give up on 75 and keep what it has.
    f.game->m_rules.Table(RuleTable::AbClasRq).LoadText("2DA V1.0\n3\n MIN_STR\n");
    f.game->m_rules.Table(RuleTable::AbRaceRq).LoadText(
        "2DA V1.0\n0\n MIN_STR MAX_STR MIN_DEX MAX_DEX MIN_CON MAX_CON MIN_INT MAX_INT MIN_WIS MAX_WIS MIN_CHR MAX_CHR\n"
        "HUMAN 3 10 3 10 3 10 3 10 3 10 3 10\n");
    f.screen.RollAbilities(f.C(), true);
    EXPECT_TRUE(log.Has("never reach a total of 75"));
    int sum = 0;
    for (uint16_t field : CScreenCreateChar::kAbilityField) sum += f.C().m_baseStats.U8(field);
    EXPECT_LE(sum, 60);
  }
}

TEST(ChargenAbilities, TheStoreIsEmptyUntilFilledAndRecallsWhatItHolds) {
  Chargen f;
  f.Spec().m_Race = 1;
  f.Spec().m_Class = 2;
  f.SetAbilities({10, 11, 12, 13, 14, 15});
  EXPECT_FALSE(f.screen.IsAbilityRecallButtonClickable());
  f.screen.OnAbilityRecallButtonClick();
  EXPECT_EQ(Abilities(f.C()), (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 0}));
  f.screen.m_nExtraAbilityPoints = 2;
  f.screen.OnAbilityStoreButtonClick();
  EXPECT_TRUE(f.screen.IsAbilityRecallButtonClickable());
  f.screen.OnAbilityReRollButtonClick();
  EXPECT_EQ(f.screen.m_nExtraAbilityPoints, 0);
  f.screen.OnAbilityRecallButtonClick();
  EXPECT_EQ(Abilities(f.C()), (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 0}));
  // The unspent points are stored and recalled with the scores: 75 in scores and 2 points come
  // back as 77 in all.
  EXPECT_EQ(f.screen.m_nExtraAbilityPoints, 2);
  // Backing out of the step empties it.
  f.screen.RollAbilitiesAndForget(f.C());
  EXPECT_FALSE(f.screen.IsAbilityRecallButtonClickable());
  // A store of only the extra points still counts.
  f.screen.m_nStoredExtraPoints = 0;
  // Emptiness is therefore marked by something other than zero points, or a character stored with
  // nothing left to spend could not be recalled.
  EXPECT_TRUE(f.screen.IsAbilityRecallButtonClickable());
}

TEST(ChargenAbilities, PlusAndMinusMovePointsWithinTheLimits) {
  Chargen f;
  f.screen.m_abAbilityMin[1] = 8;
  f.screen.m_abAbilityMax[1] = 10;
  f.SetAbilities({10, 9, 10, 10, 10, 10});
  auto dex = [&] { return int(f.C().m_baseStats.U8(CScreenCreateChar::kAbilityField[1])); };
  auto flags = [&] { return f.Eval("chargen.abilityReachedMin") + "/" + f.Eval("chargen.abilityReachedMax"); };
  // Buttons count from 1, so button 2 works on index 1. Without a point to spend, plus leaves the
  // score and both flags as they were.
  f.screen.OnAbilityPlusMinusButtonClick(2, true);  // no points to spend
  EXPECT_EQ(dex(), 9);
  EXPECT_EQ(flags(), "false/false");
  f.screen.OnAbilityPlusMinusButtonClick(2, false);
  EXPECT_EQ(dex(), 8);
  EXPECT_EQ(f.screen.m_nExtraAbilityPoints, 1);
  EXPECT_EQ(flags(), "true/false");
  f.screen.OnAbilityPlusMinusButtonClick(2, false);  // at the minimum
  EXPECT_EQ(dex(), 8);
  EXPECT_EQ(f.screen.m_nExtraAbilityPoints, 1);
  f.screen.m_nExtraAbilityPoints = 5;
  // Four clicks, but room for two: 8 rises to 10 and 5 points fall to 3, so a click at the maximum
  // costs nothing.
  for (int i = 0; i < 4; ++i) f.screen.OnAbilityPlusMinusButtonClick(2, true);
  EXPECT_EQ(dex(), 10);
  EXPECT_EQ(f.screen.m_nExtraAbilityPoints, 3);
  EXPECT_EQ(flags(), "false/true");
  EXPECT_EQ(Token("MINIMUM") + "-" + Token("MAXIMUM"), "8-10");
  EXPECT_EQ(f.Eval("chargen.extraAbilityPoints"), "3");
  // Six scores of 10 plus the 3 unspent points.
  EXPECT_EQ(f.Eval("chargen.totalRoll"), "63");
  for (int32_t index : {0, 7, -1}) f.screen.OnAbilityPlusMinusButtonClick(index, false);
  EXPECT_EQ(f.screen.m_nExtraAbilityPoints, 3);
}

TEST(ChargenAbilities, TheHelpTokensChangeOnlyWithTheirPair) {
  Chargen f;
  f.screen.m_abAbilityMin[3] = 9;
  f.screen.m_abAbilityMax[3] = 18;
  f.screen.SetAbilityHelpInfo(4);
  EXPECT_EQ(Token("MINIMUM") + "-" + Token("MAXIMUM"), "9-18");
  f.screen.SetAbilityHelpInfo(7);
  EXPECT_EQ(Token("MINIMUM") + "-" + Token("MAXIMUM"), "0-0");
  // The same pair again writes nothing.
  ApplicationTalkTable()->m_tokens.SetAt("MINIMUM", "kept");
  // 0 lies outside 1 to 6 just as 7 did, so the pair is 0 and 0 again and the planted text
  // survives.
  f.screen.SetAbilityHelpInfo(0);
  EXPECT_EQ(Token("MINIMUM"), "kept");
}

TEST(ChargenAbilities, TheTableShowsExceptionalStrengthOnlyAt18) {
  // 100 is written as 00 and a single digit gets a leading zero; an extra of 0 or a strength below
  // 18 shows the bare score.
  struct Case {
    uint8_t strength, extra;
    const char* shown;
  } cases[] = {{18, 100, "18/00"}, {18, 5, "18/05"}, {18, 0, "18"}, {17, 50, "17"}};
  Chargen f;
  for (const Case& k : cases) {
    f.SetAbilities({k.strength, 10, 10, 10, 10, 10});
    f.C().m_baseStats.SetU8(kExtra, k.extra);
    f.screen.UpdateAbilityTable(f.C());
    EXPECT_EQ(f.Eval("chargen.ability[1].roll"), k.shown);
    EXPECT_EQ(f.Eval("chargen.ability[2].roll"), "10");
  }
}

TEST(ChargenAbilities, TheCheatNeedsDebugModeCtrlAndTheAbilitiesStep) {
  Chargen f;
  f.SetAbilities({10, 10, 10, 10, 10, 10});
  // Step 8 holds throughout, while debug mode and then the ctrl key are withheld in turn; each
  // refusal has to leave strength at 10.
  f.screen.m_nCurrentStep = 8;
  f.screen.SetCtrlKeyState(true);
  f.screen.OnCheatyMcCheaterson();
  EXPECT_EQ(f.C().m_baseStats.U8(CScreenCreateChar::kAbilityField[0]), 10);
  f.game->m_options.m_bDebugMode = 1;
  f.screen.SetCtrlKeyState(false);
  f.screen.OnCheatyMcCheaterson();
  EXPECT_EQ(f.C().m_baseStats.U8(CScreenCreateChar::kAbilityField[0]), 10);
  f.screen.SetCtrlKeyState(true);
  f.screen.OnCheatyMcCheaterson();
  EXPECT_EQ(Abilities(f.C()), (std::vector<uint8_t>{18, 18, 18, 18, 18, 18, 100}));
}

}  // namespace
}  // namespace vortan::testing
