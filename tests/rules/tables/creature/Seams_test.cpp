// The rules' seams to the world answer, with nothing installed, as a process without the world would.
#include <gtest/gtest.h>

#include <memory>

#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/ItemWorldSeam.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace vortan::testing {
namespace {

// Puts the null objects in place for the test and the installed ones back
// after it.
class NullSeams : public ::testing::Test {
 protected:
  NullSeams()
      : reader_(SetCreatureRuleReader(nullptr)),
        services_(SetGameRuleServices(nullptr)),
        clock_(SetItemWorldClock(nullptr)) {}
  ~NullSeams() override {
    SetCreatureRuleReader(reader_);
    SetGameRuleServices(services_);
    SetItemWorldClock(clock_);
  }
  const CreatureRuleReader* reader_;
  GameRuleServices* services_;
  const ItemWorldClock* clock_;
};

TEST_F(NullSeams, TheCreatureReaderKnowsNoCreature) {
  TestCreature t(1, 1, 2);
  CGameSprite& c = t.sprite;
  const CreatureRuleReader& r = GetCreatureRuleReader();
  EXPECT_TRUE(r.Identity(c).IsSameIdentity(CScriptObjectSpec::NOONE));
  EXPECT_EQ(r.Id(c), -1);
  EXPECT_EQ(r.KitWord(c), 0u);
  EXPECT_EQ(r.Kit(c), 0u);
  EXPECT_FALSE(r.IsDualClassed(c));
  EXPECT_EQ(r.LiveStats(c), nullptr);
  EXPECT_EQ(r.SlotItem(c, 1), nullptr);
  EXPECT_FALSE(r.StatsLive(c));
  EXPECT_EQ(r.BaseHitPoints(c), 0);
  EXPECT_EQ(r.DerivedState(c), 0u);
  EXPECT_FALSE(r.HasDerivedFlag(c, 40));
  EXPECT_TRUE(r.PartyAIScript(c).IsEmpty());
  EXPECT_EQ(r.Colors(c), nullptr);
  EXPECT_EQ(r.FindCreature(t.sprite.m_id), nullptr);
  uint8_t colors[7];
  std::copy(std::begin(c.m_colors), std::end(c.m_colors), colors);
  r.SetColor(c, 0, 9);
  r.SetQuickWeaponButton(c, 0, 1, 0);
  EXPECT_TRUE(std::equal(std::begin(colors), std::end(colors), std::begin(c.m_colors)));
  const CCreatureStats& stats = c.m_derivedStats;
  EXPECT_EQ(r.Stat(stats, 34), 0);
  EXPECT_EQ(r.ClassLevel(stats, 2, 2), 0);
  EXPECT_EQ(r.LevelOfKind(stats, CreatureRuleReader::LevelKind::kThief, 4), 0);
  EXPECT_EQ(r.ClassExperience(stats, 2, 0, 2, 2), 0u);
  EXPECT_EQ(r.ClassNames(stats).lower, -1);
  EXPECT_EQ(r.ClassNames(stats).mixed, -1);
  // A rule that reads the creature through it sees a creature with no
  // numbers: the spell protection row of its hit points holds for "<= 0".
  RulesResources res;
  Attach2DA("SPLPROT", "0", "STAT VALUE RELATION", "R0 0 0 0\nR1 0 0 3\n");
  CGameRules rules;
  EXPECT_TRUE(rules.EvaluateSplProt(0, &c, nullptr, 0));
  EXPECT_FALSE(rules.EvaluateSplProt(1, &c, nullptr, 0));
}

TEST_F(NullSeams, TheGameServicesAndTheClockAnswerAsNoGame) {
  GameRuleServices& g = GetGameRuleServices();
  EXPECT_EQ(g.ExpansionFlag(nullptr), 0u);
  EXPECT_EQ(g.ArenaCampaignFlag(nullptr), 0u);
  EXPECT_EQ(g.DifficultyMultiplier(nullptr, true), 0);
  EXPECT_EQ(g.CharacterSlot(nullptr, 7), -1);
  EXPECT_EQ(g.CountSummons(nullptr), 0u);
  EXPECT_EQ(g.Chapter(nullptr), 0);
  EXPECT_FALSE(g.MaximumHitPoints());
  CItemInstance item;
  EXPECT_TRUE(g.MayPlaceInSlot(nullptr, 0, item, 1));
  TestCreature t(1, 1, 2);
  auto owned = std::make_unique<CItemInstance>();
  EXPECT_FALSE(g.PlaceInSlot(nullptr, 0, t.sprite, owned, 1));
  EXPECT_NE(owned, nullptr);  // nothing placed, the item stays the caller's
  EXPECT_EQ(GetItemWorldClock().GameTime(), 0u);
  EXPECT_FALSE(GetItemWorldClock().IsRunning());
  EXPECT_EQ(GetGameHour(), 0u);
}

}  // namespace
}  // namespace vortan::testing
