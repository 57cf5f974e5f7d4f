// Character generation's identity: the gender toggle and tokens, class and kit clicks, the class's animation and the mage-to-fighter dual class.
#include <gtest/gtest.h>

#include "ChargenTestSupport.h"

namespace vortan::testing {
namespace {

TEST(ChargenIdentity, ClickingTheChosenGenderAgainChoosesNoneButKeepsItsByteAndTokens) {
  Chargen f;
  f.screen.OnGenderSelectButtonClick(2);
  EXPECT_EQ(f.Spec().m_Gender, 2);
  EXPECT_EQ(f.talk.talk.GetSelectedFile(), 1);
  EXPECT_EQ(f.Eval("createCharGenderHelp"), std::to_string(0xF0015B));
  CString token;
  EXPECT_TRUE(f.talk.talk.m_tokens.Lookup("PRO_MASTERMISTRESS", token));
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
  EXPECT_EQ(f.talk.talk.GetSelectedFile(), 0);
  EXPECT_EQ(f.Eval("createCharGenderHelp"), "4294967295");
  EXPECT_EQ(f.Spec().m_Gender, 3);
}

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

TEST(ChargenIdentity, TheClassGivesTheCharactersAnimation) {
  struct Case {
    uint8_t cls, race, gender;
    uint16_t animation;
  } cases[] = {{1, 1, 1, 0x6200}, {19, 2, 2, 0x6211}, {2, 4, 1, 0x6102}, {18, 5, 2, 0x6113},
               {4, 6, 1, 0x6304}, {20, 7, 1, 0x6505}, {3, 1, 2, 0x6010}, {11, 153, 1, 0x6001}};
  for (const Case& k : cases) {
    Chargen f;
    f.Spec().m_Class = k.cls;
    f.Spec().m_Race = k.race;
    f.Spec().m_Gender = k.gender;
    f.screen.ApplyClass(f.C());
    EXPECT_EQ(f.C().m_baseStats.U16(CCreatureFileHeader::kAnimationID), k.animation) << int(k.cls);
  }
}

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
  f.C().GetLiveStats().SetClassLevel(1, 1, 5);
  f.screen.CommitDualClass(f.C(), 2);
  EXPECT_EQ(f.Spec().m_Class, 7);
  EXPECT_EQ(f.C().m_baseStats.U32(CCreatureFileHeader::kXP), 0u);
  const CCreatureStats& s = f.C().GetLiveStats();
  EXPECT_EQ(s.GetClassLevel(7, 2), 1);
  EXPECT_EQ(s.GetClassLevel(7, 1), 5);
  EXPECT_NE(f.C().m_baseStats.U32(CCreatureFileHeader::kFlags) & 0x10, 0u);
  EXPECT_EQ(f.C().m_baseStats.U16(CCreatureFileHeader::kAnimationID) & 0x0F00, 0x100);
  }
  // A pair outside the table only marks the old class.
  Chargen g;
  g.Spec().m_Class = 4;
  g.screen.CommitDualClass(g.C(), 11);
  EXPECT_EQ(g.Spec().m_Class, 4);
  EXPECT_NE(g.C().m_baseStats.U32(CCreatureFileHeader::kFlags) & 0x40, 0u);
}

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
