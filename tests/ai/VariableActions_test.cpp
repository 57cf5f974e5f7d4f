// The base actions that write a variable by its joined name: scopes, creation, the announcement and the dice.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/objects/GameDoor.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "net/NetMessageSetVariable.h"
#include "ai/VariableActions.h"
#include "creature/CreatureFile.h"
#include "game/FeedbackMessages.h"
#include "rules/tables/CGameRules.h"
#include <cstdio>
#include "support/PostedMessageQueue.h"

namespace vortan {
namespace {

int32_t Value(CGameVariableTable& table, const char* name) {
  const CGameVariable* v = table.FindVariable(name);
  return v != nullptr ? v->m_intValue : -9999;
}

// The game with its area "AR0100" loaded, a door and a creature with a
// local table standing in it, the posts kept.
class VariableActions : public ::testing::Test {
 protected:
  void SetUp() override {
    area->m_resRef = CResRef("AR0100");
    game.m_gameAreas[0] = area.get();
    door.m_pArea = area.get();
    creature.m_pArea = area.get();
    creature.m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
    services.game = &game;
    services.queue = &queue;
    SetGameServicesForTest(&services);
  }
  void TearDown() override {
    SetGameServicesForTest(nullptr);
    door.m_pArea = nullptr;
    creature.m_pArea = nullptr;
    game.m_gameAreas[0] = nullptr;
  }
  uint16_t Run(CScriptedObject& o, uint16_t id, const char* joined, int32_t n1, int32_t n2 = 0, int32_t n3 = 0) {
    CScriptAction a(id, CScriptObjectSpec::ANYONE, n1, n2, n3);
    a.m_string1 = joined;
    o.SetCurrentAction(a);
    return o.DispatchAction();
  }
  // "SCOPE NAME value" of each announcement.
  std::vector<std::string> Announced() const {
    std::vector<std::string> out;
    for (const auto& m : queue.m_queued)
      if (auto* v = dynamic_cast<const CNetMessageSetVariable*>(m.get()))
        out.push_back(v->m_scope + " " + v->m_name + " " + std::to_string(v->m_value));
    return out;
  }

  CMerGame game;
  std::unique_ptr<CGameArea> area = std::make_unique<CGameArea>(0);
  CGameDoor door;
  CGameSprite creature;
  GameServices services;
  vortan::testing::CPostedMessageQueue queue;
};

}  // namespace

// 30 writes int1 in the scope of string 1's first six characters, creating
// the variable; 307 always writes the game's; scopes without a table write
// and announce nothing.
TEST_F(VariableActions, WritesTheScopeNamedAndAnnouncesEachWrite) {
  struct Case {
    CScriptedObject* actor;
    uint16_t id;
    const char* joined;
    int32_t value;
    const char* announced;  // empty: nothing written
  } cases[] = {
      {&door, 30, "GLOBALquest done", 9, "GLOBAL QUESTDONE 9"},
      {&door, 30, "globalQUESTDONE", -4, "GLOBAL QUESTDONE -4"},
      {&creature, 30, "LOCALSmood", 2, "LOCALS MOOD 2"},
      {&door, 30, "LOCALSmood", 5, ""},
      {&door, 30, "MYAREAlamp", 3, "MYAREA LAMP 3"},
      {&door, 30, "AR0100bell", 1, "AR0100 BELL 1"},
      {&door, 30, "AR0300bell", 1, ""},
      {&door, 307, "MYAREAwish", 7, "GLOBAL WISH 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    queue.m_queued.clear();
    EXPECT_EQ(Run(*c.actor, c.id, c.joined, c.value), 0xFFFF);
    const std::vector<std::string> expected =
        *c.announced ? std::vector<std::string>{c.announced} : std::vector<std::string>{};
    EXPECT_EQ(Announced(), expected);
  }
  EXPECT_EQ(Value(game.m_variables, "QUESTDONE"), -4);
  EXPECT_EQ(Value(*creature.m_pLocalVariables, "MOOD"), 2);
  EXPECT_EQ(Value(area->m_variables, "LAMP"), 3);
  EXPECT_EQ(Value(area->m_variables, "BELL"), 1);
  EXPECT_EQ(Value(game.m_variables, "WISH"), 7);
  EXPECT_EQ(Value(area->m_variables, "WISH"), -9999);
}

// 364: int1 throws of 1..int2 plus int3; sides below 1 throw 1 each, no
// throws leave int3; a script's count is cut at 10,000 throws and the sum
// held in the int32 range.
TEST_F(VariableActions, DiceRollsOfTheThirdForm) {
  SeedRand15(7);
  struct Case {
    int32_t n1, n2, n3, expected;
  } fixed[] = {
      {3, 0, 2, 5}, {0, 6, 4, 4}, {-2, 6, 1, 1}, {1, 1, INT32_MAX, INT32_MAX},
      {INT32_MAX, 1, 0, 10000}, {10001, -5, 3, 10003}, {10000, INT32_MAX, INT32_MAX, INT32_MAX},
  };
  for (const Case& c : fixed) {
    SCOPED_TRACE(c.n1);
    Run(door, 364, "GLOBALroll", c.n1, c.n2, c.n3);
    EXPECT_EQ(Value(game.m_variables, "ROLL"), c.expected);
  }
  bool low = false, high = false;
  for (int i = 0; i < 400; ++i) {
    Run(door, 364, "GLOBALroll", 2, 6, 1);
    const int32_t v = Value(game.m_variables, "ROLL");
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 13);
    low |= v == 3;
    high |= v == 13;
  }
  EXPECT_TRUE(low && high);
}

// 109 adds to the joined variable (a missing one starts at 0); an area
// scope that is not loaded changes and announces nothing.
TEST_F(VariableActions, IncrementAddsInTheNamedScope) {
  Run(door, 30, "GLOBALcount", 5);
  queue.m_queued.clear();
  struct Case {
    const char* joined;
    int32_t n1;
    const char* announced;
  } cases[] = {
      {"GLOBALcount", 3, "GLOBAL COUNT 8"},
      {"GLOBALfresh", -2, "GLOBAL FRESH -2"},
      {"AR0100count", 4, "AR0100 COUNT 4"},
      {"AR0300count", 4, ""},
      {"GLOBALcount", INT32_MAX, "GLOBAL COUNT -2147483641"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    queue.m_queued.clear();
    EXPECT_EQ(Run(door, 109, c.joined, c.n1), 0xFFFF);
    EXPECT_EQ(Announced(), *c.announced ? std::vector<std::string>{c.announced} : std::vector<std::string>{});
  }
  EXPECT_EQ(Value(area->m_variables, "COUNT"), 4);
}

// 115 and 377 count from the game clock, 268 from the play-time clock, in
// ticks of 15 a second; 377 with an empty range writes the clock alone.
TEST_F(VariableActions, ExpiryTimesFromTheClocks) {
  game.GetWorldTimer().m_gameTime = 1000;
  game.m_nFrameCounter = 40;
  struct Case {
    uint16_t id;
    int32_t n1, n2;
    int32_t expected;
  } cases[] = {
      {115, 10, 0, 1150}, {268, 10, 0, 190}, {377, 10, 9, 1000}, {377, 4, 4, 1060}, {115, INT32_MAX, 0, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Run(door, c.id, "GLOBALdue", c.n1, c.n2), 0xFFFF);
    EXPECT_EQ(Value(game.m_variables, "DUE"), c.expected);
  }
  for (int i = 0; i < 50; ++i) {
    Run(door, 377, "GLOBALdue", 2, 5);
    const int32_t v = Value(game.m_variables, "DUE");
    EXPECT_TRUE(v >= 1030 && v <= 1075 && v % 15 == 10) << v;
  }
}

// 244 and 245 pack a point into the split variable; 245 without a target
// fails and writes nothing.
TEST_F(VariableActions, PointsInSplitVariables) {
  CScriptAction a(244, CScriptObjectSpec::ANYONE, 0, 0, 0);
  a.m_string1 = "spot";
  a.m_string2 = "myarea";
  a.m_point = CPoint(3, 4);
  door.SetCurrentAction(a);
  EXPECT_EQ(door.DispatchAction(), 0xFFFF);
  EXPECT_EQ(Value(area->m_variables, "SPOT"), 3 * 65536 + 4);
  creature.m_pos = CPoint(10, 20);
  door.m_curAction.m_id = 245;
  EXPECT_EQ(vars::SetVariableTargetPoint(door, &creature), 0xFFFF);
  EXPECT_EQ(Value(area->m_variables, "SPOT"), 10 * 65536 + 20);
  queue.m_queued.clear();
  EXPECT_EQ(vars::SetVariableTargetPoint(door, nullptr), 0xFFFE);
  EXPECT_TRUE(Announced().empty());
}

// 255: global A += global B, A made with B's value when missing; a
// missing B fails and writes nothing.
TEST_F(VariableActions, GlobalAddedToGlobal) {
  Run(door, 30, "GLOBALb", 4);
  struct Case {
    const char* a;
    const char* b;
    uint16_t answer;
    int32_t after;  // A's value, -9999 missing
  } cases[] = {{"FRESH", "B", 0xFFFF, 4}, {"FRESH", "B", 0xFFFF, 8}, {"OTHER", "NOSUCH", 0xFFFE, -9999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    CScriptAction a(255, CScriptObjectSpec::ANYONE, 0, 0, 0);
    a.m_string1 = c.a;
    a.m_string2 = c.b;
    door.SetCurrentAction(a);
    EXPECT_EQ(door.DispatchAction(), c.answer);
    EXPECT_EQ(Value(game.m_variables, c.a), c.after);
  }
}

// 61 keeps one timer per id (the low byte of int1), the last value set.
TEST_F(VariableActions, TimersOnePerId) {
  Run(door, 61, "", 3, 50);
  Run(door, 61, "", 3 + 256, 70);
  Run(door, 61, "", 4, 5);
  ASSERT_EQ(door.m_timers.size(), 2u);
  EXPECT_EQ(door.m_timers[0]->m_nId, 3);
  EXPECT_EQ(door.m_timers[0]->m_nRemaining, 70);
  EXPECT_EQ(door.m_timers[1]->m_nId, 4);
}

namespace {
std::vector<int32_t> GoldPosts(const vortan::testing::CPostedMessageQueue& q) {
  std::vector<int32_t> out;
  for (const auto& m : q.m_queued)
    if (auto* g = dynamic_cast<const CNetMessagePartyGold*>(m.get())) {
      EXPECT_TRUE(g->m_bAdd && g->m_bFeedback);
      out.push_back(g->m_amount);
    }
  return out;
}
uint32_t Gold(const CGameSprite& c) { return c.m_baseStats.U32(CCreatureFileHeader::kGold); }
void SetGold(CGameSprite& c, uint32_t g) {
  c.m_baseStats.SetU32(CCreatureFileHeader::kGold, g);
  c.GetLiveStats().m_stat45 = g;
}
}  // namespace

// Gold between the acting object, the party and a target: what each id
// moves, and what it leaves in the creature's two copies.
TEST_F(VariableActions, GoldMovesByTheUnsignedSmaller) {
  game.AddPartyGold(30);
  Run(door, 30, "GLOBALpurse", 25);
  struct Case {
    CScriptedObject* actor;
    uint16_t id;
    int32_t n1;
    uint32_t goldBefore;
    int32_t posted;
    uint32_t goldAfter;
  } cases[] = {
      {&creature, 118, 100, 40, 40, 0},   // pays what it has
      {&creature, 118, -1, 40, 40, 0},    // -1 is the largest unsigned
      {&creature, 118, 15, 40, 15, 25},
      {&door, 118, 100, 0, 100, 0},       // any other kind gives the amount
      {&creature, 171, 100, 40, 100, 40}, // the actor's gold untouched
      {&creature, 141, 0, 40, 25, 15},    // from GLOBAL PURSE
      {&creature, 117, 100, 5, -30, 35},  // the party has only 30
      {&creature, 117, 12, 5, -12, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << " " << c.n1);
    queue.m_queued.clear();
    SetGold(creature, c.goldBefore);
    CScriptAction a(c.id, CScriptObjectSpec::ANYONE, c.n1, 0, 0);
    a.m_string1 = "purse";
    a.m_string2 = "GLOBAL";
    c.actor->SetCurrentAction(a);
    EXPECT_EQ(c.actor->DispatchAction(), 0xFFFF);
    EXPECT_EQ(GoldPosts(queue), std::vector<int32_t>{c.posted});
    EXPECT_EQ(Gold(creature), c.goldAfter);
    EXPECT_EQ(creature.GetLiveStats().m_stat45, c.goldAfter);
  }
}

// 380 empties a target's gold into the split variable (a party member's is
// the party's), 381 gives a target the variable's amount; other kinds fail.
TEST_F(VariableActions, GoldOfTargetsThroughVariables) {
  CGameSprite member;
  member.m_id = 7;
  game.m_portraitOrder[0] = 7;
  game.m_nPartySize = 1;
  game.AddPartyGold(90);
  CScriptAction a(380, CScriptObjectSpec::ANYONE, 0, 0, 0);
  a.m_string1 = "purse";
  a.m_string2 = "GLOBAL";
  SetGold(creature, 70);
  door.SetCurrentAction(a);
  EXPECT_EQ(vars::StoreGoldInVariable(door, &creature), 0xFFFF);
  EXPECT_EQ(Value(game.m_variables, "PURSE"), 70);
  EXPECT_EQ(Gold(creature), 0u);
  EXPECT_EQ(vars::StoreGoldInVariable(door, &member), 0xFFFF);
  EXPECT_EQ(Value(game.m_variables, "PURSE"), 90);
  EXPECT_EQ(game.GetPartyGold(), 0u);
  queue.m_queued.clear();
  door.m_curAction.m_id = 381;
  EXPECT_EQ(vars::GiveVariableGold(door, &creature), 0xFFFF);
  EXPECT_EQ(Gold(creature), 90u);
  EXPECT_EQ(vars::GiveVariableGold(door, &member), 0xFFFF);
  EXPECT_EQ(GoldPosts(queue), std::vector<int32_t>{90});
  CGameDoor other;
  EXPECT_EQ(vars::GiveVariableGold(door, &other), 0xFFFE);
  EXPECT_EQ(vars::StoreGoldInVariable(door, &other), 0xFFFE);
  EXPECT_EQ(vars::GiveVariableGold(door, nullptr), 0xFFFE);
  Run(door, 30, "GLOBALpurse", -500);
  door.m_curAction.m_string1 = "purse";
  door.m_curAction.m_string2 = "GLOBAL";
  EXPECT_EQ(vars::GiveVariableGold(door, &creature), 0xFFFF);
  EXPECT_EQ(Gold(creature), 0u);  // floored, not wrapped
  game.m_portraitOrder[0] = -1;
  game.m_nPartySize = 0;
}

// Wish powers: the old ones cleared, five distinct powers of the column
// drawn; a column with only four usable cells keeps the four and finishes.
TEST_F(VariableActions, WishPowersDrawDistinctUsableCells) {
  game.m_rules.Table(RuleTable::Wish).LoadText(
      "2DA V1.0\n*\n C1 C2\nA 3 1\nB * 2\nC 7 3\nD 9 4\nE 60 5\nF 12 6\nG * *\n");
  for (const char* n : {"WISHPOWER05", "WISHPOWER60"}) {
    CGameVariable v;
    v.SetName(n);
    v.m_intValue = 1;
    game.m_variables.SetVariable(v);
  }
  SeedRand15(3);
  // Column 1: 3, 7, 9, 12 and 60, whose power is set and outside the 50
  // cleared: four usable cells.
  EXPECT_EQ(Run(door, 348, "", 1), 0xFFFF);
  for (const char* n : {"WISHPOWER03", "WISHPOWER07", "WISHPOWER09", "WISHPOWER12", "WISHPOWER60"})
    EXPECT_EQ(Value(game.m_variables, n), 1) << n;
  EXPECT_EQ(Value(game.m_variables, "WISHPOWER05"), 0);
  // Column 2: six usable cells, five chosen; the four of before cleared.
  EXPECT_EQ(Run(door, 348, "", 2), 0xFFFF);
  int set = 0;
  for (int i = 1; i <= 6; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "WISHPOWER%02d", i);
    set += Value(game.m_variables, name) == 1 ? 1 : 0;
  }
  EXPECT_EQ(set, 5);
  EXPECT_EQ(Value(game.m_variables, "WISHPOWER07"), 0);
  // A column outside the table has nothing usable.
  EXPECT_EQ(Run(door, 348, "", 0), 0xFFFF);
  door.m_curAction.m_id = 349;
  EXPECT_EQ(vars::ChooseWishPowers(door, nullptr), 0xFFFE);
  creature.GetLiveStats().m_nWIS = 1;
  EXPECT_EQ(vars::ChooseWishPowers(door, &creature), 0xFFFF);
  EXPECT_EQ(Value(game.m_variables, "WISHPOWER03"), 1);
}

}  // namespace vortan
