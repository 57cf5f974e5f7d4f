// Resolution through the default world over a real area: the registry, the area's named objects and its searches.
#include <gtest/gtest.h>

#include "ai/ScriptResolve.h"
#include "ai/ScriptTestSupport.h"
#include "area/AreaTestSupport.h"
#include "game/GameVariables.h"

namespace vortan::testing {
namespace {

TEST(ScriptWorldArea, NearestEnemyAndNamedObjectOnARealArea) {
  AreaBuilder b(1024, 1024);
  auto* self = b.Place(std::make_unique<TestScripted>(), 100, 100, 0);
  auto* friendNear = b.Place(std::make_unique<TestScripted>(), 110, 100, 0);
  auto* enemyFar = b.Place(std::make_unique<TestScripted>(), 200, 100, 0);
  auto* enemyOut = b.Place(std::make_unique<TestScripted>(), 900, 100, 0);
  b.area->SortObjectsByY();
  auto side = [](CAreaObject* o, uint8_t ea) {
    o->m_objectSpec = CScriptObjectSpec(ea, 1, 0, 0, 0, 0, 0, o->m_id);
  };
  side(self, 5);
  side(friendNear, 6);
  side(enemyFar, 250);
  side(enemyOut, 250);
  self->m_nSightRadius = 9;  // 288 pixels

  CScriptObjectSpec nearestEnemy;
  nearestEnemy.SetIdentifiers(1, 12, 0, 0, 0);
  vortan::Resolve(nearestEnemy, *self);
  EXPECT_EQ(nearestEnemy.m_Instance, enemyFar->m_id);
  EXPECT_EQ(nearestEnemy.m_EnemyAlly, 250);

  // The area's table of named objects binds a script name to an ID.
  CGameVariable entry;
  entry.SetName("FARFOE");
  entry.m_intValue = enemyOut->m_id;
  b.area->m_scriptNames.SetVariable(entry);
  CScriptObjectSpec named;
  named.m_name = "Far Foe";
  vortan::Resolve(named, *self);
  EXPECT_EQ(named.m_Instance, enemyOut->m_id);
  EXPECT_STREQ(named.m_name, "FARFOE");
  CAreaObject* found = vortan::FindNearestOfType(named, *self, 1, false);
  EXPECT_EQ(found, enemyOut);
}

}  // namespace
}  // namespace vortan::testing
