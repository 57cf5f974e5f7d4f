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
// throws leave int3.
TEST_F(VariableActions, DiceRollsOfTheThirdForm) {
  SeedRand15(7);
  Run(door, 364, "GLOBALroll", 3, 0, 2);
  EXPECT_EQ(Value(game.m_variables, "ROLL"), 5);
  Run(door, 364, "GLOBALroll", 0, 6, 4);
  EXPECT_EQ(Value(game.m_variables, "ROLL"), 4);
  Run(door, 364, "GLOBALroll", -2, 6, 1);
  EXPECT_EQ(Value(game.m_variables, "ROLL"), 1);
  for (int i = 0; i < 50; ++i) {
    Run(door, 364, "GLOBALroll", 2, 6, 0);
    const int32_t v = Value(game.m_variables, "ROLL");
    EXPECT_GE(v, 2);
    EXPECT_LE(v, 12);
  }
  Run(door, 364, "GLOBALroll", 1, 1, INT32_MAX);
  EXPECT_EQ(Value(game.m_variables, "ROLL"), INT32_MAX);
}

}  // namespace vortan
