// The creature's busy actions through its dispatcher: wander rounds and what they queue, the view wander's hold, the random walk's facing, relative steps, the signal wait and the timed sequences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "actions/ActionsFixture.h"
#include "support/QuietWorldScreen.h"

namespace vortan::testing {
namespace {

// Straight to the creature's dispatcher (the fixture creature keeps two
// ids for its own tests).
uint16_t Dispatch(CGameSprite& c, const CScriptAction& a) {
  c.SetCurrentAction(a);
  return c.CGameSprite::DispatchAction();
}

// The queued action at a place in the queue.
const CScriptAction& Queued(const CGameSprite& c, size_t place) {
  auto it = c.m_actionQueue.begin();
  std::advance(it, place);
  return **it;
}

std::vector<uint16_t> QueuedIds(const CGameSprite& c) {
  std::vector<uint16_t> ids;
  for (const CScriptAction* a : c.m_actionQueue) ids.push_back(a->m_id);
  return ids;
}

// Takes the queued copy of the action as the next current one, as the
// scheduling would after the queued actions before it ran.
bool RunRequeued(CGameSprite& c, uint16_t id, uint16_t& answer) {
  for (const CScriptAction* a : c.m_actionQueue)
    if (a->m_id == id) {
      const CScriptAction next = *a;
      c.ClearActions(0);
      answer = Dispatch(c, next);
      return true;
    }
  return false;
}

// 410 with 2 runs three rounds (2, 1, 0) and ends at the fourth dispatch.
TEST(CreatureWanderActions, RoundsOf410CountDownAndEndAtTheFourth) {
  ActionsWorld w;
  AICreature* c = w.Make(100, 100);
  uint16_t answer = Dispatch(*c, Action(410, 2));
  std::vector<int32_t> counts;
  for (int round = 0; round < 5; ++round) {
    const CScriptAction* again = nullptr;
    for (const CScriptAction* a : c->m_actionQueue)
      if (a->m_id == 410) again = a;
    if (again == nullptr) break;
    counts.push_back(again->m_number1);
    ASSERT_TRUE(RunRequeued(*c, 410, answer));
  }
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 0, -1}));
  EXPECT_EQ(answer, 0xFFFF);
  EXPECT_TRUE(QueuedIds(*c).empty());  // the fourth queues nothing
}

// 85 off screen only waits 1..40 updates between rounds; 130 never walks;
// a queued response makes them give way at once.
TEST(CreatureWanderActions, OffScreenWaitsAndLookingAroundNeverWalks) {
  ActionsWorld w;
  AICreature* c = w.Make(100, 100);
  // Off screen: its cell unexplored; on screen again once explored.
  CAreaVisionMap& vision = w.w->b.area->m_visionMap;
  vision.SetCell(vision.GetCellIndex(c->m_pos), 0);
  ASSERT_EQ(c->IsOnScreen(0), 0);
  for (int round = 0; round < 20; ++round) {
    c->ClearActions(0);
    EXPECT_EQ(Dispatch(*c, Action(85)), 0xFFFF);
    ASSERT_EQ(QueuedIds(*c), (std::vector<uint16_t>{63, 85}));
    const int32_t wait = Queued(*c, 0).m_number1;
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 40);
  }
  vision.SetCell(vision.GetCellIndex(c->m_pos), CAreaVisionMap::kExplored);
  ASSERT_EQ(c->IsOnScreen(0), 1);
  for (int round = 0; round < 20; ++round) {
    c->ClearActions(0);
    EXPECT_EQ(Dispatch(*c, Action(130)), 0xFFFF);
    EXPECT_EQ(QueuedIds(*c), (std::vector<uint16_t>{63, 84, 130}));
  }
  c->ClearActions(0);
  c->SetCurrentAction(Action(130));
  c->m_bResponseQueued = 1;
  EXPECT_EQ(c->CGameSprite::DispatchAction(), 1);
  EXPECT_TRUE(QueuedIds(*c).empty());
  c->m_bResponseQueued = 0;
}

// 200 ends at once in a cut-scene and under the screen's spent script
// hold; otherwise it requeues itself behind a walk.
TEST(CreatureWanderActions, WanderingInViewEndsWhileTheGameIsHeld) {
  ActionsWorld w;
  QuietWorldScreen world;
  w.services.world = &world;
  SetGameServicesForTest(&w.services);
  AICreature* c = w.Make(100, 100);
  struct Case {
    const char* what;
    uint32_t cutscene;
    uint8_t holdFlag;
    int32_t holdCountdown;
    bool walks;
  } cases[] = {
      {"a cut-scene", 45, 0, 0, false},
      {"the hold with its countdown spent", 0, 1, 0, false},
      {"the hold still counting", 0, 1, 5, true},
      {"nothing", 0, 0, 0, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    w.w->game.m_nCutsceneCountdown = k.cutscene;
    world.m_bScriptHoldFlag = k.holdFlag;
    world.m_nScriptHoldCountdown = k.holdCountdown;
    c->ClearActions(0);
    EXPECT_EQ(Dispatch(*c, Action(200)), 0xFFFF);
    const std::vector<uint16_t> expected = k.walks ? std::vector<uint16_t>{23, 200} : std::vector<uint16_t>{};
    EXPECT_EQ(QueuedIds(*c), expected);
  }
  w.w->game.m_nCutsceneCountdown = 0;
}

// The wander point lies within half the wander radius of the creature,
// or of its remembered point once it has strayed at least the radius
// from it; a creature of the same race nearby pulls the point toward it.
TEST(CreatureWanderActions, TheWanderPointStaysNearItsBase) {
  ActionsWorld w;
  AICreature* c = w.Make(300, 240);
  AICreature* kin = w.Make(400, 240);
  c->m_nMoveRestrictDistance = 40;
  c->m_liveTypeAI.m_Race = 5;
  kin->m_liveTypeAI.m_Race = 5;
  struct Case {
    const char* what;
    CPoint remembered;
    uint32_t kinBits;
    CPoint base;
  } cases[] = {
      {"no remembered point", {-1, -1}, 0, {300, 240}},
      {"near its remembered point", {320, 240}, 0, {300, 240}},
      {"strayed from it", {200, 200}, 0, {200, 200}},
      {"near its kin", {-1, -1}, 0x04000000u, {320, 240}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    c->m_ptRememberedDestination = k.remembered;
    c->m_dwFlags = k.kinBits;
    for (int round = 0; round < 20; ++round) {
      c->ClearActions(0);
      EXPECT_EQ(Dispatch(*c, Action(200)), 0xFFFF);
      ASSERT_EQ(QueuedIds(*c), (std::vector<uint16_t>{23, 200}));
      const CPoint p = Queued(*c, 0).m_point;
      EXPECT_LE(std::abs(p.x - k.base.x), 20) << p.x;
      EXPECT_LE(std::abs(p.y - k.base.y), 20) << p.y;
      EXPECT_EQ(Queued(*c, 0).m_number1, -2);
    }
  }
}

// 100 snaps the facing to a quarter before it steps: 6 becomes 8, 1 becomes 0.
TEST(CreatureWanderActions, TheRandomWalkSnapsTheFacingFirst) {
  ActionsWorld w;
  AICreature* c = w.Make(300, 240);
  for (auto [desired, snapped] : {std::pair{6, 8}, std::pair{1, 0}, std::pair{14, 0}, std::pair{10, 12}}) {
    c->ClearActions(0);
    c->m_nDesiredFacing = int16_t(desired);
    EXPECT_EQ(Dispatch(*c, Action(100)), 0xFFFF);
    EXPECT_EQ(c->m_nDesiredFacing, snapped) << desired;
    EXPECT_EQ(c->m_nDirection, snapped) << desired;
    ASSERT_EQ(QueuedIds(*c), (std::vector<uint16_t>{101, 100})) << desired;
    const CScriptAction& step = Queued(*c, 0);
    EXPECT_GE(step.m_number1, 128);
    EXPECT_LT(step.m_number1, 1024);
    EXPECT_LT(step.m_target.m_General, 5);
  }
}

// 107 counts its point in search-map cells from the creature.
TEST(CreatureWanderActions, ARelativeMoveCountsCells) {
  ActionsWorld w;
  AICreature* c = w.Make(100, 100);
  CScriptAction a = Action(107);
  a.m_point = CPoint(2, -1);
  EXPECT_EQ(Dispatch(*c, a), 0xFFFF);
  ASSERT_EQ(QueuedIds(*c), (std::vector<uint16_t>{23}));
  EXPECT_EQ(Queued(*c, 0).m_point, CPoint(132, 88));
  EXPECT_EQ(Queued(*c, 0).m_number2, -1);
}

// 99 gives way until the signal, then ends and clears it; 290 gives way
// while it counts and 40 does not; both end on sequence 1.
TEST(CreatureWanderActions, TheSignalWaitAndTheTimedSequences) {
  ActionsWorld w;
  AICreature* c = w.Make(100, 100);
  for (int run = 0; run < 3; ++run) EXPECT_EQ(Dispatch(*c, Action(99)), 1);
  c->m_bSignal = 1;
  EXPECT_EQ(Dispatch(*c, Action(99)), 0xFFFF);
  EXPECT_EQ(c->m_bSignal, 0);
  for (auto [id, counting] : {std::pair<uint16_t, uint16_t>{290, 1}, std::pair<uint16_t, uint16_t>{40, 0}}) {
    SCOPED_TRACE(id);
    w.w->queue.pending.clear();
    c->SetCurrentAction(Action(id, 2));
    EXPECT_EQ(c->CGameSprite::DispatchAction(), counting);
    c->m_nActionRunCount = 1;
    EXPECT_EQ(c->CGameSprite::DispatchAction(), counting);
    EXPECT_EQ(c->CGameSprite::DispatchAction(), 0xFFFF);
    EXPECT_EQ(w.Sequences(5), 3);
    EXPECT_EQ(w.Sequences(1), 1);
  }
}

}  // namespace
}  // namespace vortan::testing
