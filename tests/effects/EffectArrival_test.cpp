// Whether an arriving effect takes hold: probability, the protection rows and what they record, immunities, level range, the saving throw and the feedback.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creature/CombatMessages.h"
#include "creature/CreatureAreaFixture.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/Projectiles.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageDisplayText.h"
#include "rules/tables/CGameRules.h"

namespace vortan::testing {
namespace {

// Counts its on-add and feedback calls.
class ArrivalProbe : public CActiveEffect {
 public:
  // The values here are the keys the protection rows look for: projectile type 7 for row 1, opcode
  // 20 for row 2, power 3 for row 3, school 2 for row 5, secondary type 5 for row 6 and the
  // resource for rows 7 and 17. Changing one of them silently stops its rows from matching. Timing
  // 1 is an immediate mode, so an accepted effect runs its on-add step within the same call.
  ArrivalProbe() {
    m_opcode = 20;
    m_timing = 1;
    m_power = 3;
    m_school = 2;
    m_secondaryType = 5;
    m_projectileType = 7;
    m_sourceType = kSourceSpell;
    m_sourceRes = CResRef("SPWI101");
  }
  // A copy is a full probe, so it takes over the counters as they stand at that moment and counts
  // on its own from there. The new object belongs to the caller.
  CActiveEffect* Copy() const override { return new ArrivalProbe(*this); }
  // The 1 tells the on-add step that all went well; HostileOnAdd reads it back as the result of
  // OnAdd, against the 0 of a source that is gone.
  uint32_t OnAddSpecific(CGameSprite&) override {
    ++added;
    return 1;
  }
  // The call is counted in any case, but the real text goes out only on request. That keeps opcode
  // feedback out of the message queue, so the tests that count save and resistance messages see
  // nothing else there.
  void DisplayFeedback(CGameSprite& target) override {
    ++shown;
    if (realFeedback) CActiveEffect::DisplayFeedback(target);
  }
  int added = 0, shown = 0;
  bool realFeedback = false;
};

// A target and a foreign sender in one area, with the probe on its way from one to the other. The
// plain setup lets the effect take hold; a test then changes the one thing that should stop it.
struct ArrivalWorld : CreatureWorld {
  ArrivalWorld() {
    target = Make(100, 100);
    source = Make(200, 100);
    effect.m_sourceId = source->m_id;
    // All seven dice start at 0. Indexes 0 to 4 belong to the saving throws against statistics 9
    // to 13, index 5 to resistance and index 6 to probability, so a test can set the die it is
    // about and leave the rest alone.
    for (int i = 0; i < 7; ++i) target->m_nRandomRolls[i] = 0;
    // Saving throws nobody can make unless a test lowers them.
    for (int id = 9; id <= 13; ++id) stats().SetStat(id, 20);
  }
  CCreatureStats& stats() { return target->GetLiveStats(); }
  // Runs the whole arrival on the same probe. It may be called again after a change to the world;
  // the counters, the recorded entries and the queued messages then add up over the calls.
  bool Arrive() { return effect.TakesHold(*target); }
  int Sent(char kind, uint8_t subtype) const { return queue.Count(kind, subtype); }
  TestCreature* target;
  TestCreature* source;
  ArrivalProbe effect;
};

// One protection row: how to fill it on the target, and the values its deflection entry must then
// hold. A level of -1 with opcode 0 is what the rows without an opcode of their own record.
struct Row {
  int row;
  std::function<void(CCreatureStats&)> fill;
  int32_t level;
  uint32_t opcode, noBounce;
  int32_t strref;
  uint32_t noConsume, restore;
};

// The vector is in checking order, which the order test relies on, and its index is one below the
// row number: Rows()[15] is row 16. It is built once and shared, so a fill must change nothing but
// the statistics it is given.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {1, [](CCreatureStats& s) { s.m_effectProjectileImmunities.push_back(7); }, -1, 0, 0, -1, 0, 0},
      {2,
       [](CCreatureStats& s) {
         auto* entry = new CActiveEffect();
         entry->m_opcode = 20;
         // The match flag makes the opcode count; the entry's other fields keep their defaults and
         // are not flagged for comparison.
         entry->m_bMatchOpcode = true;
         s.m_sourceEffectImmunities.AddTail(entry);
       },
       -1, 0, 0, -1, 0, 0},
      {3, [](CCreatureStats& s) { s.m_spellLevelBlocks[3] = 1; }, -1, 0, 0, -1, 0, 0},
      {4, [](CCreatureStats& s) { s.m_levelGuards200[6] = 1; }, 3, 200, 0, -1, 0, 0},
      {5, [](CCreatureStats& s) { s.m_schoolImmunities.push_back(2); }, -1, 0, 0, -1, 0, 0},
      {6, [](CCreatureStats& s) { s.m_secondaryTypeImmunities.push_back(5); }, -1, 0, 0, -1, 0, 0},
      {7, [](CCreatureStats& s) { s.m_resRefImmunities.push_back({CResRef("SPWI101"), 0, 0}); }, -1, 0, 0, -1, 0, 0},
      {8, [](CCreatureStats& s) { s.m_schoolGuards227.push_back({2, 4}); }, 3, 227, 0, -1, 0, 0},
      {9, [](CCreatureStats& s) { s.m_secondaryTypeGuards228.push_back({5, 4}); }, 3, 228, 0, -1, 0, 0},
      {10, [](CCreatureStats& s) { s.m_levelGuards259[6] = 1; }, 3, 259, 1, -1, 0, 1},
      {11, [](CCreatureStats& s) { s.m_levelGuards201[6] = 1; }, 3, 201, 1, 0xF00082, 0, 0},
      {12, [](CCreatureStats& s) { s.m_schoolGuards204.push_back(2); }, 3, 204, 1, 0xF00082, 1, 0},
      {13, [](CCreatureStats& s) { s.m_secondaryTypeGuards205.push_back(5); }, 3, 205, 1, 0xF00082, 1, 0},
      {14, [](CCreatureStats& s) { s.m_schoolGuards223.push_back({2, 4}); }, 3, 223, 1, 0xF00082, 0, 0},
      {15, [](CCreatureStats& s) { s.m_secondaryTypeGuards226.push_back({5, 4}); }, 3, 226, 1, 0xF00082, 0, 0},
      {16, [](CCreatureStats& s) { s.m_spellLevelImmunities[3] = 1; }, 3, 201, 1, 0xF00082, 1, 0},
      {17, [](CCreatureStats& s) { s.m_resRefGuards206.push_back({CResRef("SPWI101"), 1234, 0}); }, 3, 206, 0, 1234, 1,
       0},
  };
  return rows;
}

// Compares the single recorded entry with its row, then opens the projectile stored in it. The
// ASSERT lines leave this helper only, so the calling test goes on with its next row after a
// failure; the label says which row it was.
void ExpectEntry(const ArrivalWorld& w, const Row& r, const std::string& what) {
  // Exactly one entry also shows that the search ends at the first row that catches: with all 17
  // rows filled there is still just one record.
  ASSERT_EQ(w.target->m_deflections.Entries().size(), 1u) << what;
  const CDeflectionList::Entry& e = w.target->m_deflections.Entries().front();
  EXPECT_EQ(e.level, r.level) << what;
  EXPECT_EQ(e.opcode, r.opcode) << what;
  EXPECT_EQ(e.noBounce, r.noBounce) << what;
  EXPECT_EQ(e.strref, r.strref) << what;
  EXPECT_EQ(e.noConsume, r.noConsume) << what;
  EXPECT_EQ(e.restore, r.restore) << what;
  // The copy goes back to its sender in a projectile of its own type,
  // sent by the protected creature.
  ASSERT_NE(e.projectile, nullptr) << what;
  // The way back is the way in reversed: the projectile aims at the original sender, while the
  // copy inside names the protected creature as its source. The comparison reads the sender from
  // the probe itself, so the arrival must leave that field as it was.
  EXPECT_EQ(e.projectile->m_nTargetId, w.effect.m_sourceId) << what;
  EXPECT_EQ(e.projectile->m_nProjectileId, 7) << what;
  ASSERT_EQ(e.projectile->m_effects.GetCount(), 1) << what;
  const auto* copy = static_cast<const CActiveEffect*>(e.projectile->m_effects.GetHead());
  // The entry must hold an object of its own, because the probe stays with the test and goes away
  // with its world.
  EXPECT_NE(copy, &w.effect) << what;
  EXPECT_EQ(copy->m_sourceRes, CResRef("SPWI101")) << what;
  EXPECT_EQ(copy->m_sourceId, w.target->m_id) << what;
}

// Each row catches the effect with its own values; with rows k..17 all
// filled, row k is the one that catches, so the order holds too.
TEST(EffectArrival, EachProtectionRowCatchesInItsOrder) {
  for (const Row& r : Rows()) {
    ArrivalWorld w;
    r.fill(w.stats());
    EXPECT_FALSE(w.Arrive()) << "row " << r.row;
    ExpectEntry(w, r, "row " + std::to_string(r.row));
    // A caught effect is refused before its on-add step.
    EXPECT_EQ(w.effect.added, 0) << r.row;
  }
  for (size_t k = 0; k < Rows().size(); ++k) {
    ArrivalWorld w;
    // Fills row k and those after it. For k = 0 all 17 could catch and row 1 must win; for k = 16
    // only row 17 is left. A swap of two neighbouring rows would show up at the earlier one.
    for (size_t j = k; j < Rows().size(); ++j) Rows()[j].fill(w.stats());
    EXPECT_FALSE(w.Arrive()) << "rows from " << Rows()[k].row;
    ExpectEntry(w, Rows()[k], "rows from " + std::to_string(Rows()[k].row));
  }
  // Nothing filled: the effect takes hold and joins at once (mode 1).
  ArrivalWorld w;
  EXPECT_TRUE(w.Arrive());
  EXPECT_TRUE(w.target->m_deflections.Entries().empty());
  EXPECT_EQ(w.effect.added, 1);
  EXPECT_EQ(w.effect.shown, 1);
}

// What a creature sent itself, and secondary type 4, pass rows 1 to 14;
// row 16 still catches the creature's own hostile effect. Flags 4 pass the
// four level rows.
TEST(EffectArrival, SkipsOfTheFirstGroupAndTheLevelRows) {
  for (const Row& r : Rows()) {
    // The three variations are 0 for an effect the target sent itself, 1 for secondary type 4 and
    // 2 for flags 4. Each meets every row alone, in a fresh world.
    for (int skip = 0; skip < 3; ++skip) {
      ArrivalWorld w;
      r.fill(w.stats());
      if (skip == 0) w.effect.m_sourceId = w.target->m_id;
      // The rows keyed by secondary type are filled for type 5, which would miss a type 4 effect
      // anyway. They are rekeyed to 4, so that a pass in rows 6, 9 and 13 comes from the skip and
      // not from a failed match, and row 15 can still catch. The two plain lists are emptied again
      // unless row 6 or 13 is under test, since rows such as 1 must stand alone.
      if (skip == 1) {
        w.effect.m_secondaryType = 4;
        w.stats().m_secondaryTypeImmunities = {4}, w.stats().m_secondaryTypeGuards205 = {4};
        if (!w.stats().m_secondaryTypeGuards228.empty()) w.stats().m_secondaryTypeGuards228[0].key = 4;
        if (!w.stats().m_secondaryTypeGuards226.empty()) w.stats().m_secondaryTypeGuards226[0].key = 4;
        if (r.row != 6 && r.row != 13) w.stats().m_secondaryTypeImmunities.clear(), w.stats().m_secondaryTypeGuards205.clear();
      }
      if (skip == 2) w.effect.m_flags = 4;
      // These four rows look at the spell's level and give way to flags 4. Row 16 is about levels
      // too but is not among them: it still catches under flags 4.
      const bool levelRow = r.row == 3 || r.row == 4 || r.row == 10 || r.row == 11;
      bool caught;
      // Expected catches: under flags 4 everything but the level rows; for the creature's own
      // effect rows 15 and 17, with row 16 missing because this effect is not hostile; for
      // secondary type 4 rows 15 to 17.
      if (skip == 2) caught = !levelRow;
      else if (skip == 0) caught = r.row == 15 || r.row == 17;
      else caught = r.row >= 15;
      EXPECT_EQ(w.Arrive(), !caught) << "row " << r.row << " skip " << skip;
    }
  }
  ArrivalWorld w;
  Rows()[15].fill(w.stats());
  w.effect.m_sourceId = w.target->m_id;
  // Bit 0x400 makes the effect hostile. It is the one difference from the loop above, where row 16
  // let the creature's own effect pass.
  w.effect.m_sourceFlags = 0x400;
  EXPECT_FALSE(w.Arrive());
  ExpectEntry(w, Rows()[15], "own hostile effect");
}

// Row 17 counts an item's entries only when they are active, and shows the
// entry's own message.
TEST(EffectArrival, SpellProtectionOfItemsNeedsAnActiveEntry) {
  // The guard entry holds a resource, a message and an active mark. With the mark at 0 an item's
  // effect passes, although the same entry catches a spell's effect in the row table. Setting the
  // mark to 1 turns the second arrival away.
  ArrivalWorld w;
  w.effect.m_sourceType = CActiveEffect::kSourceItem;
  w.stats().m_resRefGuards206.push_back({CResRef("SPWI101"), 77, 0});
  EXPECT_TRUE(w.Arrive());
  w.stats().m_resRefGuards206[0].active = 1;
  EXPECT_FALSE(w.Arrive());
  EXPECT_EQ(w.target->m_deflections.Entries().back().strref, 77);
}

// An effect holds when lower <= die <= upper, both ends included: die 10 within 10..10 holds, die
// 0 misses 1..100. Reversed bounds admit nothing: with upper 10 and lower 20 the dice 5, 15 and 50
// all fail one side.
TEST(EffectArrival, ProbabilityBounds) {
  const struct Case {
    uint8_t die;
    uint16_t upper, lower;
    bool holds;
  } cases[] = {{99, 99, 0, true}, {99, 100, 0, true}, {99, 98, 0, false}, {0, 100, 0, true}, {0, 100, 1, false},
               {10, 10, 10, true}, {50, 10, 20, false}, {15, 10, 20, false}, {5, 10, 20, false}};
  for (const Case& c : cases) {
    ArrivalWorld w;
    // The immunity matches the projectile type, but the effect is the target's own and so passes
    // row 1. The probability alone decides, and no entry is recorded whichever way it goes.
    w.stats().m_effectProjectileImmunities.push_back(7);
    w.effect.m_sourceId = w.target->m_id;
    w.target->m_nRandomRolls[6] = c.die;
    w.effect.m_probability1 = c.upper;
    w.effect.m_probability2 = c.lower;
    // The die is a uint8_t, which a stream would print as a character; the cast shows the number.
    EXPECT_EQ(w.Arrive(), c.holds) << int(c.die) << " in " << c.lower << ".." << c.upper;
    EXPECT_TRUE(w.target->m_deflections.Entries().empty());
    EXPECT_EQ(w.effect.added, c.holds ? 1 : 0);
  }
}

// The creature's acceptance and its effect immunities refuse without a
// word and without a deflection entry.
TEST(EffectArrival, AcceptanceAndImmunities) {
  {
    ArrivalWorld w;
    // Opcode 13 is refused while statistic 83 is set and accepted once it is 0 again, by the same
    // creature and the same probe.
    w.effect.m_opcode = 13;
    w.stats().SetStat(83, 1);
    EXPECT_FALSE(w.Arrive());
    w.stats().SetStat(83, 0);
    EXPECT_TRUE(w.Arrive());
  }
  {
    ArrivalWorld w;
    // An inactive creature turns the probe away, but opcode 212 reaches it all the same.
    w.target->m_bActive = 0;
    EXPECT_FALSE(w.Arrive());
    w.effect.m_opcode = 212;
    EXPECT_TRUE(w.Arrive());
  }
  // Each match flag picks a field to compare, and one flagged field that agrees is enough to
  // refuse. The unflagged fields hold 9 or X, which differ from the effect's, so a comparison that
  // ignored the flags would fail here. The last case flags nothing and lets the effect in although
  // the opcodes agree.
  const struct Case {
    bool opcode, param2, param1, resource;
    uint32_t p1, p2;
    const char* res;
    bool refused;
  } cases[] = {{true, false, false, false, 9, 9, "X", true},    {false, true, false, false, 9, 0, "X", true},
               {false, true, false, false, 9, 1, "X", false},   {false, false, true, false, 0, 9, "X", true},
               {false, false, true, false, 1, 9, "X", false},   {false, false, false, true, 9, 9, "RES", true},
               {false, false, false, true, 9, 9, "OTHER", false}, {false, false, false, false, 9, 9, "X", false}};
  for (const Case& c : cases) {
    ArrivalWorld w;
    w.effect.m_resource = CResRef("RES");
    auto* entry = new CActiveEffect();
    entry->m_opcode = 20;
    entry->m_param1 = c.p1, entry->m_param2 = c.p2, entry->m_resource = CResRef(c.res);
    entry->m_bMatchOpcode = c.opcode, entry->m_bMatchParam2 = c.param2, entry->m_bMatchParam1 = c.param1;
    entry->m_bMatchResource = c.resource;
    w.stats().m_effectImmunities.AddTail(entry);
    EXPECT_EQ(w.Arrive(), !c.refused) << c.opcode << c.param2 << c.param1 << c.resource;
    EXPECT_TRUE(w.target->m_deflections.Entries().empty());
  }
}

TEST(EffectArrival, LevelRange) {
  // The target is level 5. Both bounds are inclusive, and a maximum of 0 means no upper limit:
  // 5..5 holds, a minimum of 6 or a maximum of 4 refuses. 65535 is still a real minimum and
  // refuses; 65536 is read as 0 and holds.
  const struct Case {
    uint32_t min, max;
    bool holds;
  } cases[] = {{0, 0, true}, {5, 5, true}, {6, 0, false}, {0, 4, false}, {0xFFFFFFFFu, 0, true}, {65536, 0, true},
               {65535, 0, false}};
  for (const Case& c : cases) {
    ArrivalWorld w;
    w.stats().m_nLevel1 = 5;
    w.effect.m_minLevel = c.min, w.effect.m_maxLevel = c.max;
    EXPECT_EQ(w.Arrive(), c.holds) << c.min << ".." << c.max;
    // A minimum above 65535 becomes 0 for good.
    if (c.min > 65535) {
      EXPECT_EQ(w.effect.m_minLevel, 0u);
    }
  }
  // Dice effects carry no level range.
  ArrivalWorld w;
  // TakesHold does not take the effect over, so it is deleted here by hand.
  CActiveEffect* damage = vortan::NewEffect(12);
  damage->m_minLevel = 50;
  damage->m_timing = 1;
  EXPECT_TRUE(damage->TakesHold(*w.target));
  delete damage;
}

// The saving throw: the chosen statistic, the -4 modifier, the bonuses,
// the dice marks and the messages.
TEST(EffectArrival, SavingThrowChoiceAndModifier) {
  // A save is made, and the effect refused, when die plus bonus reaches the statistic: 10 against
  // 10 saves, 9 fails, 9 with a bonus of 1 saves. With every statistic at 20 and no bonus even a
  // die of 20 does not save, while a bonus of 20 saves on dice of 1. The modifier takes 14 down to
  // 10. Under it the 11 does not replace the 14, so the first die's 10 saves; a 9 does replace it,
  // and its die of 4 fails.
  const struct Case {
    const char* what;
    uint32_t type;
    int16_t stats[5];  // 9..13
    uint8_t dice[5];
    bool minusFour;
    int32_t bonus;
    bool holds;
  } cases[] = {
      {"death save made", 0x04, {10, 20, 20, 20, 20}, {10, 1, 1, 1, 1}, false, 0, false},
      {"death save failed", 0x04, {10, 20, 20, 20, 20}, {9, 1, 1, 1, 1}, false, 0, true},
      {"the bonus makes it", 0x04, {10, 20, 20, 20, 20}, {9, 1, 1, 1, 1}, false, 1, false},
      {"every statistic 20: no throw", 0x1F, {20, 20, 20, 20, 20}, {20, 20, 20, 20, 20}, false, 0, true},
      {"every statistic 20, bonus 20", 0x1F, {20, 21, 25, 20, 20}, {1, 1, 1, 1, 1}, false, 20, false},
      {"m = -4 lowers the target", 0x04, {14, 20, 20, 20, 20}, {10, 1, 1, 1, 1}, true, 0, false},
      {"without it the same roll fails", 0x04, {14, 20, 20, 20, 20}, {10, 1, 1, 1, 1}, false, 0, true},
      {"a lower later statistic replaces", 0x0C, {14, 11, 20, 20, 20}, {10, 5, 1, 1, 1}, false, 0, true},
      {"with m = -4 it must be 4 lower", 0x0C, {14, 11, 20, 20, 20}, {10, 5, 1, 1, 1}, true, 0, false},
      {"with m = -4, 5 lower replaces", 0x0C, {14, 9, 20, 20, 20}, {10, 4, 1, 1, 1}, true, 0, true},
      {"bit 0x02 reads statistic 12, die 4", 0x02, {20, 20, 20, 8, 20}, {1, 1, 1, 8, 1}, false, 0, false},
      {"bit 0x01 reads statistic 13, die 5", 0x01, {20, 20, 20, 20, 8}, {1, 1, 1, 1, 7}, false, 0, true},
      {"bit 0x10 reads statistic 11, die 3", 0x10, {20, 20, 6, 20, 20}, {1, 1, 6, 1, 1}, false, 0, false},
      {"no save type: no throw", 0, {1, 1, 1, 1, 1}, {20, 20, 20, 20, 20}, false, 0, true},
  };
  for (const Case& c : cases) {
    ArrivalWorld w;
    w.effect.m_savingThrowType = c.type;
    w.effect.m_savingThrowBonus = c.bonus;
    // Statistic 9 + i is thrown with die i, whichever save bit selects it.
    for (int i = 0; i < 5; ++i) {
      w.stats().SetStat(9 + i, c.stats[i]);
      w.target->m_nRandomRolls[i] = c.dice[i];
    }
    if (c.minusFour) w.stats().m_nState |= 0x400000;
    EXPECT_EQ(w.Arrive(), c.holds) << c.what;
  }
}

TEST(EffectArrival, SaveBonuses) {
  // The die shows 9 against a statistic of 10, one short of a save. A single point from any source
  // therefore turns the result, and a bonus that wrongly applied or was lost would show.
  const struct Case {
    const char* what;
    std::function<void(ArrivalWorld&)> set;
    bool holds;
  } cases[] = {
      {"no bonus", [](ArrivalWorld&) {}, true},
      {"school bonus", [](ArrivalWorld& w) { w.stats().m_schoolSaveBonuses[2] = 1; }, false},
      {"another school's bonus", [](ArrivalWorld& w) { w.stats().m_schoolSaveBonuses[3] = 1; }, true},
      {"creature-type bonus",
       [](ArrivalWorld& w) { w.stats().m_specifierBonuses.push_back({CScriptObjectSpec::ANYONE, 1}); }, false},
      {"creature-type bonus, source gone",
       [](ArrivalWorld& w) {
         w.stats().m_specifierBonuses.push_back({CScriptObjectSpec::ANYONE, 1});
         // Without a sender there is no creature for the specifier to match, so the same bonus
         // entry gives nothing.
         w.effect.m_sourceId = -1;
       },
       true},
      {"nightmare, EA 30",
       [](ArrivalWorld& w) {
         // In this mode a target gains a save bonus from EA 30 on; 29 gets none.
         w.game.m_options.m_bNightmareMode = 1;
         w.target->m_liveTypeAI.m_EnemyAlly = 30;
       },
       false},
      {"nightmare, EA 29",
       [](ArrivalWorld& w) {
         w.game.m_options.m_bNightmareMode = 1;
         w.target->m_liveTypeAI.m_EnemyAlly = 29;
       },
       true},
  };
  for (const Case& c : cases) {
    ArrivalWorld w;
    w.effect.m_savingThrowType = 0x04;
    w.stats().SetStat(9, 10);
    w.target->m_nRandomRolls[0] = 9;
    c.set(w);
    EXPECT_EQ(w.Arrive(), c.holds) << c.what;
  }
}

// Two blocks of one spell meet the same dice: both are saved, the second
// finds the die marked and shows nothing.
TEST(EffectArrival, TwoBlocksOfOneSpellSaveTogetherWithOneMessage) {
  // Bit 1 of the level chooses the text with the roll in it; without it bit 8 chooses the plain
  // reference. So 63 gives one text, 62 one reference, and 54 and 0, which have neither bit, give
  // nothing.
  for (int32_t level : {62, 63, 54, 0}) {
    ArrivalWorld w;
    w.game.m_options.m_nEffectTextLevel = level;
    w.stats().SetStat(10, 12);
    w.target->m_nRandomRolls[1] = 15;
    w.target->m_nRandomRolls[0] = 0x80 | 3;  // another die's old mark
    // Copied before the save type is set, so the next line has to give it to both blocks.
    ArrivalProbe second = w.effect;
    w.effect.m_savingThrowType = second.m_savingThrowType = 0x08;
    EXPECT_FALSE(w.Arrive()) << level;
    // Bit 0x80 marks a die as already reported, and its value stays below the bit. The throw marks
    // the die it used and takes the mark off the others, so die 0 falls back from 0x83 to 3.
    EXPECT_EQ(w.target->m_nRandomRolls[1], 0x80 | 15) << level;
    EXPECT_EQ(w.target->m_nRandomRolls[0], 3) << level;
    EXPECT_FALSE(second.TakesHold(*w.target)) << level;
    const int refs = w.Sent('C', CNetMessageDisplayTextRef::kSubtype);
    const int texts = w.Sent(CNetMessageDisplayText::kKind, CNetMessageDisplayText::kSubtype);
    EXPECT_EQ(texts, (level & 1) ? 1 : 0) << level;
    EXPECT_EQ(refs, (level & 1) == 0 && (level & 8) ? 1 : 0) << level;
    for (const auto& m : w.queue.pending) {
      if (auto* ref = dynamic_cast<CNetMessageDisplayTextRef*>(m.get())) {
        EXPECT_EQ(ref->m_text, 0xF0051Bu);
      }
      if (auto* text = dynamic_cast<CNetMessageDisplayText*>(m.get())) {
        EXPECT_NE(text->m_text.find(" : 15"), std::string::npos) << text->m_text;
        EXPECT_EQ(text->m_speaker, -1);
      }
    }
  }
  // A dead creature shows nothing.
  ArrivalWorld w;
  w.stats().SetStat(10, 12);
  w.stats().m_nState |= 0x800;
  w.target->m_nRandomRolls[1] = 15;
  w.effect.m_savingThrowType = 0x08;
  EXPECT_FALSE(w.Arrive());
  EXPECT_EQ(w.queue.pending.size(), 0u);
}

TEST(EffectArrival, Resistance) {
  // Resistance works when flag 1 is set, flag 2 is not, and the die is below the statistic: 49
  // under 50 resists, 50 does not, and a statistic of 0 resists nothing even on a die of 0.
  const struct Case {
    int16_t resistance;
    uint8_t die;
    uint32_t flags;
    bool holds;
  } cases[] = {{0, 0, 1, true},    {100, 99, 1, false}, {120, 99, 1, false}, {50, 49, 1, false},
               {50, 50, 1, true},  {100, 99, 3, true},  {100, 99, 0, true},  {100, 99, 2, true}};
  for (const Case& c : cases) {
    ArrivalWorld w;
    w.game.m_options.m_nEffectTextLevel = 0;  // shown whatever the level
    w.stats().SetStat(18, c.resistance);
    w.target->m_nRandomRolls[5] = c.die;
    w.effect.m_flags = c.flags;
    EXPECT_EQ(w.Arrive(), c.holds) << c.resistance << " " << int(c.die) << " " << c.flags;
    EXPECT_EQ(w.Sent('C', CNetMessageDisplayTextRef::kSubtype), c.holds ? 0 : 1);
    if (!c.holds) {
      EXPECT_EQ(static_cast<CNetMessageDisplayTextRef*>(w.queue.pending[0].get())->m_text, 0xF00519u);
      // The second block of the spell is resisted in silence.
      EXPECT_FALSE(w.Arrive());
      EXPECT_EQ(w.Sent('C', CNetMessageDisplayTextRef::kSubtype), 1);
    }
  }
}

TEST(EffectArrival, PoisonGuardDeliveryRoleAndSubstituteBits) {
  {
    // The steps build on one another. One mirror image stops opcode 25, save bit 0x1000000 gets
    // past the image, and statistic 88 then stops it again. Under that statistic opcode 142 is
    // refused with second parameter 6 and accepted with 5.
    ArrivalWorld w;
    w.effect.m_opcode = 25;
    w.target->m_nMirrorImages = 1;
    EXPECT_FALSE(w.Arrive());
    w.effect.m_savingThrowType = 0x1000000;
    EXPECT_TRUE(w.Arrive());
    w.stats().SetStat(88, 1);
    EXPECT_FALSE(w.Arrive());
    w.effect.m_opcode = 142;
    w.effect.m_param2 = 6;
    EXPECT_FALSE(w.Arrive());
    w.effect.m_param2 = 5;
    EXPECT_TRUE(w.Arrive());
  }
  // Bit 0x400 shuts out delivery role 1 and bit 0x800 role 2. Role 0 passes both.
  for (uint32_t role : {0u, 1u, 2u}) {
    ArrivalWorld w;
    w.effect.m_deliveryRole = role;
    w.effect.m_savingThrowType = 0x400;
    EXPECT_EQ(w.Arrive(), role != 1) << role;
    w.effect.m_savingThrowType = 0x800;
    EXPECT_EQ(w.Arrive(), role != 2) << role;
  }
  // Substitute bits move into place with flags 4 and an opcode-322 effect.
  for (int with322 = 0; with322 < 2; ++with322) {
    ArrivalWorld w;
    w.effect.m_flags = 4;
    // In its new place 0x80 becomes 0x04, the save against statistic 9, and die 15 beats the 10
    // there. Without the opcode-322 effect the bit asks for no throw and the effect holds. The
    // change is written to the effect itself, as the last check shows.
    w.effect.m_savingThrowType = 0x80;
    w.stats().SetStat(9, 10);
    w.target->m_nRandomRolls[0] = 15;
    if (with322) w.target->EquippedEffects().AddTail(vortan::NewEffect(322));
    EXPECT_EQ(w.Arrive(), !with322) << with322;
    EXPECT_EQ(w.effect.m_savingThrowType, with322 ? 0x04u : 0x80u);
  }
}

// The opcode's feedback text comes from the "EFFTEXT" table, only with
// effect texts on and the creature in an area.
TEST(EffectArrival, FeedbackFromTheEffectTextTable) {
  const struct Case {
    uint32_t opcode;
    int32_t level;
    bool inArea;
    int32_t strref;  // -1: nothing posted
  } cases[] = {{20, 62, true, 4711}, {20, 55, true, -1}, {20, 8, true, 4711}, {20, 62, false, -1},
               {21, 62, true, -1},   {22, 62, true, -1}, {23, 62, true, -1}};
  for (const Case& c : cases) {
    ArrivalWorld w;
    // Four ways a table can answer: a reference for 20, an explicit -1 for 21, a word that is no
    // number for 22 and no row at all for 23. The last three post nothing.
    w.game.m_rules.Table(RuleTable::EFFTEXT).LoadText("2DA V1.0\n-1\n STRREF\n20 4711\n21 -1\n22 abc\n");
    w.game.m_options.m_nEffectTextLevel = c.level;
    w.effect.m_opcode = c.opcode;
    w.effect.realFeedback = true;
    // Outside an area the effect still takes hold; the text alone is dropped.
    if (!c.inArea) w.target->RemoveFromArea();
    EXPECT_TRUE(w.Arrive());
    const int sent = w.Sent('C', CNetMessageDisplayTextRef::kSubtype);
    EXPECT_EQ(sent, c.strref == -1 ? 0 : 1) << c.opcode << " " << c.level;
    if (sent == 1) {
      auto* m = static_cast<CNetMessageDisplayTextRef*>(w.queue.pending[0].get());
      EXPECT_EQ(m->m_text, uint32_t(c.strref));
      EXPECT_EQ(m->m_speaker, uint32_t(w.target->GetNameStrRef()));
      EXPECT_EQ(m->m_textColour, 0xBED7D7u);
      EXPECT_EQ(m->m_target, w.target->m_id);
    }
  }
}

// Delayed modes run on-add and feedback later; the immediate ones at once.
TEST(EffectArrival, OnAddRunsAtOnceOnlyForImmediateModes) {
  for (uint32_t mode : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 9u, 10u, 4096u, 77u}) {
    ArrivalWorld w;
    w.effect.m_timing = mode;
    EXPECT_TRUE(w.Arrive());
    const bool now = mode <= 2 || mode == 9 || mode == 10 || mode == 4096;
    EXPECT_EQ(w.effect.added, now ? 1 : 0) << mode;
    EXPECT_EQ(w.effect.shown, now ? 1 : 0) << mode;
  }
}

// A hostile effect from another creature: the two triggers and, for a
// good-side source against a fighting target, the attacked notice; a source
// that is gone stops the on-add step.
TEST(EffectArrival, HostileOnAdd) {
  {
    // OnAdd is called directly, past the arrival checks. The messages are read by position, so
    // their order is part of the rule: trigger 0x20, trigger 0x02, then the notice.
    ArrivalWorld w;
    w.effect.m_sourceFlags = 0x400;
    w.source->m_liveTypeAI.m_EnemyAlly = 2;
    w.target->m_nRecordedActionId = 8;  // attacking
    EXPECT_EQ(w.effect.OnAdd(*w.target), 1u);
    ASSERT_EQ(w.queue.pending.size(), 3u);
    auto* first = dynamic_cast<CNetMessageAddTrigger*>(w.queue.pending[0].get());
    auto* second = dynamic_cast<CNetMessageAddTrigger*>(w.queue.pending[1].get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_trigger, 0x20);
    EXPECT_EQ(second->m_trigger, 0x02);
    EXPECT_EQ(first->m_target, w.target->m_id);
    EXPECT_EQ(first->m_object, w.source->m_id);
    auto* notice = dynamic_cast<CNetMessageAttackedNotice*>(w.queue.pending[2].get());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->m_target, w.target->m_id);
    EXPECT_EQ(notice->m_source, w.source->m_id);
    EXPECT_EQ(w.effect.added, 1);
  }
  {
    ArrivalWorld w;  // an evil source, or a target not fighting: no notice
    w.effect.m_sourceFlags = 0x400;
    w.source->m_liveTypeAI.m_EnemyAlly = 31;
    w.target->m_nRecordedActionId = 8;
    w.effect.OnAdd(*w.target);
    // The queue is not emptied between the steps, so the totals grow: two triggers, two more, then
    // three with the notice, which therefore sits at index 6.
    EXPECT_EQ(w.queue.pending.size(), 2u);
    w.source->m_liveTypeAI.m_EnemyAlly = 30;
    w.target->m_nRecordedActionId = 0;
    w.effect.OnAdd(*w.target);
    EXPECT_EQ(w.queue.pending.size(), 4u);
    w.target->m_nRecordedActionId = 8;  // EA 30 is still the good side
    w.effect.OnAdd(*w.target);
    ASSERT_EQ(w.queue.pending.size(), 7u);
    EXPECT_NE(dynamic_cast<CNetMessageAttackedNotice*>(w.queue.pending[6].get()), nullptr);
  }
  {
    ArrivalWorld w;  // not hostile, or sent to itself: nothing posted
    w.effect.OnAdd(*w.target);
    w.effect.m_sourceFlags = 0x400;
    w.effect.m_sourceId = w.target->m_id;
    w.effect.OnAdd(*w.target);
    EXPECT_EQ(w.queue.pending.size(), 0u);
    EXPECT_EQ(w.effect.added, 2);
    w.effect.m_sourceId = 0x7FFFFF;  // gone
    // The sender is looked up before the specific step: the call returns 0 and the counter stays
    // at 2.
    EXPECT_EQ(w.effect.OnAdd(*w.target), 0u);
    EXPECT_EQ(w.effect.added, 2);
  }
}

}  // namespace
}  // namespace vortan::testing
