// The to-hit roll: criticals and their protection, luck, automatic hits, range, hated race, opportunity, the chance effect, the breakdown text.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "creature/CombatFixture.h"
#include "creature/FeedbackFixture.h"
#include "game/CombatState.h"
#include "net/NetMessageDisplayText.h"

namespace vortan::testing {
namespace {

struct Duel {
  CombatWorld w{1200, 480};
  FightingCreature* a = w.Fighter(100, 100);
  FightingCreature* t = w.Fighter(130, 100);
  CItemInstance* weapon = CombatWorld::Give(*a, 35, "W_DT3", true);
  Duel() {
    CombatWorld::Give(*t, 35, "W_SWORD", true);
    a->m_derivedStats.SetStat(7, 10);  // THAC0 10 against armour class 0: 10 needed
  }
  bool Roll(int roll, int32_t& critical, int32_t hand = 0) {
    NextRollIs(roll);
    critical = 0;
    return a->RollToHit(*t, *weapon, 0, &critical, hand);
  }
  // How often the string went out as a line.
  int Shown(uint32_t strref) const {
    int n = 0;
    for (uint32_t posted : PostedStrrefs(w.queue)) n += posted == strref;
    return n;
  }
};

TEST(ToHit, TwentyAndOneDecideWhateverTheTotal) {
  Duel d;
  int32_t critical = 0;
  d.a->m_derivedStats.SetStat(7, 60);  // 60 needed: no total reaches it
  EXPECT_TRUE(d.Roll(20, critical));
  EXPECT_EQ(critical, 1);
  d.a->m_derivedStats.SetStat(7, -60);  // every total reaches it
  EXPECT_FALSE(d.Roll(1, critical));
  EXPECT_EQ(critical, 0);
  EXPECT_EQ(d.Shown(0xF0006F), 1);  // the critical miss
  ASSERT_EQ(d.a->hitSpellKinds.size(), 1u);
  EXPECT_EQ(d.a->hitSpellKinds[0], 1);  // the miss's own entries
  EXPECT_TRUE(d.Roll(2, critical));
  // A critical-miss entry of 1 makes a 2 miss as well; one for the off hand
  // only leaves the main hand alone.
  d.a->m_derivedStats.m_toHitBonusEntries.push_back({0, 0, 1, 0xFFFFFFFFu, 0, 0, 1});
  EXPECT_FALSE(d.Roll(2, critical));
  EXPECT_TRUE(d.Roll(3, critical));
  d.a->m_derivedStats.m_toHitBonusEntries.clear();
  d.a->m_derivedStats.m_toHitBonusEntries.push_back({0, 0, 1, 9, 0, 0, 1});
  EXPECT_TRUE(d.Roll(2, critical, 0));
  EXPECT_FALSE(d.Roll(2, critical, 1));
}

TEST(ToHit, HelmetsAndMarkedItemsProtectFromCriticals) {
  struct Case {
    int slot;
    const char* item;
    int32_t critical;
  } cases[] = {{6, "A_HELM", 0}, {6, "A_HELMX", 1}, {7, "A_RINGX", 0}, {7, "A_HELM", 1}};
  for (const Case& c : cases) {
    Duel d;
    CombatWorld::Give(*d.t, c.slot, c.item);
    int32_t critical = 0;
    EXPECT_TRUE(d.Roll(20, critical)) << c.item;
    EXPECT_EQ(critical, c.critical) << c.item << " in " << c.slot;
    EXPECT_EQ(d.Shown(0xF0006E), c.critical ? 0 : 1) << c.item;  // protected
  }
}

TEST(ToHit, LuckIsClampedBeforeTheOtherModifiers) {
  struct Case {
    int luck, roll;
    const char* start;
  } cases[] = {{5, 18, "Roll:18 +Luck:2 "}, {-5, 3, "Roll:3 +Luck:-2 "}, {3, 10, "Roll:10 +Luck:3 "}};
  for (const Case& c : cases) {
    Duel d;
    d.a->m_derivedStats.SetStat(32, c.luck);
    int32_t critical = 0;
    d.Roll(c.roll, critical);
    EXPECT_EQ(std::string(d.a->m_sLastToHitText).rfind(c.start, 0), 0u) << d.a->m_sLastToHitText;
  }
  // The later modifiers may lift the clamped 20 higher: 20 + 5 reaches 25.
  Duel d;
  d.a->m_derivedStats.SetStat(32, 10);
  d.a->m_derivedStats.SetStat(151, 5);
  d.a->m_derivedStats.SetStat(7, 25);
  d.a->m_derivedStats.m_toHitBonusEntries.push_back({0, 0, 0, 0xFFFFFFFFu, 0, 0, -30});  // no criticals
  int32_t critical = 0;
  EXPECT_TRUE(d.Roll(15, critical));
  d.a->m_derivedStats.SetStat(7, 26);
  EXPECT_FALSE(d.Roll(15, critical));
}

TEST(ToHit, AutomaticHitsAreSilentAndNeverCritical) {
  for (int kind = 0; kind < 3; ++kind) {
    Duel d;
    d.a->m_derivedStats.SetStat(7, 60);
    if (kind == 0) d.weapon = CombatWorld::Give(*d.a, 35, "W_SHOT", true);
    if (kind == 1) d.t->m_derivedStats.m_nState |= 0x20;  // helpless
    if (kind == 2) CombatState() = {1, -1, 0, 11};         // the game's automatic-hit mode
    int32_t critical = 0;
    EXPECT_TRUE(d.Roll(20, critical)) << kind;
    EXPECT_EQ(critical, 0) << kind;
    EXPECT_TRUE(PostedStrrefs(d.w.queue).empty()) << kind;
    EXPECT_TRUE(PostedLines(d.w.queue).empty()) << kind;
    if (kind == 2) {
      CombatState().autoHitExemptId = d.t->m_id;  // the stored creature is not hit for free
      EXPECT_FALSE(d.Roll(5, critical));
      CombatState() = CombatGameState();
    }
  }
}

TEST(ToHit, RangeModifierAtTheCellBoundaries) {
  // Personal space 3 on both sides takes 1 off the squared cell distance:
  // a row down besides puts the distance on 16, 1024 and 4096 themselves.
  struct Case {
    int cells, rows;
    const char* text;
  } cases[] = {{4, 0, " +Range:-8 "},  {4, 1, " +Range:0 "},   {5, 0, " +Range:0 "},   {32, 0, " +Range:0 "},
               {32, 1, " +Range:0 "},  {33, 0, " +Range:-2 "}, {64, 0, " +Range:-2 "}, {64, 1, " +Range:-2 "},
               {65, 0, " +Range:-5 "}};
  for (const Case& c : cases) {
    Duel d;
    d.t->m_pos = CPoint(8 + 16 * c.cells, 6 + 12 * c.rows);
    d.a->m_pos = CPoint(8, 6);
    d.weapon = CombatWorld::Give(*d.a, 11, "W_ARROW", true);
    int32_t critical = 0;
    d.Roll(10, critical);
    EXPECT_NE(std::string(d.a->m_sLastToHitText).find(c.text), std::string::npos)
        << c.cells << ", " << c.rows << ": " << d.a->m_sLastToHitText;
  }
}

TEST(ToHit, HatedRaceAndOpportunity) {
  struct Case {
    uint8_t race, hated, cls;
    bool bonus;
  } races[] = {{5, 5, 12, true}, {5, 5, 18, true}, {5, 5, 2, false}, {5, 6, 12, false}};
  for (const Case& c : races) {
    Duel d;
    d.t->m_liveTypeAI.m_Race = c.race;
    d.a->m_derivedStats.SetStat(49, c.hated);
    d.a->m_liveTypeAI.m_Class = c.cls;
    int32_t critical = 0;
    d.Roll(10, critical);
    EXPECT_NE(std::string(d.a->m_sLastToHitText).find(c.bonus ? " +Hated Race:4 " : " +Hated Race:0 "), std::string::npos)
        << int(c.cls);
  }
  // Unarmed against a target holding a bow: a monk earns the opening,
  // another class does not; an armed attacker does.
  struct Opening {
    uint8_t cls;
    bool unarmed;
    const char* text;
  } openings[] = {{20, true, " +Attack of Opportunity:4 "}, {2, true, " +Attack of Opportunity:0 "},
                  {2, false, " +Attack of Opportunity:4 "}};
  for (const Opening& o : openings) {
    Duel d;
    d.a->m_liveTypeAI.m_Class = o.cls;
    CombatWorld::Give(*d.t, 35, "W_BOW", true);
    if (o.unarmed) d.weapon = CombatWorld::Give(*d.a, 10, "W_FIST", true);
    int32_t critical = 0;
    d.Roll(10, critical);
    EXPECT_NE(std::string(d.a->m_sLastToHitText).find(o.text), std::string::npos) << int(o.cls) << d.a->m_sLastToHitText;
  }
}

TEST(ToHit, ChanceEffectOnAHitFollowsLuck) {
  struct Case {
    int luck;
    double low, high;
  } cases[] = {{5, 0.045, 0.075}, {-1, 0.0, 0.0}};
  for (const Case& c : cases) {
    Duel d;
    d.weapon = CombatWorld::Give(*d.a, 35, "W_SHOT", true);  // always hits, draws nothing but the roll
    d.a->m_derivedStats.SetStat(32, c.luck);
    d.a->m_derivedStats.SetStat(142, 1);
    SeedRand15(99);
    const int n = 10000;
    int32_t critical = 0;
    for (int i = 0; i < n; ++i) d.a->RollToHit(*d.t, *d.weapon, 0, &critical, 0);
    const double share = double(d.a->Taken(246)) / n;
    EXPECT_GE(share, c.low) << c.luck;
    EXPECT_LE(share, c.high) << c.luck;
    if (!d.a->taken.empty()) {
      EXPECT_EQ(d.a->taken[0]->m_timing, 4096u);
      EXPECT_EQ(d.a->taken[0]->m_duration, 45u);
      EXPECT_EQ(d.a->taken[0]->m_param2, 1u);
    }
  }
}

TEST(ToHit, BreakdownTextAndFeedback) {
  Duel d;
  d.w.game.m_options.m_bDisplayExtraCombatInfo = 1;
  d.a->m_derivedStats.SetStat(32, 1);
  d.t->m_derivedStats.SetStat(6, -2);  // against slashing
  d.a->m_derivedStats.SetStat(151, 3);
  d.a->m_derivedStats.SetStat(84, 2);
  d.a->m_sToHitTextRight = "+Weapon Bonus 0";
  int32_t critical = 0;
  EXPECT_TRUE(d.Roll(12, critical));
  const std::string want =
      "Roll:12 +Luck:1 +SpecialAC:-2  +HitMod:3  +Attack of Opportunity:0  +Berserk:0  +Right:2 (+Weapon Bonus 0) "
      "+Invisible:0  +Invisible Target:0  +Hated Race:0  +Special Target:0  +Protections:0 ";
  EXPECT_EQ(std::string(d.a->m_sLastToHitText), want);
  CNetMessageDisplayText* shown = nullptr;
  for (auto& m : d.w.queue.pending) {
    if (auto* t = dynamic_cast<CNetMessageDisplayText*>(m.get())) shown = t;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->m_text, want);
  EXPECT_EQ(shown->m_nameColour, 0xBED7D7u);
  EXPECT_EQ(shown->m_target, d.a->m_id);
  EXPECT_EQ(shown->m_caller, d.a->m_id);
  // The to-hit line: the main hand's string, the die, the rest and the
  // total (12 + 1 - 2 + 3 + 2), then the hit's string.
  FeedbackTalk talk;
  d.w.game.m_options.m_bDisplayExtraCombatInfo = 0;
  d.w.game.m_options.m_nEffectTextLevel |= 0x1;
  d.w.queue.pending.clear();
  d.Roll(12, critical);
  EXPECT_EQ(ToHitLines(d.w.queue), std::vector<std::string>{"#5312 + 4 = 16 : #7F"});
  // The interaction modes 386 and 1282 keep the lines back: the breakdown
  // goes, the to-hit line waits.
  d.w.game.m_options.m_bDisplayExtraCombatInfo = 1;
  d.w.queue.pending.clear();
  d.w.game.m_nInteractionMode = 386;
  d.Roll(12, critical);
  for (auto& m : d.w.queue.pending) EXPECT_EQ(dynamic_cast<CNetMessageDisplayText*>(m.get()), nullptr);
  EXPECT_EQ(d.a->m_deferredFeedback.size(), 1u);
  d.w.game.m_nInteractionMode = -1;
  d.a->ReplayDeferredFeedback();
  EXPECT_EQ(ToHitLines(d.w.queue), std::vector<std::string>{"#5312 + 4 = 16 : #7F"});
  // Action 98 silences the feedback, not the roll's consequences.
  d.w.game.m_options.m_bDisplayExtraCombatInfo = 0;
  d.w.queue.pending.clear();
  d.a->action = 98;
  EXPECT_FALSE(d.Roll(1, critical));
  EXPECT_TRUE(PostedStrrefs(d.w.queue).empty());
  EXPECT_TRUE(PostedLines(d.w.queue).empty());
  EXPECT_EQ(d.a->hitSpellKinds.size(), 1u);
}

// The share of hits over 100,000 rolls lies within about four standard
// deviations of the probability the generator works out over every draw.
TEST(ToHit, HitShareMatchesTheExactProbability) {
  std::ifstream odds(CombatFixtures() / "odds.txt");
  ASSERT_TRUE(odds.good());
  int needed, modifier, luck, crit, miss;
  double p;
  int cases = 0;
  while (odds >> needed >> modifier >> luck >> crit >> miss >> p) {
    ++cases;
    Duel d;
    d.a->action = 98;
    d.a->m_derivedStats.SetStat(7, needed);
    d.a->m_derivedStats.SetStat(151, modifier);
    d.a->m_derivedStats.SetStat(32, luck);
    if (crit) d.a->m_derivedStats.m_toHitBonusEntries.push_back({0, 0, 0, 0xFFFFFFFFu, 0, 0, crit});
    if (miss) d.a->m_derivedStats.m_toHitBonusEntries.push_back({0, 0, 1, 0xFFFFFFFFu, 0, 0, miss});
    SeedRand15(2024);
    const int n = 100000;
    int hits = 0;
    int32_t critical = 0;
    for (int i = 0; i < n; ++i) hits += d.a->RollToHit(*d.t, *d.weapon, 0, &critical, 0);
    const double tolerance = 4 * std::sqrt(p * (1 - p) / n) + 1e-9;
    EXPECT_NEAR(double(hits) / n, p, tolerance) << needed << " " << modifier << " " << luck;
  }
  EXPECT_EQ(cases, 3);
}

}  // namespace
}  // namespace vortan::testing
