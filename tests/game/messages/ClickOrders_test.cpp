// A ground click's group move reaches each member as an add-action message, which the next dispatch runs into its queue.
#include <gtest/gtest.h>

#include <algorithm>

#include "area/AreaTestSupport.h"
#include "creature/CreatureOrders.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "net/NetMessages.h"

namespace vortan::testing {
namespace {

TEST(ClickOrders, AGroupMoveTravelsAsAddActionMessages) {
  TestServices services;
  CMerGame game;
  AreaBuilder b{1280, 960};
  CNetMessageQueue queue;
  b.area->m_pMessageQueue = &queue;
  game.m_gameAreas[0] = b.area.get();
  game.SetVisibleAreaIndex(0);
  game.m_worldTimer.m_active = 1;
  RecordingCreatureOrders().Reset();
  StubCreature* c = b.Creature(320, 600);
  game.m_selectionGroup.InsertInPartyOrder(c->m_id);

  game.m_selectionGroup.GroupMove(320, 300, false, 1, -1, -1);
  // Nothing is queued on the creature until the messages run.
  EXPECT_EQ(c->m_actionQueue.size(), 0u);
  ASSERT_FALSE(queue.m_queued.empty());
  bool walk = false;
  for (const auto& m : queue.m_queued) {
    ASSERT_EQ(m->GetSubtype(), CNetMessageAddAction::kSubtype);
    const auto& add = static_cast<const CNetMessageAddAction&>(*m);
    EXPECT_EQ(add.m_target, c->m_id);
    walk = walk || (add.m_action.m_id == 23 && add.m_action.m_point == CPoint(320, 300));
  }
  EXPECT_TRUE(walk);
  queue.DispatchIncoming();
  std::vector<int32_t> ids;
  for (const CScriptAction* a : c->m_actionQueue) ids.push_back(a->m_id);
  EXPECT_NE(std::find(ids.begin(), ids.end(), 23), ids.end());
  game.m_gameAreas[0] = nullptr;
  b.area->m_pMessageQueue = nullptr;
  RecordingCreatureOrders().Reset();
}

}  // namespace
}  // namespace vortan::testing
