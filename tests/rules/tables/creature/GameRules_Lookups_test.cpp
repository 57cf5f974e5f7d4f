// Look-ups that read or write a creature or ask the game object: default colours, dialog files and seven-eyes rows.
#include <gtest/gtest.h>

#include <string>

#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/GameRulesLookupsFixture.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace {

using namespace vortan::testing;

TEST_F(GameRulesLookups, DefaultColorsAndDialogFiles) {
  Attach2DA("CLASCOLR", "0", "FIGHTER KENSAI", "METAL 1 11\nMINOR_CLOTH 2 12\nMAIN_CLOTH 3 13\nLEATHER 5 15\nARMOR 6 16\n");
  Attach2DA("RACECOLR", "0", "DWARF", "SKIN 44\nHAIR 77\n");
  Attach2DA("INTERDIA", "*", "FILE 25FILE", "ANN ANNDLG ANN25\n");
  Attach2DA("PDIALOG", "*",
            "POST_DIALOG_FILE JOIN_DIALOG_FILE DREAM_SCRIPT_FILE 25POST_DIALOG_FILE 25JOIN_DIALOG_FILE "
            "25DREAM_SCRIPT_FILE",
            "ANN P J D P25 J25 D25\n");
  CMerGame game;
  CGameRules rules;
  rules.SetGame(&game);
  CGameSprite c;
  c.m_liveTypeAI = CScriptObjectSpec(0, 0, 4, 2, 0, 1, 0, 1);
  c.m_kit = 0x4;
  rules.GetDefaultColors(c);
  const uint8_t want[7] = {11, 12, 13, 44, 15, 16, 77};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c.m_colors[i], want[i]) << i;
  CString file;
  EXPECT_EQ(std::string(rules.GetInteractionDialogFile(file, CString("ann"))), "ANNDLG");
  EXPECT_EQ(std::string(rules.GetJoinDialogFile(CString("ANN"))), "J");
  EXPECT_EQ(std::string(rules.GetPostDialogFile(CString("BOB"))), "*");
  game.m_bExpansionTables = 1;
  EXPECT_EQ(std::string(rules.GetInteractionDialogFile(file, CString("ANN"))), "ANN25");
  EXPECT_EQ(std::string(rules.GetJoinDialogFile(CString("ANN"))), "J25");
  EXPECT_EQ(std::string(rules.GetPostDialogFile(CString("ANN"))), "P25");
  EXPECT_EQ(std::string(rules.GetDreamScriptFile(CString("ANN"))), "D25");
}

TEST_F(GameRulesLookups, SevenEyesPatterns) {
  Attach2DA("7EYES", "*", "FLAG VALUE P1 P2 P3",
            "R0 1 100 12*3\n"
            "R1 2 200 12 Fireball\n"
            "R2 3 300 * 12\n"
            "R3 -1 400 12\n"
            "R4 300 500 12\n"
            "R5 2 600 0x10 7\n");
  CGameRules rules;
  CGameSprite c;
  for (int f : {1, 2, 3}) c.m_derivedStats.SetFlag256(f, true);
  struct Case {
    uint32_t a, b;
    const char* name;
    int32_t want;
  } cases[] = {
      {12, 3, "", 1},     // R1 before R0 from the bottom: 12 whatever B
      {16, 0, "", 5},     // hexadecimal pattern
      {7, 0, "", 5},
      {99, 0, "FIREBALL", 1},  // names in any letter case
      {99, 0, "NOTHING", -1},
  };
  for (const Case& k : cases) {
    int32_t value = 0;
    EXPECT_EQ(rules.FindSevenEyesRow(c, k.a, k.b, CString(k.name), value), k.want) << k.a << " " << k.name;
  }
  // Only flag 1 set: R0's "12*3" matches 12 with 3 only.
  CGameSprite only;
  only.m_derivedStats.SetFlag256(1, true);
  int32_t value = 0;
  EXPECT_EQ(rules.FindSevenEyesRow(only, 12, 3, CString(), value), 0);
  EXPECT_EQ(value, 100);
  EXPECT_EQ(rules.FindSevenEyesRow(only, 12, 4, CString(), value), -1);
  EXPECT_EQ(value, 100);  // the last row visited is row 0
  // Flag 3's row stops at "*"; negative and out-of-range flag numbers are never set.
  CGameSprite three;
  three.m_derivedStats.SetFlag256(3, true);
  EXPECT_EQ(rules.FindSevenEyesRow(three, 12, 0, CString(), value), -1);
  CGameSprite all;
  for (int f = 0; f < 256; ++f) all.m_derivedStats.SetFlag256(f, true);
  EXPECT_EQ(rules.FindSevenEyesRow(all, 12, 0, CString(), value), 1);  // neither R3 (-1) nor R4 (300)
}

}  // namespace
