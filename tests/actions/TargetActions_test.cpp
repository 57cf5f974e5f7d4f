// Choosing whom to act against through the creature's dispatcher: the target finder and its targeted-by counts, the attack on a visible target, the frenzy and the shout.
#include <gtest/gtest.h>

#include "actions/WorldActionsFixture.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"

namespace vortan::testing {
namespace {

// 14 names nobody: done, the last target forgotten; run twice on one
// target it is counted once; a new target moves the count; a target whose
// exclusion list matches the seeker is not answered although the action
// now names it.
TEST(TargetActions, FindActionTargetCountsEachSeekerOnce) {
  WorldActions w;
  ReportingCreature* seeker = w.Actor(100, 100);
  w.JoinParty(*seeker);
  ReportingCreature* first = w.Actor(150, 100, 255);
  ReportingCreature* second = w.Actor(200, 100, 255);

  CScriptAction find = ActionOn(14, first->m_id);
  EXPECT_EQ(w.Run(*seeker, find), 0xFFFF);
  EXPECT_EQ(w.Run(*seeker, find), 0xFFFF);
  EXPECT_EQ(seeker->m_nLastFoundTargetId, first->m_id);
  EXPECT_EQ(first->m_nTargeterCount, 1);
  EXPECT_EQ(first->m_bNotTargeted, 0);

  EXPECT_EQ(w.Run(*seeker, ActionOn(14, second->m_id)), 0xFFFF);
  EXPECT_EQ(first->m_nTargeterCount, 0);
  EXPECT_EQ(first->m_bNotTargeted, 1);
  EXPECT_EQ(second->m_nTargeterCount, 1);

  EXPECT_EQ(w.Run(*seeker, CScriptAction(14, CScriptObjectSpec::NOONE, 0, 0, 0)), 0xFFFF);
  EXPECT_EQ(seeker->m_nLastFoundTargetId, -1);
  EXPECT_EQ(second->m_nTargeterCount, 0);

  // A seeker that is not selected counts nothing.
  seeker->m_bSelected = 0;
  EXPECT_EQ(w.Run(*seeker, find), 0xFFFF);
  EXPECT_EQ(first->m_nTargeterCount, 0);
  EXPECT_EQ(seeker->m_nLastFoundTargetId, first->m_id);

  // The exclusion list: the specifier is fixed to the target, none answered.
  CObjectSpecEntry entry;
  entry.spec = CScriptObjectSpec::ANYONE;
  second->GetLiveStats().m_specifierList100.push_back(entry);
  seeker->SetCurrentAction(CScriptAction(14, CScriptObjectSpec::ANYONE, 0, 0, 0));
  seeker->m_pos = CPoint(190, 100);
  EXPECT_EQ(seeker->FindActionTarget(), nullptr);
  EXPECT_EQ(seeker->m_curAction.m_target.m_Instance, second->m_id);
  second->GetLiveStats().m_specifierList100.clear();
  EXPECT_EQ(seeker->FindActionTarget(), second);
}

// 94: a present target queues an attack (specifier without name and
// instance) before the action itself; an absent target ends it; a queued
// response makes it wait.
TEST(TargetActions, AttackIfVisibleQueuesTheAttackFirst) {
  WorldActions w;
  ReportingCreature* c = w.Actor(100, 100);
  ReportingCreature* foe = w.Actor(150, 100, 255);
  CScriptAction a = ActionOn(94, foe->m_id);
  a.m_target.m_name = "FOE";
  EXPECT_EQ(w.Run(*c, a), 0xFFFF);
  ASSERT_EQ(c->m_actionQueue.size(), 2u);
  EXPECT_EQ(c->m_actionQueue[0]->m_id, 3);
  EXPECT_EQ(c->m_actionQueue[0]->m_target.m_Instance, -1);
  EXPECT_TRUE(c->m_actionQueue[0]->m_target.m_name.IsEmpty());
  EXPECT_EQ(c->m_actionQueue[1]->m_id, 94);
  c->ClearActions(0);

  c->SetCurrentAction(ActionOn(94, foe->m_id));
  c->m_bResponseQueued = 1;
  EXPECT_EQ(c->DispatchAction(), 1);
  foe->m_bActive = 0;
  EXPECT_EQ(w.Run(*c, ActionOn(94, foe->m_id)), 0xFFFF);
  EXPECT_TRUE(c->m_actionQueue.empty());
}

// 124: number 1 of 1 ends at once; without the frenzy flag it ends; an
// enemy near is attacked by ID with the frenzy requeued behind; nothing at
// all in the any-object branch queues the no-action record alone.
TEST(TargetActions, RampageAttacksWhatIsNearOrEnds) {
  struct Case {
    const char* name;
    int32_t number1;
    int32_t frenzy;
    bool enemy, blocked;
    std::vector<uint16_t> queued;
  };
  const Case cases[] = {
      {"number 1 of 1", 1, 1, true, false, {}},
      {"no frenzy", 5, 0, true, false, {}},
      {"an enemy near", 5, 1, true, false, {3, 124}},
      {"nobody, enemy choice blocked", 5, 1, false, true, {0}},
      {"nobody near", 5, 1, false, false, {63, 124}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WorldActions w;
    SeedRand15(7);
    ReportingCreature* c = w.Actor(100, 100);
    c->m_bFrenzyFlag = k.frenzy;
    c->GetLiveStats().m_bFrenzyEnemyBlocked = k.blocked ? 1 : 0;
    ReportingCreature* foe = k.enemy ? w.Actor(130, 100, 255) : nullptr;
    // A roll at or above 25 picks among enemies unless blocked.
    for (uint32_t seed = 1;; ++seed) {
      SeedRand15(seed);
      if (RandomRange(100) >= 25) {
        SeedRand15(seed);
        break;
      }
    }
    EXPECT_EQ(w.Run(*c, CScriptAction(124, CScriptObjectSpec::ANYONE, k.number1, 0, 0)), 0xFFFF);
    std::vector<uint16_t> queued;
    for (size_t i = 0; i < c->m_actionQueue.size(); ++i) queued.push_back(c->m_actionQueue[i]->m_id);
    EXPECT_EQ(queued, k.queued);
    if (foe != nullptr && !queued.empty()) {
      EXPECT_EQ(c->m_actionQueue[0]->m_target.m_Instance, foe->m_id);
    }
    if (queued.size() == 2 && queued[0] == 63) {
      EXPECT_EQ(c->m_actionQueue[0]->m_number1, 6);
    }
    if (queued.size() == 2) {
      EXPECT_EQ(c->m_actionQueue[1]->m_number1, k.number1 - 1);
    }
  }
}

// 17: trigger 3 naming the shouter reaches creatures, doors and containers
// within hearing, nothing beyond.
TEST(TargetActions, ShoutReachesEveryKindOfObjectInRange) {
  WorldActions w;
  ReportingCreature* c = w.Actor(300, 300);
  ReportingCreature* near = w.Actor(340, 300, 255);
  auto* door = w.b.Place(std::make_unique<CGameDoor>(), 300, 340, 0);
  CGameContainer* box = w.b.Container(260, 300);
  c->m_nSightRadius = 2;
  const int16_t range = c->GetAudibleRange();
  ReportingCreature* far = w.Actor(300 + range + 40, 300, 255);
  w.b.area->SortObjectsByY();
  EXPECT_EQ(w.Run(*c, CScriptAction(17, CScriptObjectSpec::ANYONE, 0, 0, 0)), 0xFFFF);
  for (int32_t id : {near->m_id, door->m_id, box->m_id}) {
    EXPECT_EQ(w.TriggersOn(id), std::vector<int16_t>{3}) << id;
  }
  EXPECT_TRUE(w.TriggersOn(far->m_id).empty());
  for (const CNetMessageAddTrigger* t : w.Sent<CNetMessageAddTrigger>()) EXPECT_EQ(t->m_object, c->m_id);
}

}  // namespace
}  // namespace vortan::testing
