// The object-state actions on queues and scripts: one target's queue, every queue of the area, and a script level replaced.
#include <gtest/gtest.h>

#include <set>

#include "ai/CScript.h"
#include "ai/ObjectStateActions.h"
#include "ai/ScriptRunner.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "creature/CreatureAreaFixture.h"
#include "game/ActionNetMessages.h"
#include "game/NewGameMessages.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

// The targets of the clear messages, and whether each was followed by its
// action 0.
std::set<int32_t> Cleared(const RecordingQueue& q) {
  std::set<int32_t> out;
  for (size_t i = 0; i < q.pending.size(); ++i) {
    auto* clear = dynamic_cast<const CNetMessageClearActionQueue*>(q.pending[i].get());
    if (clear == nullptr) continue;
    EXPECT_LT(i + 1, q.pending.size());
    auto* add = i + 1 < q.pending.size() ? dynamic_cast<const CNetMessageAddAction*>(q.pending[i + 1].get()) : nullptr;
    EXPECT_NE(add, nullptr);
    if (add != nullptr) {
      EXPECT_EQ(add->m_action.m_id, 0);
      EXPECT_EQ(add->m_action.m_number2, -1);
      EXPECT_EQ(add->m_targetId, clear->m_targetId);
    }
    out.insert(clear->m_targetId);
  }
  return out;
}

}  // namespace

// 123 passes over doors, containers and the actor itself; the other
// creatures get an empty queue and action 0. 133 does the same to its target
// and fails without one.
TEST(QueueActions, ClearAllSkipsDoorsAndContainers) {
  CreatureWorld w;
  w.b.area->m_pMessageQueue = &w.queue;
  TestCreature* actor = w.Make(100, 100);
  TestCreature* other = w.Make(200, 200);
  TestCreature* third = w.Make(300, 300);
  CGameContainer* box = w.b.Container(400, 300);
  w.b.area->SortObjectsByY();
  actor->m_curAction = CScriptAction(123, CScriptObjectSpec::ANYONE, 0, 0, 0);
  EXPECT_EQ(objects::ClearAllActionsAction(*actor, nullptr), kDone);
  EXPECT_EQ(Cleared(w.queue), (std::set<int32_t>{other->m_id, third->m_id}));
  (void)box;
  w.queue.pending.clear();
  EXPECT_EQ(objects::ClearTargetActionsAndIdle(*actor, other), kDone);
  EXPECT_EQ(Cleared(w.queue), (std::set<int32_t>{other->m_id}));
  EXPECT_EQ(objects::ClearTargetActionsAndIdle(*actor, nullptr), kFailed);
  w.queue.pending.clear();
  w.b.area->m_pMessageQueue = nullptr;
}

// 60 puts script string 1 at the level number 1 names (a missing resource
// an empty script of that name).
TEST(QueueActions, ChangeScriptReplacesTheLevel) {
  CreatureWorld w;
  TestCreature* actor = w.Make(100, 100);
  actor->m_curAction = CScriptAction(60, CScriptObjectSpec::ANYONE, 0x10002, 0, 0);
  actor->m_curAction.m_string1 = "NEWSCRPT";
  EXPECT_EQ(objects::ChangeScriptAction(*actor, nullptr), kDone);
  CScript* script = actor->m_scripts[CScriptedObject::ScriptSlotOfLevel(2)];
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->m_cResRef, CResRef("NEWSCRPT"));
}

}  // namespace vortan::testing
