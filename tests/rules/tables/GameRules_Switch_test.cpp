// Switch tables and the campaign-dependent tables: the column walk, campaign slots, start values and gold.
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/Random.h"
#include "rules/tables/GameRulesSeam.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesFixture.h"

namespace {

using namespace vortan::testing;

std::vector<int32_t> Numbers(const CSwitchNumberList& list) {
  std::vector<int32_t> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(CSwitchNumberList::Number(list.GetNext(p)));
  return out;
}

class GameRulesSwitch : public ::testing::Test {
 protected:
  RulesResources res_;
};

TEST_F(GameRulesSwitch, ResolvesColumnsByCriterion) {
  Attach2DA("CHAP1", "*", "0 1 2 3",
            "SWITCH RACE CLASS REPUTATION NONE\n"
            "DEFAULT 1 2 3 4\n"
            "ELF 11 12 13 14\n"
            "FIGHTER 21 22 23 24\n"
            "GOOD_REPUTATION 31 32 33 34\n"
            "BAD_REPUTATION 41 42 43 44\n"
            "GOOD_POWER NONE GPOW1 GPOW2 x\n"
            "BAD_POWER BPOW0 BPOW1 x x\n");
  Attach2DA("CHAP2", "*", "0 1", "SWITCH RACE NONE\nELF 5 6\nDWARF 7 8\n");
  Attach2DA("CHAP3", "*", "0 1", "SWITCH DEFAULT SOMETHING\nDEFAULT 9 10\n");
  CGameRules rules;
  CResRef power;
  struct Case {
    const char* table;
    uint8_t race, cls;
    uint16_t reputation;
    std::vector<int32_t> want;
    const char* power;
  } cases[] = {
      {"CHAP1", 2, 2, 10, {11, 22, 33}, "GPOW1"},  // column 0's power "NONE": the next column's
      {"CHAP1", 2, 2, 9, {11, 22, 43}, "BPOW0"},   // any other text of column 0 stays
      {"CHAP1", 1, 3, 10, {0, 0, 33}, "GPOW1"},    // rows the table lacks read the default "*" as 0
      {"CHAP2", 4, 2, 10, {7}, "*"},               // power rows missing: the default value stays
      {"CHAP3", 1, 2, 10, {9}, "*"},               // an unknown criterion ends the walk
  };
  for (const Case& c : cases) {
    auto list = rules.ResolveSwitchTable(CResRef(c.table), c.race, c.cls, c.reputation, power);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Numbers(*list), c.want) << c.table << " " << c.reputation;
    EXPECT_TRUE(power == c.power) << c.table << " " << power.ToString().GetString();
  }
}

// A table whose default value is a criterion: the walk would read "DEFAULT"
// past the last column for ever; it stops at the table's width instead.
TEST_F(GameRulesSwitch, WalkStopsAtTheTableWidth) {
  Attach2DA("LOOPY", "DEFAULT", "0", "SWITCH DEFAULT\nDEFAULT 5\nBMP PIC0\n");
  Attach2DA("SONGS", "*", "0", "SONG 12\n");
  CGameRules rules;
  CResRef power;
  auto list = rules.ResolveSwitchTable(CResRef("LOOPY"), 1, 2, 10, power);
  EXPECT_EQ(Numbers(*list), std::vector<int32_t>{5});
  EXPECT_EQ(rules.GetSongFromTable(CResRef("SONGS")), 12);
  EXPECT_EQ(rules.GetSongFromTable(CResRef("LOOPY")), -1);  // no "SONG" row: the default value
}

TEST_F(GameRulesSwitch, ListOfNames) {
  Attach2DA("DREAM", "*none", "0 1 2", "SWITCH DEFAULT RACE NONE\nDEFAULT 0 0 0\nELF 0 0 0\nBMP PIC0 *none PIC2\n");
  Attach2DA("PLAIN", "none", "0", "SWITCH DEFAULT\nBMP PIC0\n");
  CGameRules rules;
  CPtrList names;
  CResRef name;
  rules.ResolveSwitchTableList(CResRef("DREAM"), 2, 2, 10, name, names);
  ASSERT_EQ(names.GetCount(), 1);  // column 1's cell equals the default value; column 2 is past "NONE"
  CResRef* first = static_cast<CResRef*>(names.GetHead());
  EXPECT_TRUE(*first == "PIC0");
  delete first;
  names.RemoveAll();
  EXPECT_FALSE(name.IsValid());
  rules.ResolveSwitchTableList(CResRef("PLAIN"), 2, 2, 10, name, names);
  EXPECT_EQ(names.GetCount(), 0);  // the default value does not begin with "*"
  CResRef kept("KEEPME");
  rules.ResolveSwitchTableList(CResRef("PLAIN"), 2, 2, 10, kept, names);
  EXPECT_TRUE(kept == "KEEPME");
}

TEST_F(GameRulesSwitch, CampaignSlots) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"rules-full", dir / "full", "--defaults", "names"}), 0);
  ASSERT_EQ(RunFixtureGen({"rules-minimal", dir / "min"}), 0);
  AttachFolder(dir.path() / "full");
  AttachFolder(dir.path() / "min");
  Attach2DA("STARTARN", "0", "VALUE", "START_XP 1000\nSTART_XP_CAP 5000\nSTART_MP_XP 0\nSTART_MP_XP_CAP 7\n");
  CMerGame game;
  CGameRules rules;
  rules.SetGame(&game);
  const RuleTable slots[18] = {RuleTable::INTERDIA, RuleTable::LOADHINT, RuleTable::MastArea, RuleTable::NPCLevel,
                               RuleTable::TPXPARTY, RuleTable::PDIALOG,  RuleTable::STARTARE, RuleTable::StrtGold,
                               RuleTable::STARTPOS, RuleTable::STWEAPON, RuleTable::xpcap,    RuleTable::XPLIST,
                               RuleTable::StWeap25, RuleTable::INTERACT, RuleTable::YEARS,    RuleTable::Reputati,
                               RuleTable::CLASTEXT, RuleTable::RACETEXT};
  auto defaults = [&] {
    std::vector<std::string> out;
    for (RuleTable t : slots) out.push_back(std::string(rules.Table(t).m_default));
    return out;
  };
  const std::vector<std::string> own = defaults();

  // "SECOND" first, so that "ARENA" must reload MastArea and xpcap from their own names.
  ASSERT_TRUE(rules.LoadCampaignTables(CString("SECOND")));
  EXPECT_EQ(std::string(rules.Table(RuleTable::MastArea).m_default), "MASTSEC");
  ASSERT_TRUE(rules.LoadCampaignTables(CString("ARENA")));
  std::vector<std::string> want = own;
  want[0] = "INTARENA";
  want[4] = "TPXARENA";
  want[15] = "REPARENA";
  want[17] = "RTARENA";
  // The start-area slot is loaded a second time by the game's loader, from the campaign's name.
  want[6] = "0";
  EXPECT_EQ(defaults(), want);
  const vortan::StartExperience& start = vortan::GetStartExperience();
  EXPECT_EQ(start.xp, 1000u);
  EXPECT_EQ(start.xpCap, 5000u);
  EXPECT_EQ(start.mpXp, 2500000u);  // a multiplayer cell of 0 keeps the old value
  EXPECT_EQ(start.mpXpCap, 7u);

  // No row: nothing changes; the game then resets every slot to its own name.
  EXPECT_FALSE(rules.LoadCampaignTables(CString("NOSUCH")));
  EXPECT_EQ(defaults(), want);
  rules.ResetCampaignTables();
  EXPECT_EQ(defaults(), own);
  game.m_bArenaCampaign = 1;
  Attach2DA("STARTPX", "PXAREA", "VALUE");
  rules.ResetCampaignTables();
  EXPECT_EQ(std::string(rules.Table(RuleTable::STARTARE).m_default), "PXAREA");
  vortan::GetStartExperience() = vortan::StartExperience();
}

TEST_F(GameRulesSwitch, StartValuesWeaponAndGold) {
  Attach2DA("STARTARE", "0", "VALUE",
            "START_AREA AR0602\nSTART_XPOS 100\nSTART_YPOS 200\nSTART_AREA_MP AR0700\nSTART_XPOS_MP 1\n"
            "START_YPOS_MP 2\nSTART_AREA_TUTORIAL TUT01\n");
  Attach2DA("STARTPOS", "0", "1 2 3 4 5 6", "START_XPOS 10 20 30 40 50 60\nSTART_YPOS 11 21 31 41 51 61\n"
                                              "START_XPOS_MP 9 9 9 9 9 9\n");
  Attach2DA("STWEAPON", "*", "WEAPON", "FIGHTER SW1H01\n");
  Attach2DA("StrtGold", "0", "SIDES ROLLS MODIFIER MULTIPLIER",
            "FIGHTER 6 3 1 10\nMAGE 6 0 1 10\nTHIEF 1 4 0 2\nCLERIC 0 2 5 1\n");
  Attach2DA("TPXPARTY", "*", "CHAR", "1 PXHERO\n");
  CGameRules rules;
  CResRef area;
  CPoint p;
  rules.GetStartArea(area, p);
  EXPECT_TRUE(area == "AR0602");
  EXPECT_EQ(p, CPoint(100, 200));
  rules.GetStartAreaMultiplayer(area, p);
  EXPECT_EQ(p, CPoint(1, 2));
  rules.GetStartAreaTutorial(area, p);
  EXPECT_TRUE(area == "TUT01");
  EXPECT_EQ(p, CPoint(0, 0));  // rows the table lacks: the default value "0"
  rules.GetStartPos(p, 2);
  EXPECT_EQ(p, CPoint(30, 31));
  rules.GetStartPosMultiplayer(p, 0);
  EXPECT_EQ(p, CPoint(9, 0));
  rules.GetStartPos(p, 6);
  EXPECT_EQ(p, CPoint(0, 0));
  EXPECT_TRUE(rules.GetStartingWeapon(2) == "SW1H01");
  EXPECT_TRUE(rules.GetStartingWeapon(1) == "*");
  EXPECT_TRUE(rules.GetTpxPartyCharacter(1) == "PXHERO");

  TestCreature fighter(80, 1, 2), mage(81, 1, 1), thief(82, 1, 4), cleric(83, 1, 3);
  vortan::SeedRand15(7);
  for (int i = 0; i < 20; ++i) {
    int32_t gold = rules.RollStartingGold(fighter.sprite);
    EXPECT_GE(gold, 60);  // 3 x (1..6 + 1) x 10
    EXPECT_LE(gold, 210);
    EXPECT_EQ(gold % 10, 0);
  }
  EXPECT_EQ(rules.RollStartingGold(mage.sprite), 0);    // no rolls, whatever the multiplier
  EXPECT_EQ(rules.RollStartingGold(thief.sprite), 8);   // a one-sided die: 4 x 1 x 2
  EXPECT_EQ(rules.RollStartingGold(cleric.sprite), 12);  // no sides rolls nothing: 2 x (0 + 1 + 5)
}

}  // namespace
