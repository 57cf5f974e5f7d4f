// Forcing and picking locks, disarming traps and picking pockets through the creature's dispatcher: one roll each, with its triggers, feedback and results.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "actions/WorldActionsFixture.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "framework/core/Random.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

// Indices into the derived statistics, as SetStat takes them. Pick pockets is set on both thief
// and mark, since the attempt works with the difference of the two.
constexpr int32_t kStatOpenLocks = 26, kStatRemoveTraps = 28, kStatPickPockets = 29, kStatLuck = 32;

// A thief of the party next to its work, whose d10 always rolls 0.
ReportingCreature* Thief(WorldActions& w, int32_t x = 100, int32_t y = 100) {
  ReportingCreature* c = w.Actor(x, y);
  w.JoinParty(*c);
  // Luck of -10 pulls the d10 down to 0, so the skill in a case table meets the difficulty with
  // nothing added: 51 beats 50, and 50 does not.
  c->m_derivedStats.SetStat(kStatLuck, -10);
  c->m_derivedStats.m_nLevel1 = 1;
  c->m_liveTypeAI.m_Class = 4;
  // One row for locks and one for traps, with a column for each of two levels. The tests only
  // count the awards, so the amounts 11 to 22 are not checked anywhere here.
  w.game.m_rules.Table(RuleTable::XPBonus).LoadText("2DA V1.0\n0\n L1 L2\nLOCKS 11 12\nTRAPS 21 22\n");
  return c;
}

CGameDoor* DoorAt(WorldActions& w, int32_t x, int32_t y) {
  auto* door = w.b.Place(std::make_unique<CGameDoor>(), x, y, 0);
  // Both use points share one spot, so the distance and the walk's goal are the same whichever of
  // the two the action picks.
  door->m_usePoints[0] = door->m_usePoints[1] = CPoint(x, y);
  w.b.area->SortObjectsByY();
  return door;
}

// Counts every add-effect message still pending, whatever effect it carries. A case whose action
// posts some other effect would need a filter here.
size_t ExperienceAwards(const WorldActions& w) { return w.Sent<CNetMessageAddEffect>().size(); }

// 145 on a door and a container: the skill must beat the difficulty; 100
// is never picked and shows the object's own text; an unlocked target
// gets nothing.
TEST(ThiefActions, PickLockBeatsTheDifficultyExceptAHundred) {
  // Triggers and feedback are compared whole and in order. The last field is the lock's state
  // afterwards, not a change, so it is true for the door that was never locked.
  struct Case {
    const char* name;
    bool door, locked;
    int32_t skill;
    uint32_t difficulty;
    std::vector<int16_t> triggers;
    std::vector<int32_t> feedback;
    bool unlocked;
  };
  // The comparison is strict: 51 against 50 opens, 50 against 50 resists. A skill of 250 still
  // fails against 100, so there the value itself refuses, not the sum.
  const Case cases[] = {
      {"door picked", true, true, 51, 50, {0x57}, {8}, true},
      {"door resists", true, true, 50, 50, {0x60}, {9}, false},
      {"door of 100", true, true, 250, 100, {0x60}, {49}, false},
      {"door unlocked", true, false, 51, 50, {}, {}, true},
      {"container picked", false, true, 51, 50, {0x57}, {8}, true},
      {"container resists", false, true, 50, 50, {0x60}, {9}, false},
      {"container of 100", false, true, 250, 100, {0x60}, {49}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WorldActions w;
    ReportingCreature* c = Thief(w);
    c->m_derivedStats.SetStat(kStatOpenLocks, int16_t(k.skill));
    CAreaObject* target = nullptr;
    CGameDoor* door = nullptr;
    CGameContainer* box = nullptr;
    if (k.door) {
      // With cells 16 pixels wide, x 100 is cell 6 and x 120 is cell 7. One cell apart is within
      // reach, so a single dispatch makes the attempt without a walk.
      target = door = DoorAt(w, 120, 100);
      door->m_doorFlags = k.locked ? CGameDoor::kLocked : 0;
      door->m_lockDifficulty = k.difficulty;
      door->m_unlockText = 4711;
    } else {
      target = box = w.b.Container(120, 100);
      box->m_flags = k.locked ? 0x1 : 0;
      box->m_nLockDifficulty = uint16_t(k.difficulty);
      box->m_nLockpickString = 4712;
    }
    // 0xFFFF is expected for a lock that resists too: a failed attempt still finishes the action,
    // and only the triggers and feedback tell the outcomes apart.
    EXPECT_EQ(w.Run(*c, ActionOn(145, target->m_id)), 0xFFFF);
    EXPECT_EQ(w.TriggersOn(target->m_id), k.triggers);
    EXPECT_EQ(c->feedback, k.feedback);
    const bool locked = door != nullptr ? (door->m_doorFlags & CGameDoor::kLocked) != 0 : (box->m_flags & 0x1) != 0;
    EXPECT_EQ(locked, !k.unlocked);
    if (k.difficulty == 100) {
      // The two kinds carry different text numbers, so this shows that the text comes from the
      // object itself. The comparison also proves that exactly one feedback was given.
      EXPECT_EQ(c->strrefs, std::vector<int32_t>{door != nullptr ? 4711 : 4712});
    }
    EXPECT_EQ(ExperienceAwards(w), k.feedback == std::vector<int32_t>{8} ? 1u : 0u);
  }
}

// The lock and trap actions walk first: 148 beyond 3 cells (9 squared),
// 145 and 28 from 17 squared cells on; the attempt waits for the arrival.
TEST(ThiefActions, LockAndTrapActionsWalkUpFirst) {
  struct Case {
    uint16_t action;
    int32_t cells;
    bool walks;
  };
  // Each pair straddles a limit. For 148, 3 cells give 9 and 4 give 16, which is beyond 9; for 145
  // and 28, 4 cells give 16 and 5 give 25, which is past 17.
  for (const Case& k : {Case{148, 3, false}, Case{148, 4, true}, Case{145, 4, false}, Case{145, 5, true},
                        Case{28, 4, false}, Case{28, 5, true}}) {
    SCOPED_TRACE(::testing::Message() << k.action << " at " << k.cells << " cells");
    WorldActions w;
    ReportingCreature* c = Thief(w);
    w.game.m_rules.Table(RuleTable::STRMOD).LoadText("2DA V1.0\n30\n A B C\n");
    // The thief at x 100 stands in cell 6, and the added 8 puts the door in the middle of its
    // cell: 3 cells away is 9 * 16 + 8 = 152. Both share y 100, so only the columns count.
    CGameDoor* door = DoorAt(w, (6 + k.cells) * 16 + 8, 100);
    door->m_doorFlags = CGameDoor::kLocked;
    // Lock and trap are both at 100, which none of the three actions can overcome. An attempt
    // therefore always ends in a failure feedback, and an empty list means that no attempt was
    // made yet.
    door->m_lockDifficulty = 100;
    door->m_trapped = 1;
    door->m_trapRemove = 100;
    const uint16_t status = w.Run(*c, ActionOn(k.action, door->m_id));
    EXPECT_EQ(status != 0xFFFF, k.walks);
    EXPECT_EQ(c->feedback.empty(), k.walks);
    if (k.walks) {
      // The walk's goal is written into the running action's own point, so that field changes
      // during the dispatch.
      EXPECT_EQ(c->m_curAction.m_point, door->m_usePoints[0]);
    }
  }
}

// 148: strength (the tables' column 2, their defaults here) plus the d10
// must beat the lock; a forced door is marked and opens; an unlocked door
// only gets feedback 24 and stays closed.
TEST(ThiefActions, ForceLockByStrength) {
  struct Case {
    const char* name;
    bool door, locked;
    uint32_t difficulty;
    std::vector<int16_t> triggers;
    std::vector<int32_t> feedback;
    bool unlocked, open;
  };
  // Strength 30 plus a roll of 0 beats 29 but not 30. The kinds differ on failure: a door that
  // holds raises no trigger, while a container raises 0x60.
  const Case cases[] = {
      {"door forced", true, true, 29, {0x57}, {24}, true, true},
      {"door holds", true, true, 30, {}, {25}, false, false},
      {"door of 100", true, true, 100, {}, {25}, false, false},
      {"door not locked", true, false, 29, {}, {24}, true, false},
      {"container forced", false, true, 29, {0x57}, {26}, true, false},
      {"container holds", false, true, 30, {0x60}, {27}, false, false},
      {"container not locked", false, false, 29, {}, {26}, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WorldActions w;
    ReportingCreature* c = Thief(w);
    // The second line of a table is its default, used here because no rows follow. For difficulty
    // 100 it is raised to 200, so the door holds because of the 100 and not because the strength
    // is too low.
    const char* strength = k.difficulty == 100 ? "2DA V1.0\n200\n A B C\n" : "2DA V1.0\n30\n A B C\n";
    w.game.m_rules.Table(RuleTable::STRMOD).LoadText(strength);
    w.game.m_rules.Table(RuleTable::STRMODEX).LoadText("2DA V1.0\n0\n A B C\n");
    CAreaObject* target = nullptr;
    CGameDoor* door = nullptr;
    CGameContainer* box = nullptr;
    if (k.door) {
      target = door = DoorAt(w, 120, 100);
      door->m_doorFlags = k.locked ? CGameDoor::kLocked : 0;
      door->m_lockDifficulty = k.difficulty;
    } else {
      target = box = w.b.Container(120, 100);
      box->m_flags = k.locked ? 0x1 : 0;
      box->m_nLockDifficulty = uint16_t(k.difficulty);
    }
    EXPECT_EQ(w.Run(*c, ActionOn(148, target->m_id)), 0xFFFF);
    EXPECT_EQ(w.TriggersOn(target->m_id), k.triggers);
    EXPECT_EQ(c->feedback, k.feedback);
    if (door != nullptr) {
      EXPECT_EQ((door->m_doorFlags & CGameDoor::kLocked) == 0, k.unlocked);
      // Bit 0x10 goes with a forced opening only: the door that was not locked gets the same
      // feedback 24 but neither the bit nor the open state.
      EXPECT_EQ((door->m_doorFlags & 0x10) != 0, k.open);
      EXPECT_EQ(door->IsOpen(), k.open);
    } else {
      EXPECT_EQ((box->m_flags & 0x1) == 0, k.unlocked);
    }
  }
}

// 28 on a door, a container and a region: the skill beats the trap, or a
// trap that beats it by more than 25 goes off (and disarms itself unless it
// resets), else it resists.
TEST(ThiefActions, DisarmTrapSetsOffOnlyBeyondTwentyFive) {
  enum Kind { kDoor, kBox, kRegion };
  struct Case {
    const char* name;
    Kind kind;
    int32_t skill;
    uint16_t difficulty;
    bool resets;
    std::vector<int16_t> triggers;
    std::vector<int32_t> feedback;
    bool stillArmed;
  };
  // The margin is difficulty minus skill: 50 - 25 = 25 only resists, 50 - 24 = 26 sets the trap
  // off. The trap's own trigger then comes before the failure's 0x5F, and it is 0x52 for doors and
  // containers but 0x4C for a region.
  const Case cases[] = {
      {"door disarmed", kDoor, 50, 49, false, {0x56}, {10}, false},
      {"door resists by 25", kDoor, 25, 50, false, {0x5F}, {39}, true},
      {"door resists at an equal roll", kDoor, 50, 50, false, {0x5F}, {39}, true},
      {"door goes off by 26", kDoor, 24, 50, false, {0x52, 0x5F}, {39}, false},
      {"resetting door goes off", kDoor, 24, 50, true, {0x52, 0x5F}, {39}, true},
      {"door of 100", kDoor, 200, 100, false, {0x5F}, {39}, true},
      {"container disarmed", kBox, 50, 49, false, {0x56}, {10}, false},
      {"container resists by 25", kBox, 25, 50, false, {0x5F}, {39}, true},
      {"container goes off by 26", kBox, 24, 50, false, {0x52, 0x5F}, {39}, false},
      {"resetting container goes off", kBox, 24, 50, true, {0x52, 0x5F}, {39}, true},
      {"region disarmed", kRegion, 50, 49, false, {0x56}, {10}, false},
      {"region goes off by 26", kRegion, 24, 50, false, {0x4C, 0x5F}, {39}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WorldActions w;
    ReportingCreature* c = Thief(w);
    c->m_derivedStats.SetStat(kStatRemoveTraps, int16_t(k.skill));
    CAreaObject* target = nullptr;
    // Each kind keeps its armed state in a different field, so the branch that builds the target
    // also supplies the reader. It holds a plain pointer into the world and must not outlive this
    // pass of the loop.
    std::function<bool()> armed;
    if (k.kind == kDoor) {
      CGameDoor* door = DoorAt(w, 120, 100);
      door->m_trapped = 1;
      door->m_trapRemove = k.difficulty;
      door->m_doorFlags = k.resets ? CGameDoor::kTrapResets : 0;
      target = door;
      armed = [door] { return door->m_trapped != 0; };
    } else if (k.kind == kBox) {
      CGameContainer* box = w.b.Container(120, 100);
      box->m_trap[1] = k.difficulty;
      box->m_trap[2] = 1;
      box->m_flags = k.resets ? 0x8 : 0;
      target = box;
      armed = [box] { return box->m_trap[2] != 0; };
    } else {
      // The thief at (100, 100) already stands inside the bounds and 10 pixels from the launch
      // point, so no walk comes first. The resets field is not applied to regions; a resetting
      // region case would have to set its flag here.
      CGameTrigger* region = w.b.Place(std::make_unique<CGameTrigger>(), 110, 100, 0);
      region->m_bounds = CRect(90, 90, 130, 110);
      region->m_launch = CPoint(110, 100);
      region->m_trapped = 1;
      region->m_trapRemove = k.difficulty;
      target = region;
      armed = [region] { return region->m_trapped != 0; };
    }
    EXPECT_EQ(w.Run(*c, ActionOn(28, target->m_id)), 0xFFFF);
    EXPECT_EQ(w.TriggersOn(target->m_id), k.triggers);
    EXPECT_EQ(c->feedback, k.feedback);
    EXPECT_EQ(armed(), k.stillArmed);
    EXPECT_EQ(ExperienceAwards(w), k.feedback == std::vector<int32_t>{10} ? 1u : 0u);
  }
}

// The next d100 of the thief is `roll`.
void NextD100Is(int roll) {
  // Tries seeds until the first draw gives the wanted roll. A draw of 3000 gives 300000 >> 15 = 9,
  // plus 1 is 10. The roll must lie in 1 to 100, or the search never ends.
  for (uint32_t seed = 1;; ++seed) {
    SeedRand15(seed);
    if (((int64_t(Rand15() & 0x7FFF) * 100) >> 15) + 1 == roll) {
      // The trial draw has used up the number, so the same seed is set again to make it the next
      // one drawn.
      SeedRand15(seed);
      return;
    }
  }
}

// 25: a stealable item moves to the thief's backpack by a removal message;
// a roll of 100 always fails (noticed: triggers 0x02 and 0x5D, feedback
// 32); with every slot excluded by its steal value, or only the held weapon
// to take, the thief gets 33; a blocked thief and an enemy target fail.
TEST(ThiefActions, PickPocketRollsOnceAndTakesOneStealableItem) {
  AttachItem("S9RING", R"({"type": 10, "flags": 4})");
  struct Case {
    const char* name;
    int roll;
    int32_t skill, stealValue;
    int itemSlot;
    bool blocked;
    uint8_t targetEA;
    uint16_t status;
    std::vector<int32_t> feedback;
    std::vector<int16_t> triggers;
    bool stolen;
  };
  // The roll must stay below the thief's skill minus the mark's 10: with 90 that is 80, so 79
  // steals and 80 is noticed. Refusals before the attempt return 0xFFFE, while a failed or
  // empty-handed attempt still ends with 0xFFFF.
  const Case cases[] = {
      {"stolen", 10, 90, 1, 20, false, 128, 0xFFFF, {35}, {}, true},
      {"roll at the skill difference", 80, 90, 1, 20, false, 128, 0xFFFF, {32}, {0x02, 0x5D}, false},
      {"roll below it", 79, 90, 1, 20, false, 128, 0xFFFF, {35}, {}, true},
      {"roll of 100", 100, 200, 1, 20, false, 128, 0xFFFF, {32}, {0x02, 0x5D}, false},
      {"every slot excluded", 10, 90, 0, 20, false, 128, 0xFFFF, {33}, {}, false},
      {"steal value above the skill", 10, 90, 91, 20, false, 128, 0xFFFF, {33}, {}, false},
      {"only the held weapon", 10, 90, 1, 35, false, 128, 0xFFFF, {33}, {}, false},
      {"stealing blocked", 10, 90, 1, 20, true, 128, 0xFFFE, {30}, {}, false},
      {"an enemy", 10, 90, 1, 20, false, 255, 0xFFFE, {31}, {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WorldActions w;
    ReportingCreature* c = Thief(w);
    c->m_derivedStats.SetStat(kStatPickPockets, int16_t(k.skill));
    c->m_derivedStats.m_bStealingBlocked = k.blocked ? 1 : 0;
    ReportingCreature* mark = w.Actor(116, 100, k.targetEA);
    mark->m_derivedStats.SetStat(kStatPickPockets, 10);
    mark->m_equipment[k.itemSlot] = std::make_unique<CItemInstance>(CResRef("S9RING"), 0, 0, 0, 0, 0);
    // Slot 35 is the held weapon in all cases, but only one case puts the ring there; elsewhere
    // the slot is empty and the ring lies in 20.
    mark->m_selectedWeapon = 35;
    // The table has a default and no rows, so every slot gets the same steal value wherever the
    // ring lies.
    const std::string table = "2DA V1.0\n" + std::to_string(k.stealValue) + "\n VALUE\n";
    w.game.m_rules.Table(RuleTable::SLTSTEAL).LoadText(table);
    for (uint8_t& flag : w.game.m_rules.m_nPPBehave) flag = 1;
    // This comes last before the dispatch, because any random draw in between would take the
    // prepared roll.
    NextD100Is(k.roll);
    EXPECT_EQ(w.Run(*c, ActionOn(25, mark->m_id)), k.status);
    EXPECT_EQ(c->feedback, k.feedback);
    EXPECT_EQ(w.TriggersOn(mark->m_id), k.triggers);
    // Slot 18 is the first backpack slot, after the quick items 15 to 17. The thief starts with
    // nothing, so the stolen ring lands there.
    EXPECT_EQ(c->m_equipment[18] != nullptr, k.stolen);
    EXPECT_EQ(w.Sent<CNetMessageRemoveSlotItem>().size(), k.stolen ? 1u : 0u);
  }
}

}  // namespace
}  // namespace vortan::testing
