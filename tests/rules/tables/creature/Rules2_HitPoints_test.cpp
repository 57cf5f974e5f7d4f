// Hit points under the game's options and of creatures' new levels; constitution, lay hands and raise dead tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "framework/core/Random.h"
#include "framework/resources/TableResources.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/Rules2HitPointsFixture.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace {

using namespace vortan::testing;

// A statistics set at these two class levels.
CCreatureStats Levels(uint16_t l1, uint16_t l2 = 0) {
  CCreatureStats s;
  s.m_nLevel1 = l1;
  s.m_nLevel2 = l2;
  return s;
}

TEST_F(Rules2HitPoints, DifficultyAndMaximumOptionsGiveTheMaximum) {
  CGameRules rules;
  CMerGame game;
  rules.SetGame(&game);
  game.m_options.m_nDifficultyMultiplier = -1;
  for (int i = 0; i < 20; ++i) ASSERT_EQ(rules.RollHitDie(10, 2, 5, 0, 7), 20);
  // In a multiplayer session the multiplayer multiplier applies instead.
  services_.multiplayer = true;
  bool belowMaximum = false;
  for (int i = 0; i < 50; ++i) belowMaximum |= rules.RollHitDie(10, 2, 5, 0, 7) < 20;
  EXPECT_TRUE(belowMaximum);
  game.m_options.m_nMPDifficultyMultiplier = -3;
  EXPECT_EQ(rules.RollHitDie(10, 2, 5, 0, 7), 20);

  services_.multiplayer = false;
  game.m_options.m_nDifficultyMultiplier = 0;
  services_.maximum = true;
  C2DATable war;
  vortan::Load2DA(war, CResRef("HPWAR"));
  EXPECT_EQ(rules.SumHitDice(war, 0, 3, 0, 1), 30u);
  EXPECT_EQ(rules.SumHitDice(war, 9, 11, 0, 1), 6u);    // rolls of 0: the modifier
  EXPECT_EQ(rules.SumHitDice(war, 12, 13, 0, 1), 10u);  // the modifier is not added to rolls
  EXPECT_EQ(rules.SumHitDice(war, 0, 3, 0, 4), 6u);     // 10 / 4 per level
  // Levels beyond the table give at least 1 each, and level 255 ends the walk.
  EXPECT_EQ(rules.SumHitDice(war, 250, 255, 0, 1), 5u);
  rules.SetGame(nullptr);
}

TEST_F(Rules2HitPoints, LevelHitPointsOfSingleMultiAndDualClasses) {
  CGameRules rules;
  services_.maximum = true;
  CScriptObjectSpec fighter(2, 1, 1, 2, 0, 1, 0x22, -1);
  EXPECT_EQ(rules.RollLevelHitPoints(fighter, Levels(0), Levels(3), 16), 30);
  CCreatureStats kensai = Levels(1);
  kensai.SetStat(152, 0x4);  // the kit of the record after picks its own dice
  EXPECT_EQ(rules.RollLevelHitPoints(fighter, Levels(0), kensai, 16), 12);
  // The single classes 1 to 6, 11, 12 and 19 to 21 read their own row; any
  // other class that is no combination rolls as a fighter (1d10 here, 1d4
  // for the others).
  for (const auto& c : {std::pair<uint8_t, int32_t>{1, 4}, {6, 4}, {19, 4}, {21, 4}, {22, 10}}) {
    CScriptObjectSpec id(2, 1, 1, c.first, 0, 1, 0x22, -1);
    EXPECT_EQ(rules.RollLevelHitPoints(id, Levels(0), Levels(1), 16), c.second) << int(c.first);
  }

  // A new fighter/mage rolls each first level whole and halves the sum.
  CScriptObjectSpec fm(2, 1, 1, 7, 0, 1, 0x22, -1);
  EXPECT_EQ(rules.RollLevelHitPoints(fm, Levels(0, 0), Levels(1, 1), 16), 7);  // (10 + 4) / 2
  // Levelling up, each component's level is divided, at least 1 each.
  EXPECT_EQ(rules.RollLevelHitPoints(fm, Levels(1, 1), Levels(2, 2), 16), 7);  // 10/2 + 4/2
  services_.maximum = false;
  vortan::SeedRand15(7);
  for (int i = 0; i < 200; ++i) ASSERT_GE(rules.RollLevelHitPoints(fm, Levels(1, 1), Levels(2, 3), 16), 3);
  services_.maximum = true;

  // Fighter 7 turned mage: nothing until the mage passes level 7, then only
  // the levels above it.
  TestCreature dual(50, 1, 7);
  dual.sprite.m_dwFlags = CGameSprite::kFormerFighter;
  const CScriptObjectSpec& id = dual.sprite.GetAIType();
  EXPECT_EQ(rules.RollLevelHitPoints(id, Levels(7, 1), Levels(7, 5), 16), 0);
  EXPECT_EQ(rules.RollLevelHitPoints(id, Levels(7, 1), Levels(7, 9), 16), 8);  // levels 8 and 9
  EXPECT_EQ(rules.RollLevelHitPoints(id, Levels(7, 8), Levels(7, 9), 16), 4);
}

TEST_F(Rules2HitPoints, ConstitutionBonusStopsAtTheLevelCap) {
  CGameRules rules;
  struct Case {
    uint8_t cls;
    uint16_t l1, l2;
    int32_t want;
  } cases[] = {
      {2, 12, 0, 18},  // min(12, 9) x 2
      {1, 12, 0, 10},  // min(12, 10) x 1
      {2, 5, 0, 10},
      {7, 8, 8, 16},   // min(16, 18) x 2 / 2
      {7, 12, 12, 18},  // min(24, 18) x 2 / 2
      {13, 12, 12, 10},  // min(24, 20) x 1 / 2
      {0, 12, 0, 0},   // no class
  };
  for (const Case& c : cases) {
    CScriptObjectSpec id(2, 1, 1, c.cls, 0, 1, 0x22, -1);
    EXPECT_EQ(rules.GetConHitPointBonus(id, Levels(c.l1, c.l2), 16), c.want) << int(c.cls);
  }
  int32_t bonus = 0, minimum = 0;
  rules.GetConstitutionHPBonus(12, 18, bonus, minimum);
  EXPECT_EQ(bonus, 2);
  EXPECT_EQ(minimum, 3);

  // Dual-classed fighter 5 turned mage 7: the fighter's 5 x 2, then the
  // mage's levels above 5 at the mage's 1.
  TestCreature dual(51, 1, 7);
  dual.sprite.m_dwFlags = CGameSprite::kFormerFighter;
  dual.sprite.m_derivedStats = Levels(5, 7);
  EXPECT_EQ(rules.GetConHitPointBonus(dual.sprite.GetAIType(), dual.sprite.m_derivedStats, 16), 12);
  dual.sprite.m_derivedStats = Levels(9, 12);  // the former class at its cap: its bonus alone
  EXPECT_EQ(rules.GetConHitPointBonus(dual.sprite.GetAIType(), dual.sprite.m_derivedStats, 16), 18);
  dual.sprite.m_derivedStats = Levels(5, 4);  // the fighter does not count yet
  EXPECT_EQ(rules.GetConHitPointBonus(dual.sprite.GetAIType(), dual.sprite.m_derivedStats, 16), 10);
}

TEST_F(Rules2HitPoints, LayHandsIntoxicationAndRaiseDead) {
  Attach2DA("IntoxCON", "0", "A B C", "R1 1 2 3\nR2 4 5 6\n");
  Attach2DA("RaisDead", "0", "COST", "R1 100\nR2 200\nR3 300\n");
  CGameRules rules;
  CScriptObjectSpec paladin(2, 1, 1, 6, 0, 1, 0x22, -1), ft(2, 1, 1, 9, 0, 1, 0x22, -1);
  EXPECT_EQ(rules.GetLayHandsAmount(paladin, Levels(7)), 14);
  EXPECT_EQ(rules.GetLayHandsAmount(ft, Levels(7)), 0);
  int32_t a = 0, b = 0, c = 0;
  rules.GetIntoxConValues(2, a, b, c);
  EXPECT_EQ(a * 100 + b * 10 + c, 456);
  EXPECT_EQ(rules.GetRaiseDeadCost(ft, Levels(1, 3)), 300);
  EXPECT_EQ(rules.GetRaiseDeadCost(ft, Levels(0, 0)), 0);  // row -1
}

}  // namespace
