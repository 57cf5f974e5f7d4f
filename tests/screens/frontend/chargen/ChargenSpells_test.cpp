// Character generation's spells: the catalogues, the choice lists by class and kit, the counts per level, the learn and memorise buttons.
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "ChargenTestSupport.h"
#include "effects/CActiveEffect.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"

namespace vortan::testing {
namespace {

// Each test drives the screen's spell steps on a creature whose class, kit and level it sets
// itself, against a handful of attached spells and tiny rule tables. A fixture's constructor loads
// the tables, Make shapes the creature, and the test then sets the screen's step and count fields
// by hand before calling a step. Results are read from two sides: the screen's and creature's
// fields, and the Lua tables the steps fill, reached through Eval. Lua globals and loaded
// resources outlive a fixture, so its destructor must take them back before the next one is built.
constexpr const char* kSpellNames[] = {"SPWI101", "SPWI102", "SPWI103", "SPWI104", "SPPR101", "SPPR102"};

// Level-1 spells: an abjuration (school 1), a school-3 spell opposed to
// abjurers (exclusion 0x40), a hidden one and a wild-magic one (0x4000);
// two priest spells, the second barred to shamans (bit 31).
struct Spells : Chargen {
  Spells() {
    AttachSpell("SPWI101", R"({"type": 1, "level": 1, "school": 1})");
    AttachSpell("SPWI102", R"({"type": 1, "level": 1, "school": 3, "exclusion": 64})");
    AttachSpell("SPWI103", R"({"type": 1, "level": 1, "school": 1})");
    AttachSpell("SPWI104", R"({"type": 1, "level": 1, "school": 4, "exclusion": 16384})");
    AttachSpell("SPPR101", R"({"type": 2, "level": 1})");
    AttachSpell("SPPR102", R"({"type": 2, "level": 1, "exclusion": 2147483648})");
    auto& rules = game->m_rules;
    rules.Table(RuleTable::HIDESPL)
        .LoadText("2DA V1.0\n0\n IS_HIDDEN IS_REMOVED\nSPWI101 0 0\nSPWI102 0 0\nSPWI103 1 0\nSPWI104 0 0\n"
                  "SPPR101 0 0\nSPPR102 0 0\n");
    rules.Table(RuleTable::MxSplWiz).LoadText("2DA V1.0\n0\n 1 2\nL1 2 0\nL2 3 1\n");
    rules.Table(RuleTable::SplSrcKn).LoadText("2DA V1.0\n0\n 1 2 3\nL1 4 0 0\nL2 4 1 0\nL3 4 2 1\n");
    rules.Table(RuleTable::SplShmKn).LoadText("2DA V1.0\n0\n 1 2\nL1 2 0\n");
  }
  // This body runs before ~Chargen, which calls ReleaseCreature again; the delete there depends on
  // the registry answering kFound.
  ~Spells() {
    ReleaseCreature();
    // A spell attached in the constructor but left out of kSpellNames would not be unloaded here.
    for (const char* name : kSpellNames) dimmUnloadResource(dimmFindResource(CResRef(name), 1006, false));
    Lua("mageSpells = nil priestSpells = nil spellBook = nil");
  }
  // The class and alignment go into both the live type and the file spec, so the two agree
  // whichever one a step reads.
  void Make(uint8_t cls, uint32_t kit, uint8_t level = 1) {
    Spec().m_Class = C().m_fileSpec.m_Class = cls;
    Spec().m_Alignment = C().m_fileSpec.m_Alignment = 0x22;
    // The kit is stored as two 16-bit halves, high half first: 0x80000000 puts 0x8000 here and 0
    // in the next field, while 0x40 puts 0 here and 0x40 there.
    C().m_baseStats.SetU16(CCreatureFileHeader::kKit, uint16_t(kit >> 16));
    C().m_baseStats.SetU16(CCreatureFileHeader::kKit + 2, uint16_t(kit));
    C().GetLiveStats().m_nLevel1 = level;
  }
  // The offered keys, sorted (the list follows Lua's table order).
  std::string Offered() {
    // An empty list gives an empty string. A Lua failure comes back as text starting with "error:
    // ", so it shows up in the failed comparison.
    std::string keys = Eval(
        "(function() local t = {} for _, e in ipairs(chargen.choose_spell) do t[#t + 1] = e.key end "
        "table.sort(t) return table.concat(t, ' ') end)()");
    return keys;
  }
};

TEST(ChargenSpells, TheChoiceListFollowsTheKitTheClassAndTheCatalogueMarks) {
  struct Case {
    const char* what;
    uint8_t cls;
    uint32_t kit;
    const char* offered;
  } cases[] = {
      {"abjurer: the opposed school is left out", 1, 0x40, "SPWI101 SPWI104"},
      {"a plain mage", 1, CScreenCreateChar::kNoKit, "SPWI101 SPWI102"},
      {"a sorcerer's kit never narrows", 19, 0x40, "SPWI101 SPWI102"},
      {"a bard takes no wild magic", 5, CScreenCreateChar::kNoKit, "SPWI101 SPWI102"},
      {"a wild mage keeps its wild magic", 1, 0x80000000u, "SPWI101 SPWI102 SPWI104"},
      {"a shaman never gets bit 31", 21, CScreenCreateChar::kNoKit, "SPPR101"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh fixture per case, destroyed at the end of each pass, keeps one class's catalogue and
    // choices out of the next.
    Spells f;
    f.Make(k.cls, k.kit);
    f.screen.m_nCurrentSpellLevel = 1;
    f.screen.BuildSpellCatalogues(f.C());
    f.screen.BuildSpellChoiceList(f.C());
    // SPWI103 appears in no row because it is marked hidden. For the abjurer, kit 0x40 meets
    // SPWI102's exclusion 64, which is the same bit, and the spell drops out.
    EXPECT_EQ(f.Offered(), k.offered);
  }
  // The opposed spell stays in the catalogue, not hidden; the hidden one is
  // marked; the abjurer's own school is marked specialist.
  Spells f;
  f.Make(1, 0x40);
  f.screen.BuildSpellCatalogues(f.C());
  // Eval compares text, so "false" proves the field was written: a missing field would read "nil",
  // and a missing spell entry would give an error string.
  EXPECT_EQ(f.Eval("mageSpells[1].SPWI102.hidden"), "false");
  EXPECT_EQ(f.Eval("mageSpells[1].SPWI103.hidden"), "true");
  EXPECT_EQ(f.Eval("mageSpells[1].SPWI101.specialist"), "true");
  EXPECT_EQ(f.Eval("mageSpells[1].SPWI104.specialist"), "false");
  EXPECT_EQ(f.Eval("priestSpells[1].SPPR101.resref"), "SPPR101");
}

TEST(ChargenSpells, ASpecialistLearnsOneMoreOnlyWhereItsSchoolHasASpell) {
  struct Case {
    uint8_t cls;
    uint32_t kit;
    int32_t dualTarget;
    // The plain mage's 2 is row L1, column 1 of MxSplWiz, and a specialist's plus one makes it 3.
    // The two columns differ for kit 0x80 alone, where the dual-class count keeps the plus one
    // even though the school has no spell.
    int32_t learns, dualLearns;
  } cases[] = {
      {1, CScreenCreateChar::kNoKit, 1, 2, 2},
      {1, 0x40, 1, 3, 3},  // abjuration has a level-1 spell
      {1, 0x80, 1, 2, 3},  // school 2 has none: the plus one is dropped
      {2, CScreenCreateChar::kNoKit, 3, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.cls) + "/" + std::to_string(k.kit));
    Spells f;
    f.Make(k.cls, k.kit);
    f.screen.m_nCurrentSpellLevel = 1;
    f.screen.PrepareSpellCounts(f.C());
    // The fighter row's learns value is therefore not compared.
    if (k.cls == 1) {
      EXPECT_EQ(f.screen.m_nExtraSpells, k.learns);
    }
    f.screen.m_nDualClassTarget = k.dualTarget;
    // The count is set anew, not added to what PrepareSpellCounts left: the plain mage goes from 2
    // to 2, not to 4.
    f.screen.PrepareDualClassSpellCount(f.C());
    EXPECT_EQ(f.screen.m_nExtraSpells, k.dualLearns);
    // Two attached spells belong to school 1, yet the abjurer's count is 1, because the hidden
    // SPWI103 is not counted.
    EXPECT_EQ(f.screen.CountSchoolSpells(1), k.kit == 0x40 ? 1 : 0);
  }
}

TEST(ChargenSpells, LearningTogglesWithinTheCountAndTheDoneStepWritesTheBook) {
  Spells f;
  f.Make(1, 0x40);
  f.screen.m_nCurrentSpellLevel = 1;
  f.screen.BuildSpellCatalogues(f.C());
  // One pick against a list of two, SPWI101 and SPWI104, makes row 2 a real entry that is refused
  // for lack of picks, while row 7 is refused for its number.
  f.screen.m_nExtraSpells = 1;
  f.screen.BuildSpellChoiceList(f.C());
  const int before = f.screen.m_nSchoolSpellsLearned;
  f.screen.OnLearnMageSpellButtonClick(1);
  f.screen.OnLearnMageSpellButtonClick(2);  // nothing left to spend
  f.screen.OnLearnMageSpellButtonClick(7);  // outside the list
  EXPECT_EQ(f.screen.m_nExtraSpells, 0);
  EXPECT_EQ(f.Eval("chargen.extraSpells"), "0");
  // Row 1 may be either spell, since the list follows Lua's table order. The expected values below
  // are built from the key found here; SPWI101 alone is of the abjurer's school and raises the
  // learned count.
  const std::string first = f.Eval("chargen.choose_spell[1].key");
  EXPECT_EQ(f.screen.m_nSchoolSpellsLearned, before + (first == "SPWI101" ? 1 : 0));
  f.screen.LearnChosenSpells(f.C());
  // Index 0 holds the spells of level 1. The assertion ends the test before the next line would
  // index an empty list.
  ASSERT_EQ(f.C().m_knownSpellsWizard[0].size(), 1u);
  EXPECT_EQ(std::string(CResRef(f.C().m_knownSpellsWizard[0][0].m_spell).ToString().GetString()), first);
  // Unchoosing gives the pick back.
  f.screen.OnLearnMageSpellButtonClick(1);
  EXPECT_EQ(f.screen.m_nExtraSpells, 1);
}

// A fighter taking up the mage's class: the dual-class flow's proficiency
// step opens the spell choice of level 1, which offers the mage's spells
// (not the hidden one, not the wild one), takes two and no third, and its
// done writes both into the book before the equipment step.
TEST(ChargenSpells, AFighterDualClassingIntoAMageLearnsTwoFirstLevelSpells) {
  Spells f;
  // Declared after the fixture, so it is destroyed first and puts the saved screen links back
  // while the fixture still exists.
  RecordLink link;
  f.Make(2, CScreenCreateChar::kNoKit, 3);
  f.screen.m_nEngineState = 6;
  f.screen.m_nDualClassTarget = 1;
  // With no proficiency slots left to spend, the done click can leave step 25.
  f.screen.m_nProficiencySlots = 0;
  f.screen.m_nCurrentStep = 25;
  f.screen.OnDoneButtonClick();
  ASSERT_EQ(f.screen.m_nCurrentStep, 26);
  // The fighter's level of 3 plays no part: the count is the new class's first-level entry, row L1
  // of MxSplWiz.
  EXPECT_EQ(f.screen.m_nExtraSpells, 2);
  EXPECT_EQ(f.Offered(), "SPWI101 SPWI102");
  EXPECT_FALSE(f.screen.IsDoneButtonClickable(0));
  for (int row : {1, 2, 1 + 2}) f.screen.OnLearnMageSpellButtonClick(row);  // the third finds no pick left
  EXPECT_EQ(f.screen.m_nExtraSpells, 0);
  EXPECT_TRUE(f.screen.IsDoneButtonClickable(0));
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 27);
  std::vector<std::string> known;
  for (const auto& k : f.C().m_knownSpellsWizard[0]) known.push_back(CResRef(k.m_spell).ToString().GetString());
  // Sorted because the rows, and so the order of learning, follow Lua's table order.
  std::sort(known.begin(), known.end());
  EXPECT_EQ(known, (std::vector<std::string>{"SPWI101", "SPWI102"}));
}

TEST(ChargenSpells, AWizardMemorisesNoMoreThanItsBookHoldsAPriestUpToItsSlots) {
  Spells f;
  f.Make(14, CScreenCreateChar::kNoKit);  // cleric/mage
  f.C().SetWizardSpellSlots(0, 3);
  f.C().SetPriestSpellSlots(0, 3);
  f.C().GetLiveStats().m_wizardMemorization[0].m_count = 3;
  f.C().GetLiveStats().m_priestMemorization[0].m_count = 3;
  f.C().AddKnownSpell(CResRef("SPWI101"), false);
  f.C().AddKnownSpell(CResRef("SPPR101"), false);
  f.screen.m_nCurrentSpellLevel = 1;
  f.screen.PrepareMageMemorizeTitle(f.C());
  f.screen.BuildMageMemorizeList(f.C());
  // Three slots but one known wizard spell, so the count is the smaller number, 1.
  EXPECT_EQ(f.screen.m_nExtraSpells, 1);
  // The second argument is the change: 1 memorises a copy and spends a pick, -1 takes it back.
  f.screen.OnMemorizeMageSpellButtonClick(1, 1);
  EXPECT_EQ(f.screen.m_nExtraSpells, 0);
  EXPECT_EQ(f.Eval("chargen.choose_spell[1].count"), "1");
  f.screen.OnMemorizeMageSpellButtonClick(1, -1);
  EXPECT_EQ(f.screen.m_nExtraSpells, 1);
  f.screen.PreparePriestMemorizeTitle(f.C());
  f.screen.BuildPriestMemorizeList(f.C());
  // The priest also knows a single spell, yet gets all 3 slots to fill. The 1 left by the mage's
  // step is overwritten.
  EXPECT_EQ(f.screen.m_nExtraSpells, 3);
  EXPECT_EQ(f.Eval("chargen.extraSpells"), "3");
}

TEST(ChargenSpells, ASorcerersLevelChangeOpensTheFirstLevelThatGainsAndRunsToTheLast) {
  struct Case {
    int32_t level, previous;
    // From level 1 to 3, SplSrcKn goes from 4 0 0 to 4 2 1, a gain of 0, 2 and 1. The choice opens
    // at spell level 2 with 2 picks and runs to level 3. From 0 to 1 the gain is 4 at level 1;
    // from 1 to 1 there is none, and the step moves on to 15.
    int32_t step, current, extra, last;
  } cases[] = {{3, 1, 11, 2, 2, 3}, {1, 0, 11, 1, 4, 1}, {1, 1, 15, 1, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.level) + " from " + std::to_string(k.previous));
    Spells f;
    f.Make(19, CScreenCreateChar::kNoKit, uint8_t(k.level));
    f.screen.m_nCurrentSpellLevel = 1;
    f.screen.m_nLastSpellLevel = 0;
    f.screen.m_nExtraSpells = 0;
    f.screen.m_nPreviousLevel = k.previous;
    f.screen.ShowLevelUpSpellChoice(f.C());
    EXPECT_EQ(f.screen.m_nCurrentStep, k.step);
    EXPECT_EQ(f.screen.m_nCurrentSpellLevel, k.current);
    EXPECT_EQ(f.screen.m_nExtraSpells, k.extra);
    EXPECT_EQ(f.screen.m_nLastSpellLevel, k.last);
  }
}

// The character of the level-up tests: no spell files needed.
struct LevelUp : Chargen {
  LevelUp() { game->m_rules.Table(RuleTable::SplSrcKn).LoadText("2DA V1.0\n0\n 1 2 3\nL1 4 0 0\nL2 4 1 0\nL3 4 2 1\n"); }
  void Make(uint8_t cls, uint32_t kit, uint8_t level) {
    Spec().m_Class = C().m_fileSpec.m_Class = cls;
    C().m_baseStats.SetU16(CCreatureFileHeader::kKit, uint16_t(kit >> 16));
    C().m_baseStats.SetU16(CCreatureFileHeader::kKit + 2, uint16_t(kit));
    C().GetLiveStats().m_nLevel1 = level;
  }
};

// Returns a newly allocated effect for the caller to place in a list. The effects made here differ
// in their source alone, so a test that strips some of them shows that the source decides.
CActiveEffect* SourcedEffect(const char* source) {
  auto* e = new CActiveEffect;
  e->m_opcode = 1;
  e->m_timing = CActiveEffect::kTimingPermanent;
  e->m_sourceRes = CResRef(source);
  return e;
}

TEST(ChargenSpells, WithNoSpellsToChooseAFormerFighterLosesItsMarkedEffectsThenMovesOn) {
  struct Case {
    const char* what;
    uint8_t cls;
    uint32_t formerMark;
    // Stripping needs three things together: class 7, 8 or 16, the mark 0x8, and a kit of 1. Each
    // row expecting false breaks exactly one of them.
    uint32_t kit;
    bool stripped;
  } cases[] = {
      {"fighter to mage, marked", 7, 0x8, 1, true},
      {"fighter to cleric, marked", 8, 0x8, 1, true},
      {"fighter to druid, marked", 16, 0x8, 1, true},
      {"fighter to mage, unmarked kit", 7, 0x8, 0, false},
      {"mage to fighter", 7, 0x10, 1, false},
      {"fighter to thief", 9, 0x8, 1, false},
      {"multi-class", 7, 0, 1, false},
  };
  LevelUp f;
  RecordLink link;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    f.Make(k.cls, k.kit, 2);
    f.C().m_dwFlags = k.formerMark;
    f.C().m_timedEffects.AddTail(SourcedEffect("SPCL322"));
    f.C().m_equippedEffects.AddTail(SourcedEffect("SPCL322"));
    f.C().m_timedEffects.AddTail(SourcedEffect("SPCL999"));
    f.screen.m_nEngineState = 1;
    f.screen.m_nCurrentStep = 14;
    f.screen.ShowLevelUpSpellChoice(f.C());
    EXPECT_EQ(f.screen.m_nCurrentStep, 15);
    EXPECT_EQ(f.C().m_bInCharacterGeneration, 1);
    // Each case starts with two timed effects and one equipped. Stripping takes SPCL322 from both
    // lists and leaves SPCL999, giving 1 and 0.
    EXPECT_EQ(f.C().m_timedEffects.GetCount(), k.stripped ? 1 : 2);
    EXPECT_EQ(f.C().m_equippedEffects.GetCount(), k.stripped ? 0 : 1);
    // The fixture is shared by all cases, so effects left here would add to the next case's
    // counts.
    f.C().m_timedEffects.DeleteAll();
    f.C().m_equippedEffects.DeleteAll();
  }
}

TEST(ChargenSpells, WithNoSpellsToChooseTheRecordScreensLevelUpGoesBackToIt) {
  LevelUp f;
  RecordLink link;
  f.Make(2, CScreenCreateChar::kNoKit, 2);
  // In state 6 the same call returns to the record screen and ends character generation; in state
  // 1 it advances the step and leaves the flag at 1.
  f.screen.m_nEngineState = 6;
  f.screen.m_nCurrentStep = 28;
  EXPECT_EQ(f.C().m_bInCharacterGeneration, 1);  // since the base creature was read
  f.screen.ShowLevelUpSpellChoice(f.C());
  EXPECT_EQ(f.C().m_bInCharacterGeneration, 0);
  EXPECT_EQ(f.screen.m_nCurrentStep, 28);
  ASSERT_FALSE(f.host.selected.empty());
  EXPECT_EQ(f.host.selected.back(), &link.record);
  EXPECT_EQ(link.record.attrUpdates, 1);
}

TEST(ChargenSpells, CancellingALevelUpSpellChoiceLeavesThePicksOwedOnTheCreature) {
  for (bool pending : {true, false}) {
    SCOPED_TRACE(pending);
    LevelUp f;
    RecordLink link;
    f.Make(19, CScreenCreateChar::kNoKit, 3);
    f.C().m_bPendingLevelUpSpells = pending ? 1 : 0;
    // Filling with 9 tells a byte that was written as 0 from one that was never touched.
    for (uint8_t& b : f.C().m_abPendingLevelUpSpells) b = 9;
    f.screen.m_nEngineState = 6;
    f.screen.m_nCurrentStep = 11;
    f.screen.m_nCurrentSpellLevel = 1;
    f.screen.m_nPendingSpellPicks = 2;
    f.screen.OnCancelButtonClick();
    std::string bytes;
    // One digit per byte, so this works for values 0 to 9. The position in the string is the spell
    // level, and position 0 belongs to no level.
    for (uint8_t b : f.C().m_abPendingLevelUpSpells) bytes += char('0' + b);
    // Level 1 keeps what was still to pick; the levels above owe what the
    // known-spells table gives at the character's level.
    EXPECT_EQ(bytes, pending ? "0221000000" : "9999999999");
    EXPECT_EQ(f.screen.m_nCurrentStep, 11);
    ASSERT_FALSE(f.host.selected.empty());
    EXPECT_EQ(f.host.selected.back(), &link.record);
    EXPECT_EQ(link.record.attrUpdates, 1);
  }
}

}  // namespace
}  // namespace vortan::testing
