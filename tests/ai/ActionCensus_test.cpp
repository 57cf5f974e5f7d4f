// Every base action id on each kind of scripted object that is not a creature: the statuses answered.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "ai/ActionDispatch.h"
#include "ai/ScriptRunner.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "creature/CreatureAreaFixture.h"

namespace vortan::testing {

// Ids 0..469 with numbers, strings and a point on a door, a container, a
// region and both script runners standing in an area: every answer is an
// action status, and the ids no dispatcher handles fail.
TEST(ActionCensus, EveryIdOnEveryKindAnswersAStatus) {
  CreatureWorld w;
  w.b.area->m_pMessageQueue = &w.queue;
  CGameDoor door;
  CGameContainer container;
  CGameTrigger region;
  std::unique_ptr<CScriptRunner> areaRunner(CScriptRunner::CScriptRunnerArea());
  std::unique_ptr<CScriptRunner> gameRunner(CScriptRunner::CScriptRunnerGame());
  ASSERT_TRUE(areaRunner && gameRunner);  // the runners register themselves
  CScriptedObject* kinds[] = {&door, &container, &region, areaRunner.get(), gameRunner.get()};
  for (CScriptedObject* o : {static_cast<CScriptedObject*>(&door), static_cast<CScriptedObject*>(&container),
                             static_cast<CScriptedObject*>(&region)}) {
    int32_t id = -1;
    CObjectRegistry::Add(id, o);
    o->m_id = id;
  }
  for (CScriptedObject* o : kinds) {
    o->m_pArea = w.b.area.get();
    o->m_pos = CPoint(50, 60);
  }
  const std::set<uint16_t> unhandled(kActionIdsWithoutHandler.begin(), kActionIdsWithoutHandler.end());
  const std::set<uint16_t> statuses = {0, 1, 2, 0xFFFE, 0xFFFF};
  for (CScriptedObject* o : kinds) {
    for (int id = 0; id < kBaseActionCount; ++id) {
      SCOPED_TRACE(::testing::Message() << "type " << int(o->GetObjectType()) << " id " << id);
      CScriptAction a(uint16_t(id), CScriptObjectSpec::ANYONE, 1, 2, 3);
      a.m_string1 = "CENSUS";
      a.m_string2 = "GLOBAL";
      a.m_point = CPoint(40, 30);
      o->m_actionQueue.clear();
      o->SetCurrentAction(a);
      const uint16_t answer = o->DispatchAction();
      EXPECT_TRUE(statuses.count(answer)) << answer;
      if (unhandled.count(uint16_t(id))) {
        EXPECT_EQ(answer, 0xFFFE);
      }
      EXPECT_EQ(o->m_bInDispatch, 0);
      w.queue.pending.clear();
    }
  }
  for (CScriptedObject* o : kinds) {
    o->m_actionQueue.clear();
    o->m_pArea = nullptr;
  }
  for (CScriptedObject* o : {static_cast<CScriptedObject*>(&door), static_cast<CScriptedObject*>(&container),
                             static_cast<CScriptedObject*>(&region)})
    CObjectRegistry::Remove(o->m_id);
  w.b.area->m_pMessageQueue = nullptr;
}

}  // namespace vortan::testing
