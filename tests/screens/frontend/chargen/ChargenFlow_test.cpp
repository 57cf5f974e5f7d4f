// Character generation's step machine: activation, the done, cancel and main-panel buttons by step, and the unhandled steps.
#include <algorithm>

#include <gtest/gtest.h>

#include "ChargenTestSupport.h"
#include "support/LogCapture.h"

namespace vortan::testing {
namespace {

using Strings = std::vector<std::string>;

TEST(ChargenFlow, ActivationPushesThePregenChoiceOrTheMainMenuByEngineState) {
  struct Case {
    int32_t mode, state;
    Strings menus;
  } cases[] = {{2, 1, {"CHARGEN_SELECTPREGEN"}}, {2, 4, {"CHARGEN"}}, {1, 1, {"CHARGEN"}}, {2, 6, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.mode) + "/" + std::to_string(k.state));
    Chargen f;
    SetEngineMode(k.mode);
    f.screen.m_nEngineState = k.state;
    f.screen.m_nDualClassTarget = 3;
    f.screen.OnActivate();
    EXPECT_EQ(f.menus.stack, k.menus);
    EXPECT_EQ(f.screen.m_nDualClassTarget, 0);
    EXPECT_EQ(std::string(f.screen.m_fontTitle.m_name.ToString().GetString()), "TALMIR");
    EXPECT_EQ(std::string(f.screen.m_fontText.m_name.ToString().GetString()), "STONESML");
    EXPECT_EQ(std::string(f.screen.m_fontToolTip.m_name.ToString().GetString()), "TOOLFONT");
  }
}

TEST(ChargenFlow, TheNewGameWalkGoesThroughTheMainSteps) {
  Chargen f;
  f.screen.OnMenuButtonClick();
  EXPECT_EQ(f.menus.stack, Strings{"CHARGEN_GENDER"});
  EXPECT_FALSE(f.screen.IsDoneButtonClickable());
  f.screen.OnGenderSelectButtonClick(1);
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 1);
  EXPECT_EQ(f.menus.stack.back(), "CHARGEN_PORTRAIT");
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 3);
  f.screen.OnMenuButtonClick();
  EXPECT_FALSE(f.screen.IsDoneButtonClickable());
  f.screen.OnRaceSelectButtonClick(1);
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 4);
  f.screen.OnMenuButtonClick();
  f.screen.OnClassSelectButtonClick(2);
  f.screen.OnDoneButtonClick();
  // Two kits: the kit step comes first.
  EXPECT_EQ(f.screen.m_nCurrentStep, 6);
  EXPECT_EQ(f.menus.stack.back(), "CHARGEN_KIT");
  f.screen.OnKitSelectButtonClick(1);
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 7);
  EXPECT_EQ(f.C().GetKitWord(), 0x4001u);
  f.screen.OnMenuButtonClick();
  f.screen.OnAlignmentSelectButtonClick(0x11);
  // The menu marks its choice too before done is enabled.
  EXPECT_FALSE(f.screen.IsDoneButtonClickable());
  f.Lua("currentChargenAlignment = 1");
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 8);
  f.screen.OnMenuButtonClick();
  EXPECT_EQ(f.menus.stack.back(), "CHARGEN_ABILITIES");
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 9);
  EXPECT_FALSE(f.screen.IsChargenComplete());
}

TEST(ChargenFlow, DoneAtTheClassStepSkipsTheKitStepForAClassWithOneKit) {
  Chargen f;
  f.screen.m_nCurrentStep = 4;
  f.Spec().m_Race = 1;
  f.screen.OnClassSelectButtonClick(1);
  f.menus.stack = {"CHARGEN", "CHARGEN_CLASS"};
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 7);
  EXPECT_EQ(f.screen.m_nKitCount, 1);
  EXPECT_EQ(f.menus.stack, Strings{"CHARGEN"});
  // The true class's animation: mage, human, male.
  EXPECT_EQ(f.C().m_baseStats.U16(CCreatureFileHeader::kAnimationID), 0x6200);
}

TEST(ChargenFlow, LeavingTheProficienciesFollowsTheClass) {
  struct Case {
    uint8_t cls;
    int32_t step;
    uint8_t lastLevel;
    int32_t next;
    const char* pushed;
  } cases[] = {
      {12, 14, 0, 10, "CHARGEN_HATEDRACE"},           // a ranger chooses its enemy at once
      {2, 14, 0, 15, nullptr},                        // a fighter goes to its appearance
      {19, 14, 0, 15, nullptr},                       // no wizard slot: no spell choice
      {18, 14, 0, 13, "CHARGEN_MEMORIZE_PRIEST"},     // a cleric/ranger memorises first
      {18, 13, 0, 10, "CHARGEN_HATEDRACE"},           // ... and then chooses its enemy
      {3, 13, 0, 15, nullptr},                        // a cleric does not
      {14, 12, 0, 13, "CHARGEN_MEMORIZE_PRIEST"},     // a cleric/mage: wizard, then priest
      {1, 12, 0, 15, nullptr},
      {19, 11, 0, 15, nullptr},                       // a sorcerer never memorises
      {1, 11, 0, 12, "CHARGEN_MEMORIZE_MAGE"},
      {1, 11, 3, 11, "CHARGEN_CHOOSE_SPELLS"},        // more levels to choose
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.cls) + " at " + std::to_string(k.step));
    Chargen f;
    f.Spec().m_Class = k.cls;
    f.screen.m_nCurrentStep = k.step;
    f.screen.m_nCurrentSpellLevel = 1;
    f.screen.m_nLastSpellLevel = k.lastLevel;
    f.menus.stack = {"CHARGEN"};
    f.screen.OnDoneButtonClick();
    EXPECT_EQ(f.screen.m_nCurrentStep, k.next);
    EXPECT_EQ(f.menus.stack, k.pushed ? Strings({"CHARGEN", k.pushed}) : Strings{"CHARGEN"});
  }
}

// A level up whose items all stay usable: a new character's start
// experience (engine mode 2, the main menu up) goes back into its
// proficiencies' step and on by its class; any other is committed and
// offers its spells, as a confirmed one (step 23) is.
TEST(ChargenFlow, ALevelUpWithEveryItemUsableGoesOnByWhereItStarted) {
  struct Case {
    const char* what;
    int32_t mode, engineState, step, errorState;
    Strings stack, after;
    int32_t next;
    bool committed, backToRecord;
  } cases[] = {
      {"new character", 2, 1, 28, 0, {"CHARGEN", "LEVELUP_PROFICIENCIES"}, {"CHARGEN", "LEVELUP_PROFICIENCIES"}, 15,
       false, false},
      {"new character, engine mode 1", 1, 1, 28, 0, {"CHARGEN", "CHARGEN_PROFICIENCIES"}, {"CHARGEN"}, 15, true,
       false},
      {"record screen", 2, 6, 28, 0, {"CHARACTER", "CHARGEN_PROFICIENCIES"}, {"CHARACTER"}, 28, true, true},
      {"confirmed", 2, 6, 23, 2, {"CHARACTER", "CHARGEN_PROFICIENCIES"}, {"CHARACTER"}, 23, true, true},
      {"confirmed, quick weapons", 2, 6, 23, 8, {"CHARACTER", "CHARGEN_PROFICIENCIES"}, {"CHARACTER"}, 23, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Chargen f;
    RecordLink link;
    SetEngineMode(k.mode);
    f.Spec().m_Class = 2;
    f.screen.m_nEngineState = k.engineState;
    f.screen.m_nCurrentStep = k.step;
    f.screen.m_nErrorState = k.errorState;
    f.screen.m_nProficiencySlots = 0;
    f.screen.m_bNoHLAAvailable = 1;
    f.screen.m_nCurrentSpellLevel = 4;
    f.menus.stack = k.stack;
    f.screen.m_calls.clear();
    f.screen.OnDoneButtonClick();
    EXPECT_EQ(f.screen.m_nCurrentStep, k.next);
    EXPECT_EQ(f.menus.stack, k.after);
    const auto& calls = f.screen.m_calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CommitLevelUp()"), k.committed ? 1 : 0);
    if (k.committed) {
      EXPECT_EQ(f.screen.m_nCurrentSpellLevel, 1);
    }
    EXPECT_EQ(link.record.attrUpdates,
              k.backToRecord ? 1 : 0);
  }
}

TEST(ChargenFlow, TheSkillsMenuGivesWayToTheProficienciesWithoutLeavingTheStep) {
  Chargen f;
  f.Spec().m_Class = 2;
  f.screen.m_nCurrentStep = 14;
  f.menus.stack = {"CHARGEN", "CHARGEN_SKILLS"};
  f.screen.m_nThiefSkillPoints = 2;
  EXPECT_FALSE(f.screen.IsDoneButtonClickable());
  f.screen.m_nThiefSkillPoints = 0;
  f.screen.m_nProficiencySlots = 1;  // only the skills count while they are shown
  EXPECT_TRUE(f.screen.IsDoneButtonClickable());
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 14);
  EXPECT_EQ(f.menus.stack, Strings({"CHARGEN", "CHARGEN_PROFICIENCIES"}));
  EXPECT_FALSE(f.screen.IsDoneButtonClickable());
}

TEST(ChargenFlow, MainBackUndoesTheLastMainStep) {
  struct Case {
    int32_t mode, step, expected;
  } cases[] = {{2, 15, 9}, {1, 15, 8}, {2, 9, 8}, {2, 8, 7}, {2, 7, 4}, {2, 4, 3}, {2, 3, 0}, {2, 17, 15}, {2, 18, 17}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.mode) + "/" + std::to_string(k.step));
    Chargen f;
    SetEngineMode(k.mode);
    f.Spec().m_Race = 1;
    f.Spec().m_Class = 2;
    f.Spec().m_Alignment = 0x11;
    f.Spec().m_Gender = 1;
    f.screen.m_abStoredAbility[0] = 12;
    f.screen.m_nCurrentStep = k.step;
    f.screen.OnMainBackButtonClick();
    EXPECT_EQ(f.screen.m_nCurrentStep, k.expected);
    // Going back over a step forgets its choice; back over the abilities
    // also empties the store.
    const CScriptObjectSpec& s = f.Spec();
    EXPECT_EQ(s.m_Gender, k.step == 3 ? 0 : 1);
    EXPECT_EQ(s.m_Race, k.step == 4 ? 0 : 1);
    EXPECT_EQ(s.m_Class, k.step == 7 ? 0 : 2);
    EXPECT_EQ(s.m_Alignment, k.step == 8 ? 0 : 0x11);
    EXPECT_EQ(f.screen.m_abStoredAbility[0], k.expected == 8 ? 255 : 12);
  }
}

TEST(ChargenFlow, MainBackAtTheFirstStepPopsTheMainMenuInThisGame) {
  Chargen f;
  f.menus.stack = {"CHARGEN_SELECTPREGEN", "CHARGEN"};
  f.screen.OnMainBackButtonClick();
  EXPECT_EQ(f.menus.stack, Strings{"CHARGEN_SELECTPREGEN"});
  EXPECT_NE(f.screen.Creature(), nullptr);
}

TEST(ChargenFlow, AnImportedCharacterCannotGoBackBeforeItsVoice) {
  Chargen f;
  for (int32_t step : {0, 9, 15, 16, 18}) {
    f.screen.m_nCurrentStep = step;
    f.screen.m_nImportedHitPoints = 0;
    EXPECT_TRUE(f.screen.IsMainBackButtonClickable()) << step;
    f.screen.m_nImportedHitPoints = 30;
    EXPECT_EQ(f.screen.IsMainBackButtonClickable(), step >= 16) << step;
  }
}

TEST(ChargenFlow, MainCancelStartsAFreshCharacterFromTheBase) {
  Chargen f;
  const int32_t first = f.screen.m_nSpriteId;
  f.screen.m_nCurrentStep = 8;
  f.screen.m_nImportedHitPoints = 20;
  f.Spec().m_Class = 2;
  f.screen.OnMainCancelButtonClick();
  EXPECT_EQ(ResolveCreature(first), nullptr);
  ASSERT_NE(f.screen.Creature(), nullptr);
  EXPECT_NE(f.screen.m_nSpriteId, first);
  EXPECT_EQ(f.screen.m_nCurrentStep, 0);
  EXPECT_EQ(f.screen.m_nImportedHitPoints, 0);
  EXPECT_EQ(f.Spec().m_Class, 0);
  EXPECT_EQ(f.screen.m_nEngineState, 1);
  EXPECT_EQ(f.game->m_nCharGenCreature, f.screen.m_nSpriteId);
}

TEST(ChargenFlow, UnhandledStepsLogAndStay) {
  Chargen f;
  LogCapture log;
  f.screen.m_nCurrentStep = 2;
  f.screen.OnMenuButtonClick();
  EXPECT_TRUE(log.Has("You should probably handle this: 2"));
  f.screen.m_nCurrentStep = 18;
  EXPECT_FALSE(f.screen.IsDoneButtonClickable());
  EXPECT_TRUE(log.Has("You should probably handle this case"));
  f.screen.m_nCurrentStep = 4;
  f.screen.OnCancelButtonClick();
  EXPECT_TRUE(log.Has("You probably want to handle this case: 4"));
  f.screen.m_nCurrentStep = 5;
  f.screen.OnMainBackButtonClick();
  EXPECT_TRUE(log.Has("You probably want to handle this case: 5"));
  f.screen.m_nCurrentStep = 23;
  f.screen.m_nErrorState = 6;
  f.screen.OnDoneButtonClick();
  EXPECT_TRUE(log.Has("Unhandled error state: 6"));
  EXPECT_EQ(f.screen.m_nCurrentStep, 23);
  EXPECT_TRUE(f.menus.stack.empty());
}

// A screen whose equipment check gives a chosen answer.
// Cancelling a spell step of a new character goes back to the skills and
// leaves the caster no memorised spells past its slots; the record
// screen's level up (engine state 6) keeps them for its own flow.
TEST(ChargenFlow, CancellingASpellStepPrunesTheMemorisedSpells) {
  struct Case {
    int32_t step, state;
    int32_t stepAfter;
    size_t wizard;
  } cases[] = {{11, 1, 9, 1}, {12, 1, 9, 1}, {11, 6, 11, 3}, {13, 1, 9, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.step) + "/" + std::to_string(k.state));
    Chargen f;
    f.Spec().m_Class = 1;
    auto& level = f.C().m_memorizationWizard[0];
    if (!level) level = std::make_unique<CCreatureFileMemorizedSpellLevel>();
    level->m_spells.assign(3, CCreatureFileMemorizedSpell{});
    f.C().m_derivedStats.m_wizardMemorization[0].m_countEffective = 1;
    f.screen.m_nCurrentStep = k.step;
    f.screen.m_nEngineState = k.state;
    f.screen.OnCancelButtonClick();
    EXPECT_EQ(f.screen.m_nCurrentStep, k.stepAfter);
    EXPECT_EQ(f.C().m_memorizationWizard[0]->m_spells.size(), k.wizard);
  }
}

// A screen whose equipment check and school-spell count give chosen
// answers.
struct CheckedScreen : CScreenCreateChar {
  int32_t CheckEquipmentForClass(uint8_t, uint8_t, uint8_t, bool, uint32_t, uint32_t) override { return answer; }
  int32_t CountSchoolSpells(int32_t) override { return schoolSpells; }
  int32_t answer = 0;
  int32_t schoolSpells = 0;
};

// The spell steps' done: no extra spell left, and a specialist takes one
// of its school's spells where the level offers any (learning at 11, for
// any kit; memorising at 12 and 26, for a wizard school's kit of its own
// class that is no dual-class target).
TEST(ChargenFlow, TheSpellStepsAskASpecialistForOneSpellOfItsSchool) {
  struct Case {
    int32_t step;
    uint32_t kit;
    int32_t count, chosen, extra, dualTarget;
    bool done;
  } cases[] = {
      {11, 0x4000, 3, 0, 0, 0, true},      {11, 0x40, 3, 0, 0, 0, false},     {11, 0x40, 3, 1, 0, 0, true},
      {11, 0x40, 0, 0, 0, 0, true},        {11, 0x40, 3, 1, 1, 0, false},     {12, 0x40, 2, 0, 0, 0, false},
      {12, 0x2000, 2, 1, 0, 0, true},      {12, 0x40, 2, 0, 0, 2, true},      {12, 0x1, 2, 0, 0, 0, true},
      {26, 0x80000040, 2, 0, 0, 0, true},  {26, 0x100, 2, 0, 0, 0, false},    {12, 0x4000, 2, 0, 1, 0, false},
      {13, 0x40, 2, 0, 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.step) + " kit " + std::to_string(k.kit));
    Chargen f;
    f.C().m_baseStats.SetU16(CCreatureFileHeader::kKit, uint16_t(k.kit >> 16));
    f.C().m_baseStats.SetU16(CCreatureFileHeader::kKit + 2, uint16_t(k.kit));
    CheckedScreen screen;
    screen.m_nSpriteId = f.screen.m_nSpriteId;
    screen.m_nCurrentStep = k.step;
    screen.schoolSpells = k.count;
    screen.m_nSchoolSpellsLearned = screen.m_nSchoolSpellsMemorized = k.chosen;
    screen.m_nExtraSpells = uint8_t(k.extra);
    screen.m_nDualClassTarget = k.dualTarget;
    EXPECT_EQ(screen.IsDoneButtonClickable(), k.done);
  }
}

// Finishing a level up: an unusable item (1) or a quick weapon past the
// class's slots (3) asks in the two-button popup, whose buttons come back
// through step 23 with the error state; an item that cannot come off (2)
// only informs.
TEST(ChargenFlow, ALevelUpWithEquipmentItCannotUseAsksOrInforms) {
  struct Case {
    int32_t answer;
    int32_t step, errorState;
    std::string shown;
  } cases[] = {
      {1, 23, 2, "popup2Button(15729540,LEVEL_UP_BUTTON,function,CANCEL_BUTTON,function)"},
      {3, 23, 8, "popup2Button(15729674,LEVEL_UP_BUTTON,function,CANCEL_BUTTON,function)"},
      {2, 28, 0, "popupInfo(15729512)"},
      {0, 28, 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    Chargen f;
    f.Lua("shown = '' "
          "function popup2Button(s, a, b, c, d) shown = 'popup2Button(' .. s .. ',' .. a .. ',' .. type(b) .. ',' .. c .. "
          "',' .. type(d) .. ')' end "
          "function popupInfo(s) shown = 'popupInfo(' .. s .. ')' end");
    CheckedScreen screen;
    screen.answer = k.answer;
    screen.m_nSpriteId = f.screen.m_nSpriteId;
    screen.m_nEngineState = 6;
    screen.m_nCurrentStep = 28;
    screen.m_bNoHLAAvailable = 1;  // nothing left to choose: done is enabled
    screen.OnDoneButtonClick();
    EXPECT_EQ(screen.m_nCurrentStep, k.step);
    EXPECT_EQ(screen.m_nErrorState, k.errorState);
    EXPECT_EQ(f.Eval("shown"), k.shown);
    f.Lua("shown = nil popup2Button = nil popupInfo = nil");
  }
}

TEST(ChargenFlow, TheAdvancedButtonIsOnlyForTheFirstAndLastStepsOfAPlainGame) {
  Chargen f;
  struct Case {
    int32_t state, step;
    bool clickable;
  } cases[] = {{1, 0, true}, {1, 18, true}, {1, 3, false}, {7, 0, true}, {2, 0, false}, {5, 18, false}};
  for (const Case& k : cases) {
    f.screen.m_nEngineState = k.state;
    f.screen.m_nCurrentStep = k.step;
    EXPECT_EQ(f.screen.IsAdvancedButtonClickable(), k.clickable) << k.state << "/" << k.step;
  }
}

}  // namespace
}  // namespace vortan::testing
