// Character generation's identity: the gender toggle and tokens, class and kit clicks, the class's animation and lore, the appearance preparation's items and the dual class.
#include <gtest/gtest.h>

#include "game/ButtonArray.h"
#include "ChargenTestSupport.h"
#include "game/GameServices.h"
#include "net/MultiplayerSession.h"
#include "rules/records/CItemInstance.h"

namespace vortan::testing {
namespace {

// Drives the character generation screen over a fresh Chargen fixture and reads the results back
// from the character, the rule tables' effects and the script values. Button clicks record a
// choice in the character's Spec, or in the screen's dual-class target. ApplyClass then turns the
// choice into base statistics, and PrepareAppearance hands out weapon and innate powers and may
// clear items. CommitDualClass merges a second class into the first, while StripOldClassFeatures
// drops what neither class uses. Tests fill the tables and attach resources before the screen
// call, then undo engine mode, services and attached resources, which live outside the fixture.
TEST(ChargenIdentity, ClickingTheChosenGenderAgainChoosesNoneButKeepsItsByteAndTokens) {
  Chargen f;
  f.screen.OnGenderSelectButtonClick(2);
  EXPECT_EQ(f.Spec().m_Gender, 2);
  EXPECT_EQ(f.talk.talk.GetSelectedFile(), 1);
  EXPECT_EQ(f.Eval("createCharGenderHelp"), std::to_string(0xF0015B));
  CString token;
  EXPECT_TRUE(f.talk.talk.m_tokens.Lookup("PRO_MASTERMISTRESS", token));
  // The second click on the same value clears only the choice in Spec. The byte in the base
  // statistics stays 2 and the talk file stays 1, so the two gender values differ here, and it is
  // the cleared choice that goes with a disabled Done button.
  f.screen.OnGenderSelectButtonClick(2);
  EXPECT_EQ(f.Spec().m_Gender, 0);
  EXPECT_EQ(f.C().m_baseStats.U8(CScreenCreateChar::kGenderField), 2);
  EXPECT_EQ(f.talk.talk.GetSelectedFile(), 1);
  EXPECT_FALSE(f.screen.IsDoneButtonClickable());
  f.screen.OnGenderSelectButtonClick(1);
  EXPECT_EQ(f.talk.talk.GetSelectedFile(), 0);
  EXPECT_EQ(f.Eval("createCharGenderHelp"), std::to_string(0xF001A8));
  // Any other value: no flag change and the "none" help.
  f.screen.OnGenderSelectButtonClick(3);
  // File 0 is left over from the click on 1 above, which shows that 3 did not touch it. The help
  // reads 4294967295, which is -1 printed as an unsigned 32-bit number.
  EXPECT_EQ(f.talk.talk.GetSelectedFile(), 0);
  EXPECT_EQ(f.Eval("createCharGenderHelp"), "4294967295");
  EXPECT_EQ(f.Spec().m_Gender, 3);
}

// The current step decides where a class click lands: step 4 writes the character's class and sets
// the kit word to 0x4000, step 24 writes only the dual-class target, and step 7 writes neither.
// Each expected value differs from the class just clicked wherever the click must be ignored, so a
// stray write would show.
TEST(ChargenIdentity, AClassClickClearsTheKitOnlyInTheClassStep) {
  Chargen f;
  f.screen.OnKitSelectButtonClick(1);
  f.screen.m_nCurrentStep = 4;
  f.screen.OnClassSelectButtonClick(2);
  EXPECT_EQ(f.C().GetKitWord(), 0x4000u);
  EXPECT_EQ(f.Spec().m_Class, 2);
  f.screen.m_nCurrentStep = 24;
  f.screen.OnClassSelectButtonClick(3);
  EXPECT_EQ(f.Spec().m_Class, 2);
  EXPECT_EQ(f.screen.m_nDualClassTarget, 3);
  f.screen.m_nCurrentStep = 7;
  f.screen.OnClassSelectButtonClick(1);
  EXPECT_EQ(f.Spec().m_Class, 2);
  EXPECT_EQ(f.screen.m_nDualClassTarget, 3);
}

// The choices outlive the state refreshes that follow them.
TEST(ChargenIdentity, TheChosenIdentitySurvivesTheClasssStateRefresh) {
  Chargen f;
  f.screen.OnGenderSelectButtonClick(2);
  f.screen.OnRaceSelectButtonClick(5);
  // Step 4 has to be set before the class click, since the click reaches Spec only in that step.
  f.screen.m_nCurrentStep = 4;
  f.screen.OnClassSelectButtonClick(4);
  f.screen.OnAlignmentSelectButtonClick(0x22);
  f.screen.ApplyClass(f.C());
  f.C().RefreshState();
  EXPECT_EQ(f.Spec().m_Gender, 2);
  EXPECT_EQ(f.Spec().m_Race, 5);
  EXPECT_EQ(f.Spec().m_Class, 4);
  EXPECT_EQ(f.Spec().m_Alignment, 0x22);
}

// The expected number is built digit by digit. The class picks the hundreds, gender 2 adds 0x10
// and the race picks the last digit. For class 18, race 5 and gender 2 that is 0x6000 + 0x100 +
// 0x10 + 3 = 0x6113. Race 153 shares the last digit 1 with race 2.
TEST(ChargenIdentity, TheClassGivesTheCharactersAnimation) {
  struct Case {
    uint8_t cls, race, gender;
    uint16_t animation;
  } cases[] = {{1, 1, 1, 0x6200}, {19, 2, 2, 0x6211}, {2, 4, 1, 0x6102}, {18, 5, 2, 0x6113},
               {4, 6, 1, 0x6304}, {20, 7, 1, 0x6505}, {3, 1, 2, 0x6010}, {11, 153, 1, 0x6001}};
  for (const Case& k : cases) {
    // A new fixture for each row keeps one class's results from leaking into the next.
    Chargen f;
    f.Spec().m_Class = k.cls;
    f.Spec().m_Race = k.race;
    f.Spec().m_Gender = k.gender;
    f.screen.ApplyClass(f.C());
    EXPECT_EQ(f.C().m_baseStats.U16(CCreatureFileHeader::kAnimationID), k.animation) << int(k.cls);
  }
}

TEST(ChargenIdentity, TheClassGivesLoreByItsLevel) {
  Chargen f;
  f.game->m_rules.Table(RuleTable::Lore).LoadText("2DA V1.0\n0\n RATE\nTHIEF 10\nFIGHTER 1\n");
  // Level 2 needs 1250 experience in this table, so the character stays at level 1.
  f.game->m_rules.Table(RuleTable::XPLevel).LoadText("2DA V1.0\n0\n 1 2\nTHIEF 0 1250\n");
  f.Spec().m_Class = 4;
  f.screen.ApplyClass(f.C());
  // The level is asserted first because the lore depends on it: a rate of 10 at level 1 gives the
  // 10 expected below. With another level the lore check would say nothing about the rate.
  ASSERT_EQ(f.C().m_baseStats.U8(CCreatureFileHeader::kLevels), 1);
  EXPECT_EQ(f.C().m_baseStats.U8(0x066), 10);
}

// The starting weapon of the class, an item of strength 15 at least: in the
// first weapon slot when the character is that strong, else in the first
// free backpack slot; a class whose row says "*" gets none.
TEST(ChargenIdentity, TheStartingWeaponIsReadiedOnlyWhenTheCharacterMeetsItsMinimums) {
  struct Case {
    uint8_t cls, strength;
    int slot;
  } cases[] = {{2, 15, 35}, {2, 14, 18}, {1, 18, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.cls) + "/" + std::to_string(k.strength));
    Chargen f;
    AttachItem("CGSWORD", R"({"type": 20, "min_str": 15, "abilities": [{"type": 1}]})");
    f.game->m_rules.Table(RuleTable::STWEAPON).LoadText("2DA V1.0\n*\n WEAPON\nFIGHTER CGSWORD\nMAGE *\n");
    f.Spec().m_Class = k.cls;
    f.SetAbilities({k.strength, 10, 10, 10, 10, 10});
    f.screen.PrepareAppearance(f.C());
    // Both slots are checked in every case, so a weapon placed in the wrong one, or in both, fails
    // as well. The slot -1 matches neither and therefore demands that both are empty.
    for (int slot : {35, 18}) {
      CItemInstance* item = f.C().m_equipment[slot].get();
      EXPECT_EQ(item != nullptr, slot == k.slot) << slot;
      if (item != nullptr) {
        EXPECT_EQ(std::string(item->GetResRef().ToString().GetString()), "CGSWORD");
      }
    }
    // The creature is released before the resource is unloaded, because its slots may still own an
    // item made from that resource.
    f.ReleaseCreature();
    dimmUnloadResource(dimmFindResource(CResRef("CGSWORD"), 1005, false));
  }
}

// In a session whose import rule keeps no items (bit 4 clear) the
// character's own items go before the appearance step; with the bit they
// stay. A plain game keeps them too.
TEST(ChargenIdentity, ASessionThatKeepsNoImportedItemsClearsTheCharactersItems) {
  struct Case {
    bool session;
    int32_t import;
    bool kept;
  } cases[] = {{true, 3, false}, {true, 7, true}, {false, 3, true}};
  // The rule value 3 has bits 1 and 2 set but not bit 4, while 7 has all three. The last case
  // repeats the 3 without a session to show that the rule alone clears nothing.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.session) + "/" + std::to_string(k.import));
    Chargen f;
    AttachItem("CGRING", R"({"type": 10})");
    CMultiplayerSession session;
    session.m_bSessionActive = 1;
    GameServices services;
    services.game = f.game.get();
    services.session = k.session ? &session : nullptr;
    SetGameServicesForTest(&services);
    f.game->m_sessionSettings.m_nImportCharacter = k.import;
    f.C().m_equipment[20] = std::make_unique<CItemInstance>(CResRef("CGRING"), 1, 0, 0, 0, 0);
    f.screen.PrepareAppearance(f.C());
    EXPECT_EQ(f.C().m_equipment[20] != nullptr, k.kept);
    // The services and the session are locals of this loop body, so the global pointer has to be
    // cleared before they go out of scope.
    SetGameServicesForTest(nullptr);
    f.ReleaseCreature();
    dimmUnloadResource(dimmFindResource(CResRef("CGRING"), 1005, false));
  }
}

// Non-zero imported hit points make ApplyClass leave the abilities alone. The stored ability still
// goes from 14 to 255 in that call, without the 14 reaching the character.
TEST(ChargenIdentity, AnImportedCharacterKeepsItsAbilitiesThroughTheClass) {
  Chargen f;
  f.Spec().m_Class = 2;
  f.Spec().m_Race = 1;
  f.SetAbilities({3, 3, 3, 3, 3, 3});
  f.screen.m_abStoredAbility[0] = 14;
  f.screen.m_nImportedHitPoints = 25;
  f.screen.ApplyClass(f.C());
  EXPECT_EQ(f.C().m_baseStats.U8(CScreenCreateChar::kAbilityField[0]), 3);
  EXPECT_EQ(f.screen.m_abStoredAbility[0], 255);
  // With the hit points back at zero the same call replaces the 3, so it is this field, not the
  // class or race, that protects an imported character's abilities.
  f.screen.m_nImportedHitPoints = 0;
  f.screen.ApplyClass(f.C());
  EXPECT_NE(f.C().m_baseStats.U8(CScreenCreateChar::kAbilityField[0]), 3);
}

TEST(ChargenIdentity, AMageDualClassedIntoAFighterKeepsItsMageLevelAndStartsAFighterAtOne) {
  {
  Chargen f;
  f.Spec().m_Class = 1;
  f.Spec().m_Race = 1;
  f.C().m_baseStats.SetU32(CCreatureFileHeader::kXP, 9000);
  f.C().m_baseStats.SetU8(CCreatureFileHeader::kLevels, 5);
  // The live statistics hold class levels apart from the base statistics' bytes, so the test sets
  // the mage level 5 in both.
  f.C().GetLiveStats().SetClassLevel(1, 1, 5);
  f.screen.CommitDualClass(f.C(), 2);
  EXPECT_EQ(f.Spec().m_Class, 7);
  EXPECT_EQ(f.C().m_baseStats.U32(CCreatureFileHeader::kXP), 0u);
  const CCreatureStats& s = f.C().GetLiveStats();
  // The merged class 7 is asked for each half by its single class: the new fighter half starts at
  // 1 and the mage half keeps its 5.
  EXPECT_EQ(s.GetClassLevel(7, 2), 1);
  EXPECT_EQ(s.GetClassLevel(7, 1), 5);
  // The flag bit names the class left behind: 0x10 here for class 1, and 0x40 in the last part of
  // this test for class 4.
  EXPECT_NE(f.C().m_baseStats.U32(CCreatureFileHeader::kFlags) & 0x10, 0u);
  EXPECT_TRUE(f.C().IsDualClassed());
  EXPECT_EQ(f.C().GetFormerClass(), 1);
  // Only the class digit of the animation is compared. It is now 1, the fighter's, although the
  // character came from a mage.
  EXPECT_EQ(f.C().m_baseStats.U16(CCreatureFileHeader::kAnimationID) & 0x0F00, 0x100);
  }
  // The stars chosen for the new class (the upper field) become the
  // current ones, and the old class's move up.
  {
  Chargen f;
  f.Spec().m_Class = 1;
  f.C().SetProficiency(89, 1, true);
  f.C().SetProficiencyUpper(89, 2, true);
  f.screen.CommitDualClass(f.C(), 2);
  EXPECT_EQ(f.C().GetProficiency(89), 2);
  EXPECT_EQ(f.C().GetProficiencyUpper(89), 1);
  }
  // A pair outside the table only marks the old class.
  Chargen g;
  g.Spec().m_Class = 4;
  g.screen.CommitDualClass(g.C(), 11);
  EXPECT_EQ(g.Spec().m_Class, 4);
  EXPECT_NE(g.C().m_baseStats.U32(CCreatureFileHeader::kFlags) & 0x40, 0u);
}

// A cleric or druid target learns the level-1 priest spells of its own kind
// that load, suit its alignment and are not hidden; other priest targets
// learn none here.
TEST(ChargenIdentity, ADualClassIntoAPriestLearnsTheFirstLevelSpellsOfItsKind) {
  struct Case {
    uint8_t from, target;
    const char* known;
  } cases[] = {{2, 3, "SPPR101 SPPR102"}, {2, 11, "SPPR101 SPPR103"}, {3, 12, ""}, {4, 2, ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.from) + " -> " + std::to_string(k.target));
    Chargen f;
    // The row gives six for level 1, one more than the five spells attached below, so the count
    // cannot be what keeps a spell out.
    f.game->m_rules.Table(RuleTable::SPELLS).LoadText("2DA V1.0\n0\n 1 2\nPRIEST 6 0\n");
    f.game->m_rules.Table(RuleTable::HIDESPL).LoadText(
        "2DA V1.0\n1\n IS_HIDDEN IS_REMOVED\nSPPR101 0 0\nSPPR102 0 0\nSPPR103 0 0\nSPPR104 1 0\n"
        "SPPR105 0 0\n");
    AttachSpell("SPPR101", R"({"type": 2, "level": 1})");
    AttachSpell("SPPR102", R"({"type": 2, "level": 1, "exclusion": 2147483648})");  // not for druids
    AttachSpell("SPPR103", R"({"type": 2, "level": 1, "exclusion": 1073741824})");  // not for clerics
    AttachSpell("SPPR104", R"({"type": 2, "level": 1})");                           // hidden
    AttachSpell("SPPR105", R"({"type": 2, "level": 1, "exclusion": 4})");           // no good
    f.Spec().m_Class = k.from;
    // Alignment 0x11 is lawful good, which is why the exclusion value 4 on SPPR105 rules that
    // spell out in every case.
    f.Spec().m_Alignment = 0x11;
    f.screen.CommitDualClass(f.C(), k.target);
    // Joining the names into one string makes the comparison cover order and duplicates as well as
    // membership. A cleric target ends with "SPPR101 SPPR102", a druid target with "SPPR101
    // SPPR103".
    std::string known;
    for (const CCreatureFileKnownSpell& s : f.C().m_knownSpellsPriest[0])
      known += (known.empty() ? "" : " ") + std::string(CResRef(s.m_spell).ToString().GetString());
    EXPECT_EQ(known, k.known);
    f.ReleaseCreature();
    for (const char* name : {"SPPR101", "SPPR102", "SPPR103", "SPPR104", "SPPR105"})
      dimmUnloadResource(dimmFindResource(CResRef(name), 1006, false));
  }
}

// The selected character's new class reaches the action bar.
TEST(ChargenIdentity, TheDualClassUpdatesTheActionBarOfTheSelectedCharacter) {
  Chargen f;
  f.Spec().m_Class = 2;
  f.game->m_selectionGroup.InsertInPartyOrder(f.C().m_id);
  // 999 serves as a marker: the test asks only that the state changes, not which state the new
  // class brings.
  f.game->GetButtonArray().m_nState = 999;
  f.screen.CommitDualClass(f.C(), 1);
  EXPECT_NE(f.game->GetButtonArray().m_nState, 999);
  f.game->m_selectionGroup.RemoveAll();
}

// The main character's innate powers come in a new single-player game, or
// in a named campaign that keeps them; never for another slot.
TEST(ChargenIdentity, TheMainCharacterGetsItsInnatePowersInANewGameOrACampaignThatKeepsThem) {
  struct Case {
    int32_t mode;
    const char* keep;  // the campaign's KEEP_POWERS cell, null for no campaign
    int32_t slot;
    bool powers;
  } cases[] = {{1, nullptr, 0, true},  {0, nullptr, 0, false}, {0, "1", 0, true},
               {0, "0", 0, false},     {1, nullptr, 1, false}, {0, "1", 2, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.mode) + "/" + (k.keep ? k.keep : "-") + "/" + std::to_string(k.slot));
    Chargen f;
    // The spells are attached in every case, including those that expect no powers, so an empty
    // list there comes from the rule and not from a spell that failed to load.
    for (const char* name : {"SPIN101", "SPIN102", "SPIN103", "SPIN104", "SPIN105", "SPIN106", "SPIN200", "SPIN201",
                             "SPIN202", "SPIN203"})
      AttachSpell(name, R"({"type": 4, "level": 1})");
    if (k.keep != nullptr) {
      f.game->m_rules.Table(RuleTable::CAMPAIGN).LoadText(std::string("2DA V1.0\n0\n KEEP_POWERS\nSIDEQ ") + k.keep + "\n");
      f.game->m_activeCampaignName = "SIDEQ";
      f.game->m_bCampaignSet = 1;
    }
    SetEngineMode(k.mode);
    f.screen.m_nCharacterSlot = k.slot;
    f.screen.PrepareAppearance(f.C());
    EXPECT_EQ(!f.C().m_knownSpellsInnate.empty(), k.powers);
    // The engine mode is global and would carry over into later cases and tests if it were not put
    // back to 0.
    SetEngineMode(0);
    f.game->m_activeCampaignName.clear();
    f.game->m_bCampaignSet = 0;
    f.ReleaseCreature();
    for (const char* name : {"SPIN101", "SPIN102", "SPIN103", "SPIN104", "SPIN105", "SPIN106", "SPIN200", "SPIN201",
                             "SPIN202", "SPIN203"})
      dimmUnloadResource(dimmFindResource(CResRef(name), 1006, false));
  }
}

// Memorised spells past the slots go where neither class casts them.
TEST(ChargenIdentity, TheOldClassesMemorisedSpellsArePrunedUnlessEitherClassCastsThem) {
  // Each level starts with three memorised spells and one effective slot. Pruning cuts the list to
  // the slots, giving 1 rather than 0, and a kept list stays at 3. Going from 1 to 2 keeps the
  // wizard spells through the old class, and from 2 to 1 through the new one.
  struct Case {
    uint8_t cls, target;
    size_t wizard, priest;
  } cases[] = {{2, 4, 1, 1}, {1, 2, 3, 1}, {2, 1, 3, 1}, {2, 5, 3, 1}, {19, 4, 3, 1},
               {3, 2, 1, 3}, {2, 11, 1, 3}, {6, 4, 1, 3}, {2, 12, 1, 3}, {21, 2, 1, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.cls) + " to " + std::to_string(k.target));
    Chargen f;
    f.Spec().m_Class = k.cls;
    for (bool wizard : {true, false}) {
      auto& level = wizard ? f.C().m_memorizationWizard[0] : f.C().m_memorizationPriest[0];
      // A creature may have no entry for this level yet, so one is made before the spells are
      // filled in.
      if (!level) level = std::make_unique<CCreatureFileMemorizedSpellLevel>();
      level->m_spells.assign(3, CCreatureFileMemorizedSpell{});
      (wizard ? f.C().m_derivedStats.m_wizardMemorization[0] : f.C().m_derivedStats.m_priestMemorization[0])
          .m_countEffective = 1;
    }
    f.screen.StripOldClassFeatures(f.C(), k.target, false);
    EXPECT_EQ(f.C().m_memorizationWizard[0]->m_spells.size(), k.wizard);
    EXPECT_EQ(f.C().m_memorizationPriest[0]->m_spells.size(), k.priest);
  }
}

// Either class is enough to keep a feature, the old one included: class 4 going to 2 keeps its
// thief skills just as 2 going to 4 does. The racial enemy is kept only in the two cases that
// involve class 12. What is dropped becomes 0 for a skill but 255 for the enemy.
TEST(ChargenIdentity, TheOldClassesFeaturesGoUnlessTheNewClassKeepsThem) {
  struct Case {
    uint8_t cls, target;
    bool skillsKept, enemyKept;
  } cases[] = {{2, 12, true, true}, {4, 2, true, false}, {2, 4, true, false}, {12, 2, true, true},
               {2, 1, false, false}, {2, 20, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.cls) + " to " + std::to_string(k.target));
    Chargen f;
    f.Spec().m_Class = k.cls;
    f.C().SetThiefSkill(1, 40);
    f.C().m_baseStats.SetU8(CScreenCreateChar::kRacialEnemyField, 140);
    f.screen.StripOldClassFeatures(f.C(), k.target, false);
    EXPECT_EQ(f.C().GetThiefSkill(1, 0, true), k.skillsKept ? 40 : 0);
    EXPECT_EQ(f.C().m_baseStats.U8(CScreenCreateChar::kRacialEnemyField), k.enemyKept ? 140 : 255);
  }
}

}  // namespace
}  // namespace vortan::testing
