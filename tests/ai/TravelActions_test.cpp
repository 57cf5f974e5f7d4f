// Scripts sending creatures to other areas and next to objects, the entry angle and the session-only requests outside a session.
#include "ai/TravelActions.h"

#include <gtest/gtest.h>

#include "creature/CreatureAreaFixture.h"
#include "game/GameServices.h"
#include "net/NetMessages.h"
#include "game/PartyMessages.h"

namespace vortan::testing {
namespace {

// Each test builds a CreatureWorld, fills the acting creature's m_curAction by hand and calls a
// travel function directly, so no dispatcher is involved. What the function did is read from its
// status and from the messages left pending in the world's queue. The parsing of the entry point
// and the angle are checked as plain functions, without a world.
constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

// Copies ANYONE and sets only the instance id, so the object must already have its m_id when this
// is called.
CScriptObjectSpec Naming(const CAreaObject& o) {
  CScriptObjectSpec s = CScriptObjectSpec::ANYONE;
  s.m_Instance = o.m_id;
  return s;
}

// Looks at the newest pending message only and gives null when the queue is empty or that message
// is of another type. The queue keeps ownership, so the pointer is good only while the message
// stays pending.
const CNetMessageEnterArea* LastMove(RecordingQueue& q) {
  return q.pending.empty() ? nullptr : dynamic_cast<const CNetMessageEnterArea*>(q.pending.back().get());
}

TEST(MoveTargetToArea, PostsTheMoveWithTheAreaUpperCasedAndNeedsACreature) {
  CreatureWorld w;
  TestCreature* actor = w.Make(100, 100);
  TestCreature* mover = w.Make(200, 100);
  actor->m_curAction.m_id = 197;
  actor->m_curAction.m_string1 = "ar0100";
  actor->m_curAction.m_point = CPoint(320, 240);
  EXPECT_EQ(travel::MoveTargetToArea(*actor, mover), kDone);
  const CNetMessageEnterArea* m = LastMove(w.queue);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_creature, mover->m_id);
  EXPECT_EQ(m->m_area, CString("AR0100"));
  EXPECT_EQ(CPoint(m->m_x, m->m_y), CPoint(320, 240));
  EXPECT_EQ(travel::MoveTargetToArea(*actor, nullptr), kFailed);
}

TEST(MoveTargetToObject, OnScreen234ComesInFromTheViewsEdgeOffScreenAnd291GoToTheObject) {
  CreatureWorld w(1600, 1200);
  TestCreature* actor = w.Make(100, 100);
  TestCreature* mover = w.Make(200, 100);
  TestCreature* onScreen = w.Make(300, 200);
  TestCreature* offScreen = w.Make(1200, 900);
  struct Case {
    uint16_t id;
    TestCreature* second;
    CPoint expected;
  } cases[] = {{234, onScreen, {0, 0}}, {234, offScreen, {1200, 900}}, {291, onScreen, {300, 200}}};
  // The queue is not emptied between cases; LastMove still finds the right message because each
  // successful call posts a newer one.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    actor->m_curAction.m_id = k.id;
    actor->m_curAction.m_target2 = Naming(*k.second);
    ASSERT_EQ(travel::MoveTargetToObject(*actor, mover), kDone);
    const CNetMessageEnterArea* m = LastMove(w.queue);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_area, CString("TESTAREA"));
    EXPECT_EQ(CPoint(m->m_x, m->m_y), k.expected);
  }
  // A wall along the top edge: the first clear line starts below it.
  for (int32_t cx = 0; cx < 40; ++cx) w.b.area->m_searchMap.SetTerrainValue(cx, 0, 0);
  actor->m_curAction.m_id = 234;
  actor->m_curAction.m_target2 = Naming(*onScreen);
  ASSERT_EQ(travel::MoveTargetToObject(*actor, mover), kDone);
  EXPECT_EQ(CPoint(LastMove(w.queue)->m_x, LastMove(w.queue)->m_y), CPoint(0, 480));

  // The mover is valid here, so the failure comes from the second target, which names nobody.
  actor->m_curAction.m_target2 = CScriptObjectSpec::NOONE;
  EXPECT_EQ(travel::MoveTargetToObject(*actor, mover), kFailed);
  EXPECT_EQ(travel::MoveTargetToObject(*actor, nullptr), kFailed);
}

TEST(RequestTransitionToEntry, TheEntryCellAndTheAngleOfTheFacing) {
  struct Case {
    const char* text;
    int32_t x, y;
  } cells[] = {{"1300.1840", 1300, 1840}, {"75", 75, 0}, {"", 0, 0}, {"a.9", 0, 9}, {"12.34.56", 12, 34}};
  // Starting from -1 shows that both outputs are written even for empty text. A missing or
  // non-numeric part gives 0, and a third part is dropped: "12.34.56" gives 12 and 34.
  for (const Case& k : cells) {
    int32_t x = -1, y = -1;
    travel::ParseEntryPoint(k.text, x, y);
    EXPECT_EQ(CPoint(x, y), CPoint(k.x, k.y)) << k.text;
  }
  // The results fit 180 plus 22.5 degrees per facing step, wrapped at 360: facing 4 gives 180 + 90
  // = 270, facing 8 gives 360, hence 0.
  EXPECT_EQ(travel::EntryAngle(0), 180);
  EXPECT_EQ(travel::EntryAngle(8), 0);
  EXPECT_EQ(travel::EntryAngle(4), 270);
  EXPECT_EQ(travel::EntryAngle(-8), 0);
}

TEST(SessionRequests, OutsideASessionTheyFinishAtOnceAndSendNothing) {
  CreatureWorld w;
  TestCreature* actor = w.Make(100, 100);
  for (uint16_t id : {183, 189, 351}) {
    SCOPED_TRACE(id);
    actor->m_curAction = CScriptAction();
    actor->m_curAction.m_id = id;
    actor->m_curAction.m_string1 = "AR0100";
    actor->m_curAction.m_string2 = "Start";
    // Zero differs from kDone, so an id that no branch below handles would fail the check.
    uint16_t status = 0;
    if (id == 183) status = travel::SynchronizePlayers(*actor, nullptr);
    if (id == 189) status = travel::RequestTransition(*actor, nullptr);
    if (id == 351) status = travel::RequestTransitionToEntry(*actor, nullptr);
    EXPECT_EQ(status, kDone);
  }
  EXPECT_TRUE(w.queue.pending.empty());
  // The handler may be null here, so it is tested before its pending flag is read.
  const CNetMessageHandler* handler = CurrentGameServices().handler;
  EXPECT_TRUE(handler == nullptr || handler->m_bAreaTransitionPending == 0);
}

}  // namespace
}  // namespace vortan::testing
