// The identity, number and state status triggers over a creature, a door and the asking door itself, each also asked negated through the condition evaluator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ai/CScript.h"
#include "ai/ScriptTestSupport.h"
#include "ai/ScriptedObject.h"
#include "area/objects/GameDoor.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"

namespace vortan::testing {
namespace {

// A creature that keeps the feedback it was asked to give.
class Listener : public CGameSprite {
 public:
  // Only the first two numbers are kept; the reaction test reads them back as the pair (29, 10).
  void BuildFeedbackText(int32_t kind, int32_t value1, int32_t, int32_t, int32_t, int32_t, const CString&) override {
    feedback.push_back({kind, value1});
  }
  std::vector<std::pair<int32_t, int32_t>> feedback;
};

// The game, with creature 30 as the party's member in slot 0.
class PartyGame : public CMerGame {
 public:
  // One flag moves creature 30 into the party without any slot being filled. Other ids, and 30
  // while the flag is off, get -1, meaning no slot.
  int32_t GetCharacterSlot(int32_t id) const override { return member && id == 30 ? 0 : -1; }
  bool member = false;
};

// kMyself: the trigger names the asker by the object function Myself,
// which resolving replaces by the asker's identity.
constexpr int32_t kCreature = 30, kDoor = 20, kMyself = -2;

struct World {
  World() {
    asker = world.Add(10, std::make_unique<CGameDoor>());
    // The identity values run from 2 to 8 with none repeated, so a trigger that reads the wrong
    // field fails. The creature gets the same seven, which lets 0x40B4 match specifics 6 with 6
    // until a case changes the asker's to 1.
    asker->m_objectSpec = CScriptObjectSpec(2, 3, 4, 5, 6, 7, 8, 10);
    door = world.Add(kDoor, std::make_unique<CGameDoor>());
    c = world.Add(kCreature, std::make_unique<Listener>());
    CScriptObjectSpec spec(2, 3, 4, 5, 6, 7, 8, kCreature);  // EA, general, race, class, specific, gender, alignment
    spec.m_name = "Bob";
    c->SetObjectSpec(spec, 0);
    // Both stat blocks get the same values, so it does not matter which one a trigger reads. State
    // 0x9 is the bits 0x1 and 0x8, which the state cases pick apart with masks.
    for (CCreatureStats* s : {&c->m_derivedStats, &c->m_tempStats}) {
      s->m_nMaxHitPoints = 40;
      s->m_nState = 0x9;
      // The index is the spell level, so the creature is immune to level 3 alone. A case that
      // wants no immunity at all has to clear this entry first.
      s->m_spellLevelImmunities[3] = 1;
      s->SetStat(89, 3);  // a proficiency of 3
    }
    // Current hit points live in the base stats, the maximum in the blocks above: 20 of 40 gives
    // the 50 percent of the percentage cases.
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 20);
    c->m_baseStats.SetU8(CCreatureFileHeader::kMorale, 10);
    c->m_baseStats.SetU8(0x44, 5);  // the creature's own reputation
    // The kit is stored as two 16-bit halves with the high one first: 1 * 65536 + 2 = 65538. Read
    // the other way round it would be 2 * 65536 + 1 = 131073, which a case expects to fail.
    c->m_baseStats.SetU16(CCreatureFileHeader::kKit, 1);
    c->m_baseStats.SetU16(CCreatureFileHeader::kKit + 2, 2);
    c->m_nModalState = 2;
    c->m_bVisible = 1;
    // The party's reputation is held at ten times the number scripts compare, so 150 answers as
    // 15. It replaces the creature's own 5 once game.member is set.
    game.m_nReputation = 150;
    // The reaction base is set on the asker, although the reaction cases name the creature; they
    // expect this 10.
    asker->m_nReactionBase = 10;
  }
  CScriptTrigger Trigger(uint16_t id, int32_t n1, int32_t on = kCreature, int32_t n2 = 0, const char* s1 = "") {
    CScriptTrigger t(id, n1);
    t.m_param2 = n2;
    t.m_string1 = s1;
    // kMyself is only a marker for this helper and must not end up in m_Instance, which holds
    // object ids. The object function is set by its number 1 instead.
    if (on == kMyself) t.m_object.SetIdentifiers(1, 0, 0, 0, 0);
    else t.m_object.m_Instance = on;
    return t;
  }
  // The condition evaluator's answer for the trigger, negated or not.
  bool Holds(const CScriptTrigger& t, bool negated) { return ConditionHolds(*asker, t, negated); }
  PartyGame game;  // first: the fake world must be the one objects are looked up in
  FakeWorld world;
  // These pointers do not own anything. The objects were handed to world and are good only as long
  // as it lives.
  CGameDoor* asker = nullptr;
  CGameDoor* door = nullptr;
  Listener* c = nullptr;
};

// The optional fields are filled by position, so a case that needs on, n2 or s1 but no setUp has
// to pass nullptr first. The answer is a number rather than a bool, since some triggers return a
// mask or the number asked.
struct Case {
  const char* what;
  uint16_t id;
  int32_t n1;
  int32_t answer;
  std::function<void(World&)> setUp = nullptr;
  int32_t on = kCreature;
  int32_t n2 = 0;
  const char* s1 = "";
};

// The direct answer must match exactly, while the evaluator is checked for truth only. State 0x9
// asked with mask 0xF has to return 9 directly, and as a condition it simply holds.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case gets its own World, but a creature lookup installed by the calling test stays in
    // force for the whole table.
    World w;
    if (k.setUp) k.setUp(w);
    const CScriptTrigger t = w.Trigger(k.id, k.n1, k.on, k.n2, k.s1);
    EXPECT_EQ(w.asker->TestStatusTrigger(t), k.answer);
    EXPECT_EQ(w.Holds(t, false), k.answer != 0);
    EXPECT_EQ(w.Holds(t, true), k.answer == 0);
  }
}

TEST(StatusTriggersIdentity, PatternsNamesAndKit) {
  // 0x102 matches allegiance 2 because only its low byte counts. "The specifier as written" names
  // creature 30, whose race is 4, and still fails: these triggers compare the fields of the
  // specifier, and naming by id fills in none but the instance.
  RunCases({
      {"allegiance pattern", 0x400B, 2, 1, nullptr, kMyself},
      {"other allegiance", 0x400B, 3, 0, nullptr, kMyself},
      {"allegiance from the low byte", 0x400B, 0x102, 1, nullptr, kMyself},
      {"general", 0x400E, 3, 1, nullptr, kMyself},
      {"specific", 0x401D, 6, 1, nullptr, kMyself},
      {"specific differs", 0x401D, 7, 0, nullptr, kMyself},
      {"gender", 0x404D, 7, 1, nullptr, kMyself},
      {"alignment", 0x400A, 8, 1, nullptr, kMyself},
      {"race", 0x4017, 4, 1, nullptr, kMyself},
      {"race differs", 0x4017, 5, 0, nullptr, kMyself},
      {"the specifier as written", 0x4017, 4, 0},
      {"own specific", 0x40B4, 0, 1},
      {"own specific differs", 0x40B4, 0, 0, [](World& w) { w.asker->m_objectSpec.m_Specifics = 1; }},
      {"no such creature", 0x40B4, 0, 0, nullptr, 99},
      {"script name, any case", 0x40A5, 0, 1, nullptr, kCreature, 0, "BOB"},
      {"other script name", 0x40A5, 0, 0, nullptr, kCreature, 0, "Bo"},
      {"kit of two halves", 0x40BB, 65538, 1},
      {"kit of the halves swapped", 0x40BB, 131073, 0},
      {"kit asked of a door", 0x40BB, 0, 0, nullptr, kDoor},
      {"class 12 fallen", 0x40BF, 0, 1,
       [](World& w) {
         // Class and flag have to fit together: 12 goes with 0x400 and fails with 0x200, while the
         // next trigger pairs class 6 with 0x200. Class 5, the creature's own from the
         // constructor, fails even with that flag.
         w.c->m_liveTypeAI.m_Class = 12;
         w.c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0x400);
       }},
      {"class 12 with the other flag", 0x40BF, 0, 0,
       [](World& w) {
         w.c->m_liveTypeAI.m_Class = 12;
         w.c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0x200);
       }},
      {"class 6 fallen", 0x40C0, 0, 1,
       [](World& w) {
         w.c->m_liveTypeAI.m_Class = 6;
         w.c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0x200);
       }},
      {"flag 0x200 on class 5", 0x40C0, 0, 0,
       [](World& w) { w.c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0x200); }},
  });
}

// Creature 30's former-class marks: class 7 with mark 0x8 is the pair
// (1, 2), a dual class.
class DualMarks : public IdentityCreatureLookup {
 public:
  // The marks are set to 0 for any other id, so the caller's variable is defined even when the
  // answer is false.
  bool FormerClassMarks(int32_t id, uint32_t& marks) const override {
    marks = id == kCreature ? 0x8 : 0;
    return id == kCreature;
  }
};

TEST(StatusTriggersIdentity, DualClassesAndTheDisplayName) {
  DualMarks marks;
  // The lookup is shared beyond this test and now points at a local, so the previous one must be
  // put back before the test ends.
  const IdentityCreatureLookup* before = SetIdentityCreatureLookup(&marks);
  auto dual = [](World& w) { w.c->m_liveTypeAI.m_Class = 7; };
  // The mark alone does not make a dual class: the single-class case keeps class 5, has mark 0x8
  // all the same and answers 0. Display names are compared whole, so Bob does not match Tall Bob.
  RunCases({
      {"any dual class with 0", 0x40EA, 0, 1, dual},
      {"its second class", 0x40EA, 2, 1, dual},
      {"not its first", 0x40EA, 1, 0, dual},
      {"a single class", 0x40EA, 0, 0},
      {"display name, any case", 0x40BE, 0, 1, [](World& w) { w.c->m_sName = "Tall Bob", w.c->m_bNameLooked = true; }, kCreature, 0, "TALL BOB"},
      {"another display name", 0x40BE, 0, 0, [](World& w) { w.c->m_sName = "Tall Bob", w.c->m_bNameLooked = true; }, kCreature, 0, "Bob"},
  });
  SetIdentityCreatureLookup(before);
}

// Dual marks with the levels of the pair (1, 2): the new class 2 counts
// once the old class's level is above it.
class DualLevels : public DualMarks {
 public:
  // The base class picks the level and the argument before it is ignored. The level is written for
  // any id, so the caller must go by the returned bool.
  bool ClassLevel(int32_t id, uint8_t, uint8_t baseClass, int32_t& level) const override {
    level = baseClass == 1 ? oldLevel : newLevel;
    return id == kCreature;
  }
  int32_t oldLevel = 3, newLevel = 5;
};

TEST(StatusTriggersIdentity, TheClassSeenAndTheNamedFlag) {
  DualLevels levels;
  const IdentityCreatureLookup* before = SetIdentityCreatureLookup(&levels);
  auto dual = [](World& w) { w.c->m_liveTypeAI.m_Class = 7; };
  RunCases({
      {"the new class not passed yet: the old one alone", 0x400C, 1, 1, dual},
      {"not the full class then", 0x400C, 7, 0, dual},
      {"a single class", 0x400C, 5, 1},
      {"a single class differs", 0x400C, 4, 0},
      {"flag 0x8000", 0x40DF, 0, 1, [](World& w) { w.c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0x8000); }},
      {"without flag 0x8000", 0x40DF, 0, 0},
  });
  // The installed lookup points at this object, so changing the field is enough for the next table
  // to see level 6 against 5.
  levels.oldLevel = 6;
  RunCases({
      {"passed: the full class", 0x400C, 7, 1, dual},
  });
  // Put back before levels goes out of scope; the checks below run without the dual levels.
  SetIdentityCreatureLookup(before);

  // String 1 names the creature by its script name in place of the
  // specifier's.
  World w;
  w.c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0x8000);
  // The trigger's own object is left unset, so the string is the only way to the creature. The
  // name is entered in capitals while the trigger says Bob, and it must still be found.
  w.world.areaNames["BOB"] = w.world.gameNames["BOB"] = kCreature;
  CScriptTrigger t(0x40DF, 0);
  t.m_string1 = "Bob";
  EXPECT_EQ(w.asker->TestStatusTrigger(t), 1);
  t.m_string1 = "";
  EXPECT_EQ(w.asker->TestStatusTrigger(t), 0);
}

TEST(StatusTriggersIdentity, ExperienceHappinessProtectionsAndShooting) {
  // Class 0 has no row in the (empty) cap table; class 5's row reads 0.
  auto xp = [](World& w) {
    // The class has to change along with the experience. Left at class 5, whose cap reads 0, the
    // 1000 would be held to 0, as the cap case shows.
    w.c->GetLiveStats().SetStat(44, 1000);
    w.c->m_liveTypeAI.m_Class = 0;
  };
  // Wraps a change to the live stats as a setUp. The change is copied in, since the parameter is
  // gone by the time the case runs.
  auto bounce = [](std::function<void(CCreatureStats&)> add) {
    return [=](World& w) { add(w.c->GetLiveStats()); };
  };
  // Experience compares as unsigned, so -1 is 4294967295 and 1000 is less than it. Happiness is
  // signed: -3 is greater than -4.
  RunCases({
      {"experience", 0x40C3, 1000, 1, xp},
      {"held to the cap", 0x40C3, 0, 1, [](World& w) { w.c->GetLiveStats().SetStat(44, 1000); }},
      {"experience greater", 0x40C4, 999, 1, xp},
      {"greater than -1 is never: unsigned", 0x40C4, -1, 0, xp},
      {"less than -1 always", 0x40C5, -1, 1, xp},
      {"happiness", 0x4065, -3, 1, [](World& w) { w.c->m_nHappiness = -3; }},
      {"happiness greater", 0x4066, -4, 1, [](World& w) { w.c->m_nHappiness = -3; }},
      {"happiness less", 0x4067, -3, 0, [](World& w) { w.c->m_nHappiness = -3; }},
      {"no protection", 0x40B0, 0, 0},
      {"a bounced school", 0x40B0, 0, 1, bounce([](CCreatureStats& s) { s.m_schoolImmunities.push_back(2); })},
      {"a bounce with a count", 0x40B0, 0, 1, bounce([](CCreatureStats& s) { s.m_levelGuards200[6] = 2; })},
      {"the count word only", 0x40B0, 0, 0, bounce([](CCreatureStats& s) { s.m_levelGuards200[7] = 2; })},
      {"a bounce is no immunity", 0x40B1, 0, 0,
       bounce([](CCreatureStats& s) {
         // The level 3 immunity from the constructor would satisfy 0x40B1 by itself, so it is
         // cleared to leave only the bounced school.
         s.m_spellLevelImmunities[3] = 0;
         s.m_schoolImmunities.push_back(2);
       })},
      {"a spell-level immunity", 0x40B1, 0, 1},
      {"an immune school", 0x40B1, 0, 1, bounce([](CCreatureStats& s) { s.m_schoolGuards204.push_back(2); })},
      {"an immune projectile", 0x40B1, 0, 1, bounce([](CCreatureStats& s) { s.m_projectileImmunities.push_back(9); })},
      {"nothing selected shoots", 0x40E6, 0, 0},
  });
}

TEST(StatusTriggersIdentity, NumbersOfTheNamedCreature) {
  // The two parameters trade places between triggers: for 0x4044 n1 is the value 40 and n2 the
  // statistic, while for 0x410A n1 is the statistic 89 and n2 the value 3. Morale takes the low
  // byte, so 266, or 0x10A, is 10. Hit points are read back as signed: 65532 is -4, and -4 of 40
  // is below 0 percent.
  RunCases({
      {"hit points equal", 0x4010, 20, 1},
      {"hit points greater", 0x4011, 19, 1},
      {"hit points less", 0x4012, 20, 0},
      {"5 of 0 is 500 percent", 0x402C, 500, 1,
       [](World& w) {
         // A maximum of 0 must not end in a division by zero; the expected answer is that of a
         // maximum of 1, 5 * 100 / 1 = 500.
         w.c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 5);
         w.c->GetLiveStats().m_nMaxHitPoints = 0;
       }},
      {"20 of 40 is 50 percent", 0x402C, 50, 1},
      {"50 is not less than 50", 0x402D, 50, 0},
      {"less than 51", 0x402D, 51, 1},
      {"greater than 49", 0x402E, 49, 1},
      {"greater than 50", 0x402E, 50, 0},
      {"negative hit points", 0x402D, 0, 1,
       [](World& w) { w.c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(-4)); }},
      {"morale from the low byte: 266 is 10", 0x4014, 266, 1},
      {"morale greater", 0x4015, 9, 1},
      {"morale less, unsigned", 0x4016, -1, 1},
      {"own reputation", 0x4019, 5, 1},
      {"a member's is the party's", 0x4019, 15, 1, [](World& w) { w.game.member = true; }},
      {"not its own then", 0x4019, 5, 0, [](World& w) { w.game.member = true; }},
      {"statistic 1", 0x4044, 40, 1, nullptr, kCreature, 1},
      {"statistic 1 greater", 0x4045, 39, 1, nullptr, kCreature, 1},
      {"proficiency", 0x410A, 89, 1, nullptr, kCreature, 3},
      {"proficiency less", 0x410C, 89, 1, nullptr, kCreature, 4},
      {"reaction", 0x403C, 10, 1},
      {"reaction greater", 0x403D, 10, 0},
  });
}

TEST(StatusTriggersIdentity, TheReactionIsToldEvenWhenTheComparisonFails) {
  World w;
  // The reaction is 10, so "greater than 50" fails, yet the asking alone has to leave one feedback
  // entry on the creature.
  EXPECT_EQ(w.asker->TestStatusTrigger(w.Trigger(0x403D, 50)), 0);
  // An ASSERT, because reading the first entry of an empty vector below would be undefined.
  ASSERT_EQ(w.c->feedback.size(), 1u);
  EXPECT_EQ(w.c->feedback[0], std::make_pair(29, 10));
}

TEST(StatusTriggersIdentity, StateOfCreaturesAndDoors) {
  auto openDoor = [](World& w) { w.door->m_doorFlags |= CGameDoor::kOpen; };
  // With this flag 0x4100 returns the asked number itself, so 7 gives 7 and 0 gives 0. Without it
  // only 0 holds.
  auto flag100 = [](World& w) { w.door->m_doorFlags |= 0x100; };
  // 0x4037 returns the shared bits: 0x9 & 0x3 is 1 and 0x9 & 0xF is 9, while 0x4038 holds when
  // nothing is shared, as in 0x9 & 0x6. For 0x4076 any number but 0 asks for an open door, so 5
  // works like 1. Action 63 makes the asker busy for 0x402B but leaves a creature idle for 0x409E.
  // The container user 10 is the asker's own id.
  RunCases({
      {"no state bit asked", 0x4037, 0, 0},
      {"one of several bits: the mask", 0x4037, 0x3, 1},
      {"every bit set answered", 0x4037, 0xF, 9},
      {"no bit set", 0x4038, 0x6, 1},
      {"a bit set", 0x4038, 0x8, 0},
      {"spell level 3 immunity", 0x40F9, 3, 1},
      {"not level 2", 0x40F9, 2, 0},
      {"low byte: 0x103 is level 3", 0x40F9, 0x103, 1},
      {"level above 9", 0x40F9, 10, 0, [](World& w) { w.c->GetLiveStats().m_spellLevelImmunities[9] = 1; }},
      {"modal state", 0x40F1, 2, 1},
      {"other modal state", 0x40F1, 1, 0},
      {"the fist selected", 0x4064, 0, 0},
      {"a weapon slot", 0x4064, 0, 1, [](World& w) { w.c->m_selectedWeapon = 35; }},
      {"a slot outside counts as the fist", 0x4064, 0, 0, [](World& w) { w.c->m_selectedWeapon = 200; }},
      {"present", 0x40BD, 0, 1},
      {"inactive", 0x40BD, 0, 0, [](World& w) { w.c->m_bActive = 0; }},
      {"a door is always there", 0x40BD, 0, 1, nullptr, kDoor},
      {"closed door", 0x4076, 0, 1, nullptr, kDoor},
      {"closed door asked open", 0x4076, 1, 0, nullptr, kDoor},
      {"open door", 0x4076, 5, 1, openDoor, kDoor},
      {"a creature is no door", 0x4076, 0, 0},
      {"flag 0x100 answers number 1", 0x4100, 7, 7, flag100, kDoor},
      {"flag 0x100 and 0", 0x4100, 0, 0, flag100, kDoor},
      {"without the flag 0 holds", 0x4100, 0, 1, nullptr, kDoor},
      {"without the flag 7 does not", 0x4100, 7, 0, nullptr, kDoor},
      {"an idle asker", 0x402B, 0, 1},
      {"an asker with an action", 0x402B, 0, 0, [](World& w) { w.asker->m_curAction.m_id = 23; }},
      {"walking is busy for the asker", 0x402B, 0, 0, [](World& w) { w.asker->m_curAction.m_id = 63; }},
      {"the looter is busy", 0x402B, 0, 0, [](World& w) { w.game.m_nContainerUser = 10; }},
      {"a walking creature is idle", 0x409E, 0, 1, [](World& w) { w.c->m_curAction.m_id = 63; }},
      {"an attacking one is not", 0x409E, 0, 0, [](World& w) { w.c->m_curAction.m_id = 3; }},
  });
}

}  // namespace
}  // namespace vortan::testing
