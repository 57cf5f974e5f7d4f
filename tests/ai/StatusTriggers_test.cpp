// The base status-trigger test: the clock, scoped variables, timers, the forced response, periods, draws and ids without a case.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "area/GameArea.h"
#include "area/objects/GameDoor.h"
#include "creature/GameSprite.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"

namespace vortan::testing {
namespace {

// The second number comes last because few triggers need it; a call that sets it has to spell out
// both strings first.
CScriptTrigger Trigger(uint16_t id, int32_t n1 = 0, const char* s1 = "", const char* s2 = "", int32_t n2 = 0) {
  CScriptTrigger t(id, n1);
  t.m_param2 = n2;
  t.m_string1 = s1;
  t.m_string2 = s2;
  return t;
}

void Set(CGameVariableTable& table, const char* name, int32_t value) {
  CGameVariable v;
  v.SetName(name);
  v.m_intValue = value;
  table.SetVariable(v);
}

// The game with its own area "AR0100" loaded, a door and a creature with a
// local table standing in it, and a second area "AR0300" that the game
// does not list as loaded.
struct World {
  // The areas are linked by hand: door and creature point at the own area without being placed in
  // it, and only that area enters the game's list. The unlisted one has contents but cannot be
  // found through the game.
  World() {
    own->m_resRef = CResRef("AR0100");
    unlisted->m_resRef = CResRef("AR0300");
    game.m_gameAreas[0] = own.get();
    door.m_pArea = own.get();
    creature.m_pArea = own.get();
    creature.m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
    // The values differ so that an answer shows which lookup was made. "GLOBALCOUNT" gives 5 when
    // split into scope GLOBAL and name COUNT, and 7 when taken whole; LAMP is 3 in the own area
    // and 9 in the unlisted one.
    Set(game.m_variables, "COUNT", 5);
    Set(game.m_variables, "GLOBALCOUNT", 7);
    Set(own->m_variables, "LAMP", 3);
    Set(unlisted->m_variables, "LAMP", 9);
    Set(*creature.m_pLocalVariables, "MOOD", 2);
  }
  // The areas are declared after the game and so are freed before it. Clearing the slot keeps the
  // game from holding a pointer to a freed area, and the two objects let go of theirs before they
  // are destroyed.
  ~World() {
    door.m_pArea = nullptr;
    creature.m_pArea = nullptr;
    game.m_gameAreas[0] = nullptr;
  }
  // Asks the trigger directly, without the condition evaluator, so negation plays no part here.
  int32_t Ask(CScriptedObject& o, const CScriptTrigger& t) { return o.EvaluateStatusTrigger(t); }

  CMerGame game;
  std::unique_ptr<CGameArea> own = std::make_unique<CGameArea>(0);
  std::unique_ptr<CGameArea> unlisted = std::make_unique<CGameArea>(1);
  CGameDoor door;
  CGameSprite creature;
};

// An hour is 4500 ticks and a day 108000. The hour is rounded to the nearest: 2249 gives 0, 2250
// gives 1, and 105750 is already hour 0 while the day number is still 1. The part of day is not
// rounded: 26999 and 27000 are both hour 6, but night turns to dawn between them.
TEST(StatusTriggerClock, HourPartOfDayAndDayNumberAtTheirBoundaries) {
  World w;
  struct Case {
    uint32_t tick;
    int32_t hour;
    int32_t part;  // 0 day, 1 dusk, 2 night, 3 dawn
    // Days count from 1: 3 * 108000 + 31500 lies in the fourth day, and the largest tick gives
    // 39768 whole days plus 1.
    int32_t day;
  } cases[] = {
      {0, 0, 2, 1},           {2249, 0, 2, 1},        {2250, 1, 2, 1},        {26999, 6, 2, 1},
      {27000, 6, 3, 1},       {31499, 7, 3, 1},       {31500, 7, 0, 1},       {94499, 21, 0, 1},
      {94500, 21, 1, 1},      {98999, 22, 1, 1},      {99000, 22, 2, 1},      {105750, 0, 2, 1},
      {107999, 0, 2, 1},      {108000, 0, 2, 2},      {108000 * 3 + 31500, 7, 0, 4},
      // Rounding the last hour of the clock's range must not wrap to hour 0.
      {UINT32_MAX, 5, 2, 39769},
  };
  for (const Case& c : cases) {
    w.game.m_worldTimer.m_gameTime = c.tick;
    const std::string at = "tick " + std::to_string(c.tick);
    EXPECT_EQ(w.Ask(w.door, Trigger(0x401E, c.hour)), 1) << at;
    // For hour 0 this asks whether the hour is greater than -1, which holds only if the comparison
    // is signed.
    EXPECT_EQ(w.Ask(w.door, Trigger(0x4068, c.hour - 1)), 1) << at;
    EXPECT_EQ(w.Ask(w.door, Trigger(0x4068, c.hour)), 0) << at;
    EXPECT_EQ(w.Ask(w.door, Trigger(0x4069, c.hour + 1)), 1) << at;
    EXPECT_EQ(w.Ask(w.door, Trigger(0x4069, c.hour)), 0) << at;
    // Runs one past the four parts, so an unknown part has to answer 0 as well.
    for (int32_t part = 0; part < 5; ++part)
      EXPECT_EQ(w.Ask(w.door, Trigger(0x401F, part)), part == c.part ? 1 : 0) << at << " part " << part;
    EXPECT_EQ(w.Ask(w.door, Trigger(0x40A2, c.day)), 1) << at;
    EXPECT_EQ(w.Ask(w.door, Trigger(0x40A3, c.day - 1)), 1) << at;
    EXPECT_EQ(w.Ask(w.door, Trigger(0x40A4, c.day)), 0) << at;
  }
  w.game.m_worldTimer.m_gameTime = 0;
}

// Strings are split after six characters into scope and name. A scope without a table makes the
// trigger false, whereas a missing name in an existing table reads as 0. That is why "NOWHEREX"
// fails even for less than 1, while "GLOBALNEVER" equals 0.
TEST(StatusTriggerVariables, ScopesNamesAndMissingOnes) {
  World w;
  CGameDoor& door = w.door;
  CGameSprite& creature = w.creature;
  struct Case {
    const char* what;
    // A reference, since the same trigger can answer differently by asker: the creature has a
    // table of locals and the door has none.
    CScriptedObject& asker;
    CScriptTrigger trigger;
    int32_t answer;
  } cases[] = {
      {"global", door, Trigger(0x400F, 5, "GLOBALCOUNT"), 1},
      {"global greater", door, Trigger(0x4034, 4, "GLOBALCOUNT"), 1},
      {"global less fails", door, Trigger(0x4035, 5, "GLOBALCOUNT"), 0},
      {"the scope is upper-cased", door, Trigger(0x400F, 5, "globalcount"), 1},
      {"blanks in the name", door, Trigger(0x400F, 5, "GLOBALCO UNT"), 1},
      {"never set reads 0", door, Trigger(0x400F, 0, "GLOBALNEVER"), 1},
      {"never set is above -1", door, Trigger(0x4034, -1, "GLOBALNEVER"), 1},
      {"own area", door, Trigger(0x400F, 3, "MYAREALAMP"), 1},
      {"own area, lower case", door, Trigger(0x400F, 3, "myarealamp"), 1},
      {"a loaded area by name", door, Trigger(0x400F, 3, "AR0100LAMP"), 1},
      {"an area not loaded", door, Trigger(0x400F, 0, "AR0300LAMP"), 0},
      {"an unknown scope", door, Trigger(0x4035, 1, "NOWHEREX"), 0},
      {"a door has no locals", door, Trigger(0x400F, 0, "LOCALSMOOD"), 0},
      {"a creature's locals", creature, Trigger(0x400F, 2, "LOCALSMOOD"), 1},
      {"a creature's missing local", creature, Trigger(0x400F, 0, "LOCALSNONE"), 1},
      // The whole string names a global: "GLOBALCOUNT" is 7, "COUNT" is 5.
      {"whole name", door, Trigger(0x40C6, 7, "globalcount"), 1},
      {"whole name, not split", door, Trigger(0x40C6, 5, "GLOBALCOUNT"), 0},
      {"whole name missing reads 0", door, Trigger(0x40C7, -1, "NEVER"), 1},
      {"two globals", door, Trigger(0x4099, 0, "GLOBALCOUNT", "COUNT"), 1},
      {"two globals, one missing", door, Trigger(0x409A, 0, "NEVER", "COUNT"), 1},
      {"two locals on a door", door, Trigger(0x409B, 0, "A", "B"), 0},
      {"two locals on a creature", creature, Trigger(0x409C, 0, "MOOD", "NONE"), 1},
      {"flags, scope and name as written", door, Trigger(0x40F7, 2, "LAMP", "MYAREA"), 1},
      {"flags, no common bit", door, Trigger(0x40F7, 4, "LAMP", "MYAREA"), 0},
      {"flags, the scope is not upper-cased", door, Trigger(0x40F7, 2, "LAMP", "myarea"), 0},
  };
  for (Case& c : cases) EXPECT_EQ(w.Ask(c.asker, c.trigger), c.answer) << c.what;
}

TEST(StatusTriggerVariables, DeathCountersTakeTheCutName) {
  World w;
  Set(w.game.m_variables, "SPRITE_IS_DEADGUARD", 2);
  // The prefix takes 14 characters and 18 of the name are kept, 32 in all. The counter is stored
  // under the cut name, so asking with all 40 characters finds it only if the trigger cuts the
  // name in the same way.
  const std::string longName(40, 'K');  // 14 + 18 characters are kept
  Set(w.game.m_variables, ("SPRITE_IS_DEAD" + longName.substr(0, 18)).c_str(), 1);
  EXPECT_EQ(w.Ask(w.door, Trigger(0x4051, 0, "guard")), 1);
  EXPECT_EQ(w.Ask(w.door, Trigger(0x4051, 0, "other")), 0);
  EXPECT_EQ(w.Ask(w.door, Trigger(0x4051, 0, longName.c_str())), 1);
  // The guard counter is 2, so equal to 2 holds, and so does greater than 1 on the next line.
  EXPECT_EQ(w.Ask(w.door, Trigger(0x4071, 2, "GUARD")), 1);
  EXPECT_EQ(w.Ask(w.door, Trigger(0x4072, 1, "GUARD")), 1);
  EXPECT_EQ(w.Ask(w.door, Trigger(0x4073, 1, "OTHER")), 1);  // missing counts 0
}

// Timers hold the moment they end. With the clock at 1000, 0x403F wants exactly that moment,
// 0x4040 an earlier one and 0x4041 a later one. A missing timer fails all three rather than
// reading as 0, which would count as ended. Characters after the sixth of the scope are ignored,
// so "GLOBALX" works.
TEST(StatusTriggerTimers, NameInStringOneScopeInStringTwo) {
  World w;
  w.game.m_worldTimer.m_gameTime = 1000;
  // A second clock, read by 0x40B5 to 0x40B7. It differs from the game time, so the timer NOW, due
  // at 1000, is still running by this one.
  w.game.m_nFrameCounter = 50;
  Set(w.game.m_variables, "ENDED", 900);
  Set(w.game.m_variables, "NOW", 1000);
  Set(w.game.m_variables, "RUNNING", 1100);
  Set(w.game.m_variables, "FAR", -1);  // unsigned: the furthest moment
  struct Case {
    uint16_t id;
    const char* name;
    const char* scope;
    int32_t answer;
  } cases[] = {
      {0x403F, "NOW", "GLOBAL", 1},     {0x403F, "ENDED", "GLOBAL", 0}, {0x4040, "ENDED", "global", 1},
      {0x4040, "NOW", "GLOBAL", 0},     {0x4041, "RUNNING", "GLOBAL", 1}, {0x4041, "FAR", "GLOBAL", 1},
      {0x4040, "FAR", "GLOBAL", 0},     {0x4040, "NEVER", "GLOBAL", 0}, {0x4041, "NEVER", "GLOBAL", 0},
      {0x403F, "NEVER", "GLOBAL", 0},   {0x4040, "ENDED", "LOCALS", 0},  {0x4040, "ENDED", "GLOBALX", 1},
      // The play-time clock stands at 50.
      {0x40B5, "NOW", "GLOBAL", 0},     {0x40B6, "NOW", "GLOBAL", 0},    {0x40B7, "NOW", "GLOBAL", 1},
      {0x40B6, "NEVER", "GLOBAL", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(w.Ask(w.door, Trigger(c.id, 0, c.name, c.scope)), c.answer) << std::hex << c.id << " " << c.name;
  w.game.m_worldTimer.m_gameTime = 0;
}

TEST(StatusTriggerForcedResponse, AlwaysHoldsAndTakesTheValueOrZero) {
  World w;
  // Starts at -1, so that a response left unwritten cannot pass for the 0 expected further down.
  w.door.m_nForcedResponse = -1;
  EXPECT_EQ(w.Ask(w.door, Trigger(0x40E5, 0, "LAMP", "MYAREA")), 1);
  EXPECT_EQ(w.door.m_nForcedResponse, 3);
  // Three ways to find nothing: a global table without LAMP, a door that has no locals, and an
  // area the game does not list. The trigger holds in all of them and stores 0.
  for (const char* scope : {"GLOBAL", "LOCALS", "AR0300"}) {
    // Set back on each pass, or the 0 from the previous scope would hide a missing write.
    w.door.m_nForcedResponse = -1;
    EXPECT_EQ(w.Ask(w.door, Trigger(0x40E5, 0, "LAMP", scope)), 1) << scope;
    EXPECT_EQ(w.door.m_nForcedResponse, 0) << scope;
  }
}

// The period holds when the pass count modulo number 1 is no greater than the skipped passes: 10
// mod 5 = 0 holds with none skipped, and 10 mod 4 = 2 needs two. A period or draw size of 0
// answers 0 without dividing.
TEST(StatusTriggerPassesAndDraws, PeriodAndRandomCompareWithoutDividingByZero) {
  CScriptedObject o(CAreaObject::kTypeDoor);
  o.m_nScriptPassCount = 10;
  o.m_nSkippedPasses = 0;
  EXPECT_EQ(o.EvaluateStatusTrigger(Trigger(0x4027, 5)), 1);
  EXPECT_EQ(o.EvaluateStatusTrigger(Trigger(0x4027, 4)), 0);  // 10 mod 4 = 2
  o.m_nSkippedPasses = 2;
  EXPECT_EQ(o.EvaluateStatusTrigger(Trigger(0x4027, 4)), 1);  // widened by two skipped passes
  EXPECT_EQ(o.EvaluateStatusTrigger(Trigger(0x4027, 0)), 0);

  o.m_nRandom = 17;  // mod 6 + 1 = 6
  // Number 1 is the size of the draw and number 2 the value it is compared with. The draw of 6
  // equals 6, is greater than 5 and is not less than 6.
  EXPECT_EQ(o.EvaluateStatusTrigger(Trigger(0x4047, 6, "", "", 6)), 1);
  EXPECT_EQ(o.EvaluateStatusTrigger(Trigger(0x4048, 6, "", "", 5)), 1);
  EXPECT_EQ(o.EvaluateStatusTrigger(Trigger(0x4049, 6, "", "", 6)), 0);
  EXPECT_EQ(o.EvaluateStatusTrigger(Trigger(0x4047, 0, "", "", 1)), 0);
  // Extreme values neither divide INT32_MIN by -1 nor overflow the + 1.
  o.m_nRandom = INT32_MIN;
  // With size -1 the remainder counts as 0, so the draw is 1. In C++ INT32_MIN % -1 is undefined,
  // so this size must not reach the operator.
  EXPECT_EQ(o.EvaluateStatusTrigger(Trigger(0x4047, -1, "", "", 1)), 1);
  o.m_nRandom = INT32_MAX - 1;
  // The remainder is INT32_MAX - 1, and adding 1 gives exactly INT32_MAX, the largest draw that
  // still fits.
  EXPECT_EQ(o.EvaluateStatusTrigger(Trigger(0x4047, INT32_MAX, "", "", INT32_MAX)), 1);
}

// Through the condition evaluator, which applies the negation: an id
// without a case answers 0, so negated it holds.
TEST(StatusTriggerFrame, IdsWithoutCaseAnswerZeroAndHoldNegated) {
  CGameDoor door;
  vortan::ScriptList<CScriptTrigger> pending;
  auto holds = [&](uint16_t id, bool negated) {
    CScriptCondition condition;
    CScriptTrigger t(id, 0);
    // Bit 0 of the flags is what makes the evaluator negate the trigger.
    t.m_flags = negated ? 1 : 0;
    condition.AddTrigger(t);
    return condition.Evaluate(pending, &door);
  };
  // The last two ids are 0x401E and 0x4023 with bit 0x8000 added. They have to answer 0 too, so
  // the id must be compared whole, without masking that bit off.
  for (uint16_t id : {0x4020, 0x4089, 0x4105, 0x4009, 0x410D, 0x7FFF, 0xC01E, 0xC023}) {
    EXPECT_EQ(door.TestStatusTrigger(CScriptTrigger(id, 0)), 0) << std::hex << id;
    EXPECT_FALSE(holds(id, false)) << std::hex << id;
    EXPECT_TRUE(holds(id, true)) << std::hex << id;
  }
  // The counterpart: 0x4023 has a case and holds, so its negation fails.
  EXPECT_TRUE(holds(0x4023, false));
  EXPECT_FALSE(holds(0x4023, true));
}

TEST(FindVariable, ScopesAreComparedWithExactCase) {
  World w;
  // Turns a null result into -100, a value no variable here has, so that a missing variable is
  // told apart from one holding 0.
  const auto value = [](CGameVariable* v) { return v != nullptr ? v->m_intValue : -100; };
  // The name is found in any case although the scope is not. The triggers accept "globalcount"
  // because they upper-case the scope before looking it up.
  EXPECT_EQ(value(w.door.FindVariable("GLOBAL", "count")), 5);
  EXPECT_EQ(value(w.door.FindVariable("global", "COUNT")), -100);
  EXPECT_EQ(value(w.door.FindVariable("MYAREA", "lamp")), 3);
  // Lower case names an area called "myarea", and none is loaded.
  EXPECT_EQ(value(w.door.FindVariable("myarea", "LAMP")), -100);
  EXPECT_EQ(value(w.door.FindVariable("AR0100", "LAMP")), 3);
  EXPECT_EQ(value(w.door.FindVariable("AR0300", "LAMP")), -100);
  EXPECT_EQ(value(w.door.FindVariable("AR0100XY", "LAMP")), -100);  // longer than an area name
  EXPECT_EQ(value(w.door.FindVariable("LOCALS", "MOOD")), -100);
  EXPECT_EQ(value(w.creature.FindVariable("LOCALS", "MOOD")), 2);
  // A missing name gives null here; reading it as 0 is left to the triggers.
  EXPECT_EQ(value(w.door.FindVariable("GLOBAL", "NEVER")), -100);

  // The Ref form takes the own area even when the game does not list it.
  w.door.m_pArea = w.unlisted.get();
  // MYAREA is resolved through the game's list, so an own area that is not in it is not found.
  EXPECT_EQ(value(w.door.FindVariable("MYAREA", "LAMP")), -100);
  EXPECT_EQ(value(w.door.FindVariableRef("MYAREA", "LAMP")), 9);
  // The exception covers MYAREA alone: asked for by its name, the same area is still not found.
  EXPECT_EQ(value(w.door.FindVariableRef("AR0300", "LAMP")), -100);
  w.door.m_pArea = nullptr;
  EXPECT_EQ(value(w.door.FindVariableRef("MYAREA", "LAMP")), -100);
}

TEST(FindVariable, WithoutAGameOnlyCreatureLocalsAnswer) {
  CGameSprite creature;
  creature.m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  Set(*creature.m_pLocalVariables, "MOOD", 4);
  // No game exists in this test, so there is no global table. The local MOOD is not used in its
  // place, even though the name matches.
  EXPECT_EQ(creature.FindVariable("GLOBAL", "MOOD"), nullptr);
  ASSERT_NE(creature.FindVariable("LOCALS", "mood"), nullptr);
  EXPECT_EQ(creature.EvaluateStatusTrigger(Trigger(0x400F, 0, "GLOBALMOOD")), 0);  // no table: false
  EXPECT_EQ(creature.EvaluateStatusTrigger(Trigger(0x400F, 4, "LOCALSMOOD")), 1);
}

}  // namespace
}  // namespace vortan::testing
