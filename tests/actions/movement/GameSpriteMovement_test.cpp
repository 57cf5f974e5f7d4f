// The creature's movement handlers called as the dispatcher calls them: arrival, bounds, retries, reach, jumps and trimmed paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "area/AreaMapScreenSeam.h"
#include "area/PathSearch.h"
#include "area/objects/GameDoor.h"
#include "creature/CreatureAreaFixture.h"
#include "game/GameVariables.h"
#include "net/NetMessageSpriteUpdate.h"

namespace vortan::testing {
namespace {

// Calls a creature's movement handlers directly and checks the status they return together with
// what they leave on the creature: its search request, action queue, position and path. A test
// builds a CreatureWorld, usually makes an action current through Give, then calls DispatchAction
// or one handler. No search result is awaited: a failed search is played by hand, by cancelling
// the request and setting the run count above zero, so the order of Give, cancel, run count and
// call matters. Jumps and stops are also observed through the messages they put in the world's
// queue, and some of their effects show only after Pump.
constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kYielding = 1, kRunning = 0;

// Makes the action current as the AI update would (its first run).
void Give(CGameSprite& c, const CScriptAction& action) {
  // The action is copied, so the caller may change or delete its own afterwards. The run count
  // must be 0 because the handlers treat a first run, which asks for a path, differently from a
  // later run that finds no request.
  c.m_curAction = action;
  c.m_nActionRunCount = 0;
  c.ResetMovementRequests(action);
}

// Answers the first goal point, or (-1, -1) when there is no request or it has no goals, so a
// comparison fails cleanly instead of reading through a null pointer.
CPoint RequestGoal(const CGameSprite& c) {
  const CSearchRequest* r = c.m_pSearchRequest;
  return r != nullptr && r->m_nGoalPoints > 0 ? r->m_pGoalPoints[0] : CPoint(-1, -1);
}

// Lists the ids from the head of the queue to its tail, so one comparison checks both content and
// order.
std::vector<uint16_t> QueueIds(const CGameSprite& c) {
  std::vector<uint16_t> ids;
  for (const CScriptAction* a : c.m_actionQueue) ids.push_back(a->m_id);
  return ids;
}

TEST(CreatureMovement, TheOwnCellFinishesAtOnceAndRemembersTheExactPosition) {
  CreatureWorld w;
  TestCreature* c = w.Make(105, 101);
  // Starts away from the creature's position, so the check below proves that arriving overwrites
  // it with (105, 101), the exact position rather than the action's point or a cell centre.
  c->m_ptDestination = CPoint(300, 300);
  // Three action ids go through the dispatcher and must all take the same early exit, before any
  // search is requested.
  for (uint16_t id : {23, 90, 207}) {
    Give(*c, CScriptAction(id, CPoint(110, 106), 0, 0));  // cell (6, 8) like the creature's
    EXPECT_EQ(c->DispatchAction(), kDone) << id;
    EXPECT_EQ(c->m_ptDestination, CPoint(105, 101));
    EXPECT_EQ(c->m_pSearchRequest, nullptr);
  }
  // The corner of the same cell counts as arrived too: 97 / 16 = 6 and 96 / 12 = 8, as for (105,
  // 101). Arrival is decided by cell, not by pixel.
  EXPECT_EQ(c->MoveToPoint(CPoint(97, 96)), kDone);
}

// In a 640 x 480 area MoveToPoint accepts x from 0 to 640 and y from 0 to 480, while
// MoveToPointAction stops at 639 and 479. Both refuse negative coordinates.
TEST(CreatureMovement, BoundsOfTheAreaDifferBetweenThePrimitiveAndTheHandler) {
  CreatureWorld w(640, 480);
  struct Case {
    CPoint point;
    uint16_t primitive, handler;
  } cases[] = {
      {{640, 100}, kYielding, kFailed},  // x = width: accepted by the primitive only
      {{100, 480}, kYielding, kFailed},
      {{639, 479}, kYielding, kYielding},
      {{-1, 100}, kFailed, kFailed},
      {{100, -1}, kFailed, kFailed},
      {{641, 100}, kFailed, kFailed},
  };
  for (const Case& k : cases) {
    TestCreature* c = w.Make(100, 100);
    Give(*c, CScriptAction(23, k.point, 0, 0));
    EXPECT_EQ(c->MoveToPoint(k.point), k.primitive) << k.point.x << "," << k.point.y;
    // Only an accepted point leaves a request to inspect. A refused one is checked by its status
    // alone.
    if (k.primitive == kYielding) {
      // The search gets a goal on its map, although the area accepts its edge.
      const CPoint goal = RequestGoal(*c);
      // An x of 640 would be column 40 of a map whose columns are 0 to 39, so the goal has to be
      // pulled back inside before it reaches the search.
      EXPECT_LT(goal.x / 16, w.b.area->m_searchMap.m_nWidth);
      EXPECT_LT(goal.y / 12, w.b.area->m_searchMap.m_nHeight);
      EXPECT_EQ(c->m_pSearchRequest->m_bFirstGoalOnly, 1);
      // The same destination again asks for nothing new.
      const CSearchRequest* first = c->m_pSearchRequest;
      EXPECT_EQ(c->MoveToPoint(k.point), kYielding);
      // Comparing the pointer shows that the waiting request was kept, not replaced by an equal
      // one.
      EXPECT_EQ(c->m_pSearchRequest, first);
    }
    Give(*c, CScriptAction(23, k.point, 0, 0));
    // The primitive's request for this same point may still be waiting. It is dropped so that the
    // handler's answer comes from its own bounds check and a request of its own.
    c->CancelPathSearch();
    EXPECT_EQ(c->MoveToPointAction(), k.handler) << k.point.x << "," << k.point.y;
    c->CancelPathSearch();
    // Frees the start cell, so the next case's creature begins at (100, 100) under the same
    // conditions.
    c->RemoveFromArea();
  }
}

TEST(CreatureMovement, Action297WalksToTheVariablesPointOrToTheRememberedDestination) {
  CreatureWorld w;
  TestCreature* c = w.Make(300, 300);
  c->m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  CGameVariable v;
  v.SetName("SPOT");
  // The point is packed into one integer, x in the upper 16 bits and y in the lower: (100 << 16) |
  // 50 is read back as (100, 50).
  v.m_intValue = (100 << 16) | 50;
  c->m_pLocalVariables->SetVariable(v);
  // The fallback for the case whose variable does not exist. It differs from the packed point, so
  // the goal tells which source was used.
  c->m_ptDestination = CPoint(200, 150);
  struct Case {
    const char* string;
    CPoint goal;
  } cases[] = {{"LOCALSSPOT", {100, 50}}, {"localsspot", {100, 50}}, {"LOCALSNONE", {200, 150}}};
  for (const Case& k : cases) {
    CScriptAction a(297, CPoint(0, 0), 0, 0);
    a.m_string1 = k.string;
    Give(*c, a);
    EXPECT_EQ(c->DispatchAction(), kYielding) << k.string;
    EXPECT_EQ(c->m_ptLastRequestedDestination, k.goal) << k.string;
    EXPECT_EQ(RequestGoal(*c), k.goal) << k.string;
  }
}

TEST(CreatureMovement, Action239WalksToTheCentreOfTheView) {
  CreatureWorld w(1280, 960);
  TestCreature* c = w.Make(50, 50);
  w.b.area->m_ownViewport.m_view = CPoint(200, 100);
  Give(*c, CScriptAction(239, CPoint(0, 0), 0, 0));
  EXPECT_EQ(c->DispatchAction(), kYielding);
  // The view's origin plus half of its 640 x 480 size gives (520, 340). The action's own point (0,
  // 0) is not used.
  EXPECT_EQ(c->m_ptLastRequestedDestination, CPoint(200 + 320, 100 + 240));
}

// A walk whose searches keep failing: each run without a path queues a wait
// and the move again, carrying the retry count; the fifth run fails.
TEST(CreatureMovement, AFailingWalkRetriesFourTimesAfterWaitsThenFails) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  Give(*c, CScriptAction(23, CPoint(400, 300), 0, 0));
  for (int attempt = 1; attempt <= 5; ++attempt) {
    c->CancelPathSearch();  // the search found nothing
    // A run count above zero with no request left is how the handler recognises that its search
    // came to nothing. With a count of 0 it would simply ask for a path.
    c->m_nActionRunCount = 1;
    const uint16_t status = c->MoveToPointAction();
    if (attempt == 5) {
      EXPECT_EQ(status, kFailed);
      EXPECT_TRUE(c->m_actionQueue.empty());
      break;
    }
    // A retry ends the current action as done, because the move goes on as a new action behind the
    // wait. The check is fatal since the lines below index the queue.
    ASSERT_EQ(status, kDone) << attempt;
    ASSERT_EQ(QueueIds(*c), (std::vector<uint16_t>{83, 23})) << attempt;
    const CScriptAction& wait = *c->m_actionQueue[0];
    // The length of the wait varies, so only its range from 1 to 8 is fixed here.
    EXPECT_GE(wait.m_number1, 1);
    EXPECT_LE(wait.m_number1, 8);
    EXPECT_EQ(wait.m_number2, -1);
    EXPECT_EQ(wait.m_point, CPoint(-1, -1));
    // The retry count travels in m_number2 of the queued move: the first failure queues it with 1,
    // the fourth with 4, and the run that carries 4 fails instead of queueing again.
    EXPECT_EQ(c->m_actionQueue[1]->m_number2, attempt);
    // The remembered destination falls back to where the creature stands while it waits.
    EXPECT_EQ(c->m_ptDestination, c->m_pos);
    // The wait runs out; the queued move becomes current.
    c->m_actionQueue.erase(0);
    // take_front hands the pointer to the caller. Give copies the action, so it can be deleted
    // right after.
    CScriptAction* move = c->m_actionQueue.take_front();
    Give(*c, *move);
    delete move;
    EXPECT_EQ(c->MoveToPointAction(), kYielding);  // its first run asks again
  }
}

TEST(CreatureMovement, ARetryCopiesA91Or93AtTheHeadAndGivesWayToAQueuedResponse) {
  struct Case {
    uint16_t current, head;
    int32_t responseQueued;
    // The whole queue expected afterwards, head first. With 93 waiting, the retry gives 93, 83,
    // 23, 93: the copy, the wait, the move, then the original 93. A head of 22 is not copied.
    std::vector<uint16_t> queue;
  } cases[] = {
      {23, 93, 0, {93, 83, 23, 93}},
      {90, 91, 0, {91, 83, 90, 91}},
      {23, 22, 0, {83, 23, 22}},
      {23, 0, 1, {}},  // the interrupt flag: done, nothing queued
      {23, 93, 1, {93, 93}},
  };
  for (const Case& k : cases) {
    CreatureWorld w;
    TestCreature* c = w.Make(100, 100);
    Give(*c, CScriptAction(k.current, CPoint(400, 300), 0, 0));
    // A head of 0 means that the queue starts empty.
    if (k.head != 0) c->AppendAction(CScriptAction(k.head, CPoint(5, 5), 7, 0));
    // With this flag set the wait and the move are left out, but the copy of a 91 or 93 is still
    // made, which is why one case ends with 93, 93.
    c->m_bResponseQueued = k.responseQueued;
    c->m_nActionRunCount = 2;
    EXPECT_EQ(c->MoveToPointAction(), kDone);
    EXPECT_EQ(QueueIds(*c), k.queue) << k.current << " " << k.head << " " << k.responseQueued;
  }
}

TEST(CreatureMovement, AnImpassableGoalFailsAtOnceUnlessItsTerrainIs14) {
  for (uint8_t terrain : {0, 14}) {
    CreatureWorld w;
    TestCreature* c = w.Make(100, 100);
    w.b.SetTerrainAt(400, 300, terrain);
    Give(*c, CScriptAction(23, CPoint(400, 300), 0, 0));
    // As if the first search had already failed. Terrain 0 under the goal ends the action, while
    // 14 still takes the retry path and so answers done.
    c->m_nActionRunCount = 1;
    EXPECT_EQ(c->MoveToPointAction(), terrain == 14 ? kDone : kFailed) << int(terrain);
  }
}

TEST(CreatureMovement, TheShortSearchAsksOnceFromTheOwnCell) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  // The -2 in m_number1 selects the short search.
  Give(*c, CScriptAction(23, CPoint(300, 200), -2, 0));
  EXPECT_EQ(c->MoveToPointAction(), kYielding);
  ASSERT_NE(c->m_pSearchRequest, nullptr);
  EXPECT_EQ(c->m_pSearchRequest->m_nQueueMode, 2);
  // The start is given explicitly as the creature's cell, and the budgets below go into the
  // explicit fields, not the ones an ordinary walk fills.
  EXPECT_EQ(c->m_pSearchRequest->m_explicitStart, c->CurrentCell());
  EXPECT_EQ(c->m_pSearchRequest->m_nSoftBudgetExplicit, 110);
  // The hard budget is a tenth of the general node budget, so this search gives up much sooner
  // than a normal one.
  EXPECT_EQ(c->m_pSearchRequest->m_nHardBudgetExplicit, PathSearchNodeBudget() / 10);
  // A short search that found nothing is not retried.
  c->CancelPathSearch();
  c->m_nActionRunCount = 1;
  EXPECT_EQ(c->MoveToPointAction(), kFailed);
  // An ordinary move would have queued 83 and 23 at this point.
  EXPECT_TRUE(c->m_actionQueue.empty());
}

TEST(CreatureMovement, CreaturesOutsideThePartySearchWithinTheirAreasNodeValue) {
  CreatureWorld w;
  // Applies to the creature outside the party only. The member's budgets are computed as though it
  // were not set.
  w.b.area->m_nPathNodeLimit = 5000;
  TestCreature* member = w.Make(100, 100, 2);
  ASSERT_TRUE(w.game.AddCharacterToParty(member->m_id, -1));
  TestCreature* other = w.Make(200, 200);
  const int32_t n = PathSearchNodeBudget();
  struct Case {
    TestCreature* walker;
    int32_t soft, hard;
  } cases[] = {{member, n / 2, n}, {other, std::min(n / 2, 5000), 5000}};
  // The member gets half of the node budget as its soft limit and all of it as its hard one. For
  // the other creature the area's 5000 is the hard limit and also caps the soft one, so soft never
  // exceeds hard.
  for (const Case& k : cases) {
    Give(*k.walker, CScriptAction(23, CPoint(500, 400), 0, 0));
    EXPECT_EQ(k.walker->MoveToPointAction(), kYielding);
    ASSERT_NE(k.walker->m_pSearchRequest, nullptr);
    EXPECT_EQ(k.walker->m_pSearchRequest->m_nSoftBudget, k.soft);
    EXPECT_EQ(k.walker->m_pSearchRequest->m_nHardBudget, k.hard);
    EXPECT_EQ(k.walker->m_pSearchRequest->m_nRequesterEA, k.walker->GetEA());
  }
}

TEST(CreatureMovement, StatisticSeventyOneStopsOrOnlyWarns) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  for (int32_t held : {0, 1, 2}) {
    c->GetLiveStats().SetStat(71, held);
    Give(*c, CScriptAction(23, CPoint(300, 200), 0, 0));
    // Only the value 2 refuses the move. With 1 the walk is requested just as with 0.
    EXPECT_EQ(c->MoveToPointAction(), held == 2 ? kFailed : kYielding) << held;
    c->CancelPathSearch();
  }
  c->GetLiveStats().SetStat(71, 0);
}

// Two creatures of personal space 3 have a reach of 1: 22 is done within
// 2 cells, 180 stops walking within 5 and never finishes.
TEST(CreatureMovement, ReachDecidesWhereObjectWalksStop) {
  struct Case {
    uint16_t id;
    int32_t cells;
    uint16_t status;
    // stops expects one stop-walk message in the queue, asks expects a new search request. No case
    // has both, and 22 within reach has neither.
    bool stops, asks;
  } cases[] = {
      {22, 2, kDone, false, false},   {22, 3, kYielding, false, true},  {208, 3, kRunning, false, true},
      {180, 5, kYielding, true, false}, {180, 6, kYielding, false, true}, {180, 1, kYielding, true, false},
  };
  for (const Case& k : cases) {
    CreatureWorld w;
    TestCreature* walker = w.Make(8 + 16 * 4, 6 + 12 * 10);
    // Same row as the walker, so the distance is the column difference alone: k.cells.
    TestCreature* target = w.Make(8 + 16 * (4 + k.cells), 6 + 12 * 10);
    EXPECT_EQ(walker->ReachTo(*target), 1);
    // Gives the walker a path to follow, since a stop can only be seen on a creature that is
    // walking.
    walker->SetPath(new int32_t[2]{PackCell(4, 10), PackCell(5, 10)}, 2);
    CScriptAction a(k.id, CPoint(0, 0), 0, 0);
    a.m_target = target->GetObjectSpec();
    Give(*walker, a);
    EXPECT_EQ(walker->MoveToObject(target), k.status) << k.id << " at " << k.cells;
    EXPECT_EQ(w.queue.Count('C', CNetMessageSpriteStopWalk::kSubtype), k.stops ? 1 : 0) << k.id << " at " << k.cells;
    EXPECT_EQ(walker->m_pSearchRequest != nullptr, k.asks) << k.id << " at " << k.cells;
    if (k.asks) {
      EXPECT_EQ(walker->m_pSearchRequest->m_nTargets, 1);
      // The request names the target by its id besides any goal points, and m_bObjectRequest marks
      // it as a walk to an object.
      EXPECT_EQ(walker->m_pSearchRequest->m_pTargets[0], target->m_id);
      EXPECT_EQ(walker->m_bObjectRequest, 1);
    }
    if (k.status == kDone) {
      EXPECT_EQ(walker->m_ptDestination, walker->m_pos);
    }
  }
}

TEST(CreatureMovement, ObjectWalksAskOnlyEveryEighthPassAndNotForTheSameCell) {
  CreatureWorld w;
  TestCreature* walker = w.Make(40, 100);
  TestCreature* target = w.Make(400, 100);
  Give(*walker, CScriptAction(22, CPoint(0, 0), 0, 0));
  // The first pass asks at once. The spacing below applies to later requests.
  EXPECT_EQ(walker->MoveToObject(target), kYielding);
  const CSearchRequest* first = walker->m_pSearchRequest;
  ASSERT_NE(first, nullptr);
  // The target stays in its cell and the request waits: nothing new.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(walker->MoveToObject(target), kYielding);
  EXPECT_EQ(walker->m_pSearchRequest, first);
  // The counter is still 1 after three more passes, so waiting for a target that stays in its cell
  // does not use up the passes before the next request.
  EXPECT_EQ(walker->m_nReRequestCounter, 1);
  // The target moves: passes 1..7 do not ask, the eighth does.
  target->JumpToPoint(CPoint(500, 200), 0, 0, 0, 1);
  // Seven passes keep the old request although its goal is out of date. This limits how often a
  // moving target causes a new search.
  for (int pass = 1; pass < 8; ++pass) {
    EXPECT_EQ(walker->MoveToObject(target), kYielding);
    EXPECT_EQ(walker->m_pSearchRequest, first) << pass;
  }
  EXPECT_EQ(walker->MoveToObject(target), kYielding);
  EXPECT_NE(walker->m_pSearchRequest, first);
}

TEST(CreatureMovement, ADoorIsApproachedAtItsNearerUsePointWithTheWalkersOwnReach) {
  CreatureWorld w;
  TestCreature* walker = w.Make(8 + 16 * 4, 6 + 12 * 10);
  auto door = std::make_unique<CGameDoor>();
  // The walker stands in column 4, this point in column 20 and the other in column 8. The door
  // itself is placed in column 14, so measuring to its position would give 10 cells and no
  // arrival.
  door->m_usePoints[0] = CPoint(8 + 16 * 20, 6 + 12 * 10);  // 16 cells away
  door->m_usePoints[1] = CPoint(8 + 16 * 8, 6 + 12 * 10);   // 4 cells away
  CGameDoor* d = w.b.Place(std::move(door), 8 + 16 * 14, 6 + 12 * 10, 0);
  EXPECT_EQ(walker->ReachTo(*d), 3);
  Give(*walker, CScriptAction(22, CPoint(0, 0), 0, 0));
  EXPECT_EQ(walker->MoveToObject(d), kDone);  // 4 cells from the nearer use point: within 3 + 1
  Give(*walker, CScriptAction(22, CPoint(0, 0), 0, 0));
  // One column back makes the nearer use point 5 cells away, just past the limit of 4, so the
  // walker must now ask for a path.
  walker->JumpToPoint(CPoint(8 + 16 * 3, 6 + 12 * 10), 0, 0, 0, 1);
  EXPECT_EQ(walker->MoveToObject(d), kYielding);
  // The goal is the use point itself, not the door's position.
  EXPECT_EQ(walker->m_ptLastRequestedDestination, d->m_usePoints[1]);
}

TEST(CreatureMovement, AJumpOntoAnOccupiedCellLandsOnTheCornerOfTheNearestOpenCell) {
  CreatureWorld w;
  TestCreature* blocker = w.Make(8 + 16 * 10, 6 + 12 * 10);
  // Inside the blocker's cell but off its centre, so landing exactly on the point can be told
  // apart from landing on a cell corner.
  const CPoint point(8 + 16 * 10 + 3, 6 + 12 * 10 + 2);
  auto updates = [&] { return w.queue.Count(CNetMessageSpriteUpdate::kKind, CNetMessageSpriteUpdate::kSubtype); };
  for (int32_t exact : {0, 1}) {
    TestCreature* c = w.Make(50, 50);
    const int before = updates();
    // The second argument is 1 here and one sprite update is queued. The later jump with 0 queues
    // none.
    EXPECT_EQ(c->JumpToPoint(point, 1, 0, 0, exact), kDone);
    EXPECT_EQ(updates(), before + 1);
    if (exact) {
      // An exact jump takes the point even though another creature holds the cell.
      EXPECT_EQ(c->m_pos, point);
    } else {
      EXPECT_NE(c->CurrentCell(), blocker->CurrentCell());
      EXPECT_EQ(c->m_pos.x % 16, 0);
      EXPECT_EQ(c->m_pos.y % 12, 0);
      // The replacement cell must lie close by: at most 6 columns and rows in total from cell (10,
      // 10).
      EXPECT_LE(std::abs(c->CurrentCell().x - 10) + std::abs(c->CurrentCell().y - 10), 6);
    }
    // The fixed-point position must follow every jump. It holds x times 1024, so x = 171 gives
    // 175104.
    EXPECT_EQ(c->m_nFixedX, c->m_pos.x << 10);
    EXPECT_TRUE(c->m_bOnSearchMap);
    c->RemoveFromArea();
  }
  // A free cell takes the point as given.
  TestCreature* c = w.Make(50, 50);
  const int before = updates();
  EXPECT_EQ(c->JumpToPoint(CPoint(403, 302), 0, 0, 0, 0), kDone);
  EXPECT_EQ(c->m_pos, CPoint(403, 302));
  EXPECT_EQ(updates(), before);
  // Even an exact jump stays inside the area (640 x 480), however far out
  // the point lies.
  for (const CPoint far : {CPoint(700, 200), CPoint(200, 1006737408), CPoint(-5, -2000000000)}) {
    // The point is held to the area before it is scaled. (700, 200) becomes (639, 200), and a y of
    // 1006737408 becomes 479; scaled as given, it would not fit in 32 bits.
    EXPECT_EQ(c->JumpToPoint(far, 0, 0, 0, 1), kDone);
    EXPECT_EQ(c->m_pos, CPoint(std::clamp(far.x, 0, 639), std::clamp(far.y, 0, 479))) << far.x << " " << far.y;
    // The vertical axis is also stretched by 4/3, matching cells of 16 by 12. For y = 200 this is
    // 204800 * 4 / 3 = 273066, rounded down.
    EXPECT_EQ(c->m_nFixedY, ((c->m_pos.y << 10) * 4) / 3);
  }
  // Without an area nothing moves.
  TestCreature* away = w.Make(10, 10, 128, false);
  const CPoint was = away->m_pos;
  EXPECT_EQ(away->JumpToPoint(CPoint(100, 100), 1, 0, 0, 0), kFailed);
  EXPECT_EQ(away->m_pos, was);
}

TEST(CreatureMovement, AJumpWithoutKeepWalkingDropsThePathAndTheRequest) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  Give(*c, CScriptAction(23, CPoint(500, 300), 0, 0));
  ASSERT_EQ(c->MoveToPointAction(), kYielding);
  ASSERT_NE(c->m_pSearchRequest, nullptr);
  c->SetPath(new int32_t[2]{PackCell(6, 8), PackCell(7, 8)}, 2);
  EXPECT_EQ(c->JumpToPoint(CPoint(200, 200), 0, 0, 0, 1), kDone);
  // The request is gone as soon as the jump returns, but the walk is stopped through a queued
  // message, so the path is checked only after Pump.
  EXPECT_EQ(c->m_pSearchRequest, nullptr);
  EXPECT_EQ(w.queue.Count('C', CNetMessageSpriteStopWalk::kSubtype), 1);
  w.Pump();
  EXPECT_EQ(c->m_pPath, nullptr);
  // keepWalking 1 in place keeps the path.
  c->SetPath(new int32_t[2]{PackCell(12, 16), PackCell(13, 16)}, 2);
  EXPECT_EQ(c->JumpToPoint(c->m_pos, 0, 1, 0, 1), kDone);
  EXPECT_NE(c->m_pPath, nullptr);
  // cancelStep drops a pending step only when the creature moves.
  c->m_nBumpCountdown = 3;
  c->m_ptBumpOrigin = CPoint(5, 5);
  // Already at this position, so the countdown of 3 survives even with cancelStep set.
  c->JumpToPoint(c->m_pos, 0, 1, 1, 1);
  EXPECT_EQ(c->m_nBumpCountdown, 3);
  c->JumpToPoint(CPoint(260, 200), 0, 1, 1, 1);
  EXPECT_EQ(c->m_nBumpCountdown, 0);
  EXPECT_EQ(c->m_ptBumpOrigin, CPoint(-1, -1));
}

// The area map, when it is the active screen, hears which party slots to
// redraw after a member was placed anew.
struct ActiveMap final : vortan::AreaMapScreenSeam {
  void LoadAreaMap(const char*) override {}
  bool WaitingForMapTarget() override { return false; }
  void SetMapTarget(int32_t, uint32_t, uint8_t) override {}
  void SwitchToMap() override {}
  bool IsActiveScreen() override { return true; }
  // Collects the slots of all calls as bits, so one comparison covers however many calls were
  // made.
  void RefreshPartyMarkers(uint32_t slots) override { refreshed |= slots; }
  uint32_t refreshed = 0;
};
// The source is installed as a plain function without arguments, so the test's local map has to be
// reached through this pointer.
ActiveMap* g_activeMap = nullptr;
vortan::AreaMapScreenSeam* TheActiveMap() { return g_activeMap; }

TEST(CreatureMovement, AMembersJumpRefreshesThePartysMapMarkersUnlessTheMapPauses) {
  CreatureWorld w;
  TestCreature* a = w.Make(100, 100, 2);
  TestCreature* b = w.Make(200, 100, 2);
  TestCreature* other = w.Make(300, 300);
  ASSERT_TRUE(w.game.AddCharacterToParty(a->m_id, -1));
  ASSERT_TRUE(w.game.AddCharacterToParty(b->m_id, -1));
  ActiveMap map;
  g_activeMap = &map;
  vortan::SetAreaMapScreenSource(TheActiveMap);
  other->JumpToPoint(CPoint(320, 320), 0, 0, 0, 1);
  a->JumpToPoint(a->m_pos, 0, 0, 0, 1);  // not moved
  EXPECT_EQ(map.refreshed, 0u);
  a->JumpToPoint(CPoint(120, 140), 0, 0, 0, 1);
  // Bits 0 and 1: both members' slots are refreshed although only one of them jumped.
  EXPECT_EQ(map.refreshed, 0x3u);
  map.refreshed = 0;
  w.game.m_options.m_bPausingMap = 1;
  b->JumpToPoint(CPoint(220, 140), 0, 0, 0, 1);
  EXPECT_EQ(map.refreshed, 0u);
  // The map lives on this test's stack. The source must be removed before it goes, or a later
  // test's jump would call into a dead object. The fatal checks stand before the installation, so
  // none of them can skip this step.
  vortan::SetAreaMapScreenSource(nullptr);
  g_activeMap = nullptr;
}

TEST(CreatureMovement, TrimPathEndShortensFollowersPaths) {
  auto row = [](std::vector<int32_t> xs) {
    std::vector<int32_t> cells;
    for (int32_t x : xs) cells.push_back(PackCell(x, 5));
    return cells;
  };
  struct Case {
    const char* what;
    std::vector<int32_t> path;
    uint16_t n;
    int16_t length;
    // A cell's corner in pixels, not its centre: column 9 in row 5 is (144, 60).
    CPoint end;
    // Set when the path cannot supply the shorter end, as with the columns 0, 2, whose end lands
    // at -2, before the start, or when equal cells give no direction.
    int32_t extrapolated;
  } cases[] = {
      {"n = 0 trims nothing", row({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 0, 10, {9 * 16, 60}, 0},
      {"n = 0 before a long step", row({0, 1, 2, 9}), 0, 4, {9 * 16, 60}, 0},
      {"three cells of one-cell steps", row({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 1, 7, {6 * 16, 60}, 0},
      {"equal cells cost nothing", row({0, 1, 2, 3, 4, 4, 4}), 1, 3, {2 * 16, 60}, 0},
      {"equal cells as without them", row({0, 1, 2, 3, 4}), 1, 3, {2 * 16, 60}, 0},
      {"a long last step moves its end", row({0, 10}), 1, 2, {7 * 16, 60}, 0},
      {"too short: extrapolated", row({0, 2}), 1, 2, {-2 * 16, 60}, 1},
      {"only equal cells", row({4, 4}), 1, 2, {4 * 16, 60}, 1},
  };
  for (const Case& k : cases) {
    // A working copy, because TrimPathEnd receives the cells as writable data and changes the
    // length in place. For the columns 0, 10 the length stays 2 while the end goes back three
    // cells, from 10 to 7.
    std::vector<int32_t> cells = k.path;
    int16_t length = int16_t(cells.size());
    int32_t extrapolated = 0;
    const CPoint end = CGameSprite::TrimPathEnd(cells.data(), length, k.n, extrapolated);
    EXPECT_EQ(length, k.length) << k.what;
    EXPECT_EQ(end, k.end) << k.what;
    EXPECT_EQ(extrapolated, k.extrapolated) << k.what;
  }
}

TEST(CreatureMovement, FollowingTheSharedPathWalksToItsStartThenTakesIt) {
  CreatureWorld w;
  TestCreature* c = w.Make(8 + 16 * 2, 6 + 12 * 5);
  // The paths and their lengths are two parallel lists, so both must grow together.
  auto share = [&](std::vector<int32_t> xs) {
    auto path = std::make_unique<int32_t[]>(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) path[i] = PackCell(xs[i], 5);
    c->m_sharedPaths.push_back(std::move(path));
    c->m_sharedPathLengths.push_back(int16_t(xs.size()));
  };
  // No shared path: the action fails.
  CScriptAction a(89, CPoint(8 + 16 * 20, 6 + 12 * 5), 0, 8 + 16 * 2);
  // m_number2 and m_number3 hold the pixel position where the shared path starts, while the
  // action's point is its end.
  a.m_number3 = 6 + 12 * 5;
  Give(*c, a);
  EXPECT_EQ(c->FollowSharedPath(), kFailed);
  // Standing at the leader's start: the path becomes the walker's own.
  share({2, 4, 8, 12, 16, 20});
  Give(*c, a);
  EXPECT_EQ(c->FollowSharedPath(), kYielding);
  // This bit marks the action as having taken its path. The shared copy leaves the list at the
  // same time.
  EXPECT_TRUE(c->m_curAction.m_flags & 0x10000000);
  EXPECT_EQ(c->m_nPathLength, 6);
  EXPECT_TRUE(c->m_sharedPaths.empty());
  // A start further than 512 pixels: the fall-back move 90 to the point.
  share({40, 41, 42, 43});
  // The start is now at x = 648 and the creature at x = 40, so the 608 pixels between them exceed
  // the limit.
  a.m_number2 = 8 + 16 * 40;
  Give(*c, a);
  EXPECT_EQ(c->FollowSharedPath(), kDone);
  ASSERT_EQ(QueueIds(*c), std::vector<uint16_t>{90});
  EXPECT_EQ(c->m_actionQueue[0]->m_number2, -1);
  // The shared path is used up even when it is not walked, so it cannot be taken by a later
  // follow.
  EXPECT_TRUE(c->m_sharedPaths.empty());
}

TEST(CreatureMovement, FollowInFormationTakesItsPlaceBehindTheLeader) {
  CreatureWorld w;
  TestCreature* leader = w.Make(8 + 16 * 20, 6 + 12 * 20);
  TestCreature* c = w.Make(8 + 16 * 2, 6 + 12 * 2);
  leader->m_nDirection = 0;
  Give(*c, CScriptAction(215, CPoint(0, 0), 1, 1));
  EXPECT_EQ(c->FollowInFormation(leader), kYielding);
  ASSERT_NE(c->m_pSearchRequest, nullptr);
  // With the leader facing 0, the expected place is computed for 180, the opposite direction.
  const auto points = w.game.m_selectionGroup.ComputeFormationPoints(1, 180, true);
  // Formation points are in thousandths of a cell. They are divided first and then added to the
  // leader's cell (20, 20).
  const CPoint cell(20 + points[1].x / 1000, 20 + points[1].y / 1000);
  // The goal is the centre of that cell, hence the added 8 and 6.
  EXPECT_EQ(RequestGoal(*c), CPoint(cell.x * 16 + 8, cell.y * 12 + 6));
  EXPECT_EQ(c->m_pSearchRequest->m_nCompanions, 0);
  // An absent leader fails the follow.
  leader->m_bActive = 0;
  // The leader still exists here but is inactive, which fails the follow just as a null leader
  // does.
  EXPECT_EQ(c->FollowInFormation(leader), kFailed);
  EXPECT_EQ(c->FollowInFormation(nullptr), kFailed);
}

// Action 47 keeps an offset (in cells) from where its leader is going: two
// goals, its own place first and the leader's destination second, with the
// selection group always; it never ends by itself.
// An offset at the ends of the 32-bit range aims at a held point (no
// overflow on the way).
TEST(CreatureMovement, FollowAtOffsetHoldsAHugeOffset) {
  CreatureWorld w;
  TestCreature* leader = w.Make(8 + 16 * 30, 6 + 12 * 20);
  TestCreature* c = w.Make(8 + 16 * 2, 6 + 12 * 2);
  for (const CPoint& offset : {CPoint(INT32_MAX, INT32_MIN), CPoint(INT32_MIN, INT32_MAX)}) {
    CScriptAction a(47, offset, 0, 0);
    a.m_target = leader->GetObjectSpec();
    Give(*c, a);
    c->DispatchAction();
    // Multiplying such an offset by the cell size would leave the 32-bit range, so each axis is
    // held at 1048576 in the direction of its sign.
    EXPECT_EQ(c->m_ptLastRequestedDestination.x, offset.x > 0 ? 1 << 20 : -(1 << 20));
    EXPECT_EQ(c->m_ptLastRequestedDestination.y, offset.y > 0 ? 1 << 20 : -(1 << 20));
  }
}

TEST(CreatureMovement, FollowAtOffsetAimsBesideTheLeadersDestination) {
  CreatureWorld w;
  TestCreature* leader = w.Make(8 + 16 * 30, 6 + 12 * 20);
  TestCreature* c = w.Make(8 + 16 * 2, 6 + 12 * 2);
  w.game.m_selectionGroup.InsertInPartyOrder(leader->m_id);
  w.game.m_selectionGroup.InsertInPartyOrder(c->m_id);
  CScriptAction a(47, CPoint(2, -1), 0, 0);
  a.m_target = leader->GetObjectSpec();
  auto goals = [&]() {
    std::vector<CPoint> out;
    if (const CSearchRequest* r = c->m_pSearchRequest)
      for (int i = 0; i < r->m_nGoalPoints; ++i) out.push_back(r->m_pGoalPoints[i]);
    return out;
  };
  // A leader without a destination: its position.
  leader->m_ptLastRequestedDestination = CPoint(-1, 200);
  Give(*c, a);
  EXPECT_EQ(c->DispatchAction(), kYielding);
  const CPoint at = leader->m_pos;
  // The offset (2, -1) in cells becomes (+32, -12) pixels. With the leader at (488, 246) the first
  // goal is (520, 234).
  EXPECT_EQ(goals(), (std::vector<CPoint>{{at.x + 32, at.y - 12}, at}));
  ASSERT_NE(c->m_pSearchRequest, nullptr);
  EXPECT_EQ(c->m_pSearchRequest->m_bFirstGoalOnly, 1);
  EXPECT_EQ(c->m_pSearchRequest->m_nCompanions, 2);
  EXPECT_EQ(c->m_bObjectRequest, 1);
  // The same place again: no new request, the counter starts over.
  const CSearchRequest* first = c->m_pSearchRequest;
  EXPECT_EQ(c->DispatchAction(), kYielding);
  EXPECT_EQ(c->m_pSearchRequest, first);
  // Unlike the walk to an object, an unchanged goal puts the counter back to 0, which lets the
  // next change of destination through without delay.
  EXPECT_EQ(c->m_nReRequestCounter, 0);
  // The leader heads elsewhere: asked at once (the counter started over);
  // heading elsewhere again, the follower asks only on its eighth pass.
  leader->m_ptLastRequestedDestination = CPoint(400, 300);
  EXPECT_EQ(c->DispatchAction(), kYielding);
  EXPECT_EQ(goals(), (std::vector<CPoint>{{432, 288}, {400, 300}}));
  const CSearchRequest* second = c->m_pSearchRequest;
  leader->m_ptLastRequestedDestination = CPoint(480, 360);
  for (int pass = 1; pass < 8; ++pass) {
    EXPECT_EQ(c->DispatchAction(), kYielding);
    // The leader's new destination is already set, but the request for the old one has to stay
    // until the eighth pass.
    EXPECT_EQ(c->m_pSearchRequest, second) << pass;
  }
  EXPECT_EQ(c->DispatchAction(), kYielding);
  EXPECT_EQ(goals(), (std::vector<CPoint>{{512, 348}, {480, 360}}));
  leader->m_ptLastRequestedDestination = CPoint(400, 300);
  // Within reach + 1 of its place: nothing to do.
  c->CancelPathSearch();
  // The place is cell (27, 24) and the creature lands in (29, 26). Two cells off on both axes is
  // still within reach, so the larger axis difference counts, not the sum.
  c->JumpToPoint(CPoint(432 + 16 * 2, 288 + 12 * 2), 0, 0, 0, 1);
  Give(*c, a);
  EXPECT_EQ(c->DispatchAction(), kYielding);
  EXPECT_EQ(c->m_pSearchRequest, nullptr);
  EXPECT_EQ(c->m_bObjectRequest, 0);
  // Three columns away is one too many, so the follower asks again.
  c->JumpToPoint(CPoint(432 + 16 * 3, 288), 0, 0, 0, 1);
  EXPECT_EQ(c->DispatchAction(), kYielding);
  EXPECT_NE(c->m_pSearchRequest, nullptr);
  // No leader, or one that is not active, fails the follow.
  c->CancelPathSearch();
  leader->m_bActive = 0;
  EXPECT_EQ(c->DispatchAction(), kFailed);
  a.m_target = CScriptObjectSpec::NOONE;
  Give(*c, a);
  EXPECT_EQ(c->DispatchAction(), kFailed);
  w.game.m_selectionGroup.RemoveAll();
}

TEST(CreatureMovement, OnScreenNeedsAnExploredCellAndAFrameInTheView) {
  CreatureWorld w(3200, 2400);
  TestCreature* c = w.Make(1000, 1000);
  CRecordingViewport& view = w.b.area->m_ownViewport;
  struct Case {
    CPoint view;
    bool explored;
    int32_t onScreen;
  } cases[] = {
      {{700, 700}, true, 1},    // the creature inside the view
      {{1200, 1200}, true, 1},  // its 512-pixel frame reaches into it
      {{1300, 1300}, true, 0},
      {{1255, 1000}, true, 1},  // one column of the frame in the view
      {{1256, 1000}, true, 0},  // the view starts at the frame's right edge
      {{700, 700}, false, 0},
  };
  // Exploration is looked up for the cell under the creature's position, not for the whole frame.
  const int32_t cell = w.b.area->m_visionMap.GetCellIndex(c->m_pos);
  for (const Case& k : cases) {
    view.m_view = k.view;
    // Overwrites the cell for each case, so an explored state does not carry over to the last one.
    w.b.area->m_visionMap.SetCell(cell, k.explored ? CAreaVisionMap::kExplored : 0);
    // The frame reaches 256 pixels to either side of x = 1000, from 744 up to but not including
    // 1256. A view starting at 1255 still shares one column with it.
    EXPECT_EQ(c->IsOnScreen(1), k.onScreen) << k.view.x << " " << k.explored;
  }
}

TEST(CreatureMovement, RefreshVisionAnswersTheOldRangeAndAMemberKeepsItsObserverSlot) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  c->m_nRangeUnits = 14;
  // The return value is the range before the call, which lets a caller restore it later.
  EXPECT_EQ(c->RefreshVision(9), 14);
  EXPECT_EQ(c->m_nRangeUnits, 9);
  // Refreshing does not make a creature outside the party an observer.
  EXPECT_FALSE(w.b.area->m_visionMap.IsObserver(c->m_id));

  TestCreature* member = w.Make(300, 300, 2);
  ASSERT_TRUE(w.game.AddCharacterToParty(member->m_id, -1));
  member->m_nRangeUnits = 14;
  // Registered by hand first, so the check after the refresh shows that changing the range from 14
  // to 6 keeps the registration.
  ASSERT_TRUE(w.b.area->m_visionMap.AddObserver(member->m_pos, member->m_id, member->m_visibleTerrainTable, 14));
  EXPECT_EQ(member->RefreshVision(6), 14);
  EXPECT_EQ(member->m_nRangeUnits, 6);
  EXPECT_TRUE(w.b.area->m_visionMap.IsObserver(member->m_id));
  // A jump takes the observer's sight along.
  member->JumpToPoint(CPoint(500, 400), 0, 0, 0, 1);
  EXPECT_EQ(member->m_ptLastVisionPoint, CPoint(500, 400));
}

}  // namespace
}  // namespace vortan::testing
