// Character generation's choice lists: races with holes, classes without fallen rows, dual-class candidates, kits, alignments and racial enemies.
#include <gtest/gtest.h>

#include "ChargenTestSupport.h"
#include "screens/frontend/chargen/Chargen_local.h"

namespace vortan::testing {
namespace {

TEST(ChargenLists, TheRaceListLeavesAHoleForARowWithoutHelp) {
  Chargen f;
  f.screen.BuildRaceList();
  EXPECT_EQ(f.Ids("races"), "1:1 3:5");
  EXPECT_EQ(f.Eval("chargen.races[3].name") + "/" + f.Eval("chargen.races[3].desc"), "102/202");
}

TEST(ChargenLists, TheClassListOffersTrueClassesOfTheRaceButNeverAFallenOne) {
  Chargen f;
  f.Spec().m_Race = 1;
  f.screen.BuildClassList(f.C());
  // The fallen paladin and the kit row (its hexadecimal id reads as 0) are left out.
  EXPECT_EQ(f.Ids("class"), "1:1 2:2 3:3 4:4 5:12 6:6 7:19");
  EXPECT_EQ(f.Eval("chargen.class[6].name"), "306");
  f.Spec().m_Race = 5;
  f.screen.BuildClassList(f.C());
  EXPECT_EQ(f.Ids("class"), "1:2 2:3 3:4");
}

TEST(ChargenLists, ADualClassCandidateNeedsTheTablesAndItsAbilities) {
  Chargen f;
  f.Spec().m_Race = 1;
  f.Spec().m_Class = 2;
  f.Spec().m_Alignment = 0x22;
  f.SetAbilities({15, 15, 10, 15, 15, 10});
  f.screen.BuildDualClassList(f.C());
  // Fighter to fighter is not allowed by its row; a druid has no table row.
  EXPECT_EQ(f.Ids("class"), "1:3 2:1 3:4");
  EXPECT_EQ(f.Eval("chargen.class[2].desc"), std::to_string(0xF00144));
  // One point below a candidate's minimum removes it.
  f.SetAbilities({15, 15, 10, 14, 15, 10});
  f.screen.BuildDualClassList(f.C());
  EXPECT_EQ(f.Ids("class"), "1:3 2:4");
  // An alignment the candidate does not allow removes it too.
  f.Spec().m_Alignment = 0x11;
  f.screen.BuildDualClassList(f.C());
  EXPECT_EQ(f.Ids("class"), "1:3");
}

TEST(ChargenLists, TheKitListMarksTheTrueClassForACharacterWithoutKit) {
  Chargen f;
  f.Spec().m_Race = 1;
  f.Spec().m_Class = 2;
  f.C().m_baseStats.SetU32(CCreatureFileHeader::kKit, 0x40000000);  // 0x4000 in the high half
  ASSERT_EQ(f.C().GetKitWord(), 0x4000u);
  f.Lua("currentChargenKit = 9");
  f.screen.BuildKitList(f.C());
  EXPECT_EQ(f.Ids("kit"), "1:0 2:1");
  EXPECT_EQ(f.screen.m_nKitCount, 2);
  EXPECT_EQ(f.Eval("currentChargenKit"), "1");
  EXPECT_EQ(f.Eval("chargen.kit[1].name") + "/" + f.Eval("chargen.kit[2].name") + "/" + f.Eval("chargen.kit[2].desc"),
            "302/501/503");
  // The berserker is its kit.
  f.screen.OnKitSelectButtonClick(1);
  f.screen.BuildKitList(f.C());
  EXPECT_EQ(f.Eval("currentChargenKit"), "2");
  // In the skills step the kit's alignment counts: berserkers are chaotic.
  f.Spec().m_Alignment = 0x11;
  f.screen.m_nCurrentStep = 9;
  f.screen.BuildKitList(f.C());
  EXPECT_EQ(f.Ids("kit"), "1:0");
  // A race without a kit table has no kits.
  f.Spec().m_Class = 1;
  f.Spec().m_Race = 5;
  f.screen.BuildKitList(f.C());
  EXPECT_EQ(f.Ids("kit"), "");
  EXPECT_EQ(f.screen.m_nKitCount, 0);
}

TEST(ChargenLists, KitCellsAreCheckedHexadecimal) {
  struct Case {
    int32_t index;
    uint32_t kit;
  } cases[] = {{1, 0x4001}, {2, 0x4000}, {0, 0x4000}, {-3, 0x4000}, {9, 0}};
  Chargen f;
  for (const Case& k : cases) {
    f.screen.OnKitSelectButtonClick(k.index);
    EXPECT_EQ(f.C().GetKitWord(), k.kit) << k.index;
  }
  uint32_t v = 0;
  for (const char* bad : {"", "0x", "12g", "0x123456789", "- 1", "1 2"}) EXPECT_FALSE(chargen::ParseKitValue(bad, v)) << bad;
  EXPECT_TRUE(chargen::ParseKitValue(" 0xC0000000 ", v));
  EXPECT_EQ(v, 0xC0000000u);
}

TEST(ChargenLists, AlignmentsComeMoralAxisFirst) {
  Chargen f;
  f.Spec().m_Class = 2;
  f.screen.BuildAlignmentList(f.C());
  EXPECT_EQ(f.Ids("alignment"), "1:17 2:33 3:49 4:18 5:34 6:50 7:19 8:35 9:51");
  EXPECT_EQ(f.Eval("chargen.alignment[1].name"), std::to_string(CGameRules::GetAlignmentNameStrref(0x11)));
  f.Spec().m_Class = 4;
  f.screen.BuildAlignmentList(f.C());
  EXPECT_EQ(f.Ids("alignment"), "1:18 2:34 3:50 4:19 5:35 6:51");
}

TEST(ChargenLists, TheRacialEnemyMarkFollowsTheLastMatchingRowAndStaysForNone) {
  Chargen f;
  f.screen.PrepareHatedRace(f.C());
  EXPECT_EQ(f.C().m_baseStats.U8(CScreenCreateChar::kRacialEnemyField), 255);
  EXPECT_EQ(f.screen.m_nHatedRaceCount, 3);
  f.Lua("currentChargenHatedRace = 7");
  f.screen.BuildHatedRaceList(f.C());
  EXPECT_EQ(f.Ids("hatedRace"), "1:140 2:141 3:140");
  EXPECT_EQ(f.Eval("currentChargenHatedRace"), "7");
  f.screen.OnRacialEnemySelectButtonClick(140);
  f.screen.BuildHatedRaceList(f.C());
  EXPECT_EQ(f.Eval("currentChargenHatedRace"), "3");
  // An imported character keeps its enemy.
  f.screen.m_nImportedHitPoints = 12;
  f.screen.PrepareHatedRace(f.C());
  EXPECT_EQ(f.C().m_baseStats.U8(CScreenCreateChar::kRacialEnemyField), 140);
}

TEST(ChargenLists, BuildersLeaveTheLuaStackAndNeedTheUiTable) {
  Chargen f;
  f.Spec().m_Race = 1;
  f.Spec().m_Class = 2;
  const int top = lua_gettop(LuaState());
  f.screen.BuildRaceList();
  f.screen.BuildClassList(f.C());
  f.screen.BuildKitList(f.C());
  f.screen.BuildAlignmentList(f.C());
  f.screen.UpdateAbilityTable(f.C());
  EXPECT_EQ(lua_gettop(LuaState()), top);
  f.Lua("chargen = nil");
  f.screen.BuildRaceList();
  f.screen.UpdateAbilityTable(f.C());
  EXPECT_EQ(f.Eval("chargen"), "nil");
  EXPECT_EQ(lua_gettop(LuaState()), top);
}

}  // namespace
}  // namespace vortan::testing
