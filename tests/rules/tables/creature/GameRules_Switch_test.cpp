// The campaign-dependent tables with the game object: campaign slots, start values, the start weapon and gold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/GameRulesSwitchFixture.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace {

using namespace vortan::testing;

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
