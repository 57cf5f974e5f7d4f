// Every action id 0..471 on a party member, a hostile creature and a dead one: each answers an action status, and every id the creature table holds has its handler.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "actions/CreatureDispatch.h"
#include "actions/WorldActionsFixture.h"
#include "ai/ActionDispatch.h"

namespace vortan::testing {
namespace {

constexpr uint32_t kStateDead = 0x800;

TEST(CreatureActionCensus, EveryIdOnAMemberAHostileAndADeadCreatureAnswersAStatus) {
  // No row of the creature's table is left without its handler.
  for (uint16_t id = 0; id <= 471; ++id) {
    bool built = true;
    if (CreatureDispatchHandler(id, built) != nullptr) {
      EXPECT_TRUE(built) << "creature action " << id << " has no handler";
    }
  }
  const std::set<uint16_t> statuses = {0, 1, 2, 0xFFFE, 0xFFFF};
  const std::set<uint16_t> unhandled(kActionIdsWithoutHandler.begin(), kActionIdsWithoutHandler.end());
  enum Kind { kMember, kHostile, kDead };
  for (const Kind kind : {kMember, kHostile, kDead}) {
    WorldActions w;
    w.b.area->m_pMessageQueue = &w.queue;
    for (uint16_t id = 0; id <= 471; ++id) {
      SCOPED_TRACE(::testing::Message() << "kind " << int(kind) << " id " << id);
      ReportingCreature* c = w.Actor(100, 100, kind == kHostile ? 255 : 2);
      ReportingCreature* other = w.Actor(130, 100, 128);
      if (kind == kMember) w.JoinParty(*c);
      if (kind == kDead) c->m_derivedStats.m_nState |= kStateDead;
      CScriptObjectSpec target = CScriptObjectSpec::ANYONE;
      target.m_Instance = other->m_id;
      CScriptAction a(id, target, 1, 2, 3);
      a.m_string1 = "CENSUS";
      a.m_string2 = "GLOBAL";
      a.m_point = CPoint(40, 30);
      c->SetCurrentAction(a);
      const uint16_t answer = c->DispatchAction();
      EXPECT_TRUE(statuses.count(answer)) << answer;
      bool built = false;
      if (CreatureDispatchHandler(id, built) == nullptr && unhandled.count(id)) {
        EXPECT_EQ(answer, 0xFFFE);
      }
      EXPECT_EQ(c->m_bInDispatch, 0);
      c->ClearActions(0);
      c->SetCurrentAction(CScriptAction(0, CScriptObjectSpec::ANYONE, 0, 0, 0));
      w.LeaveParty();
      w.game.m_nOpenContainer = w.game.m_nContainerUser = -1;
      w.queue.pending.clear();
      w.Pump();
    }
    w.b.area->m_pMessageQueue = nullptr;
  }
}

}  // namespace
}  // namespace vortan::testing
