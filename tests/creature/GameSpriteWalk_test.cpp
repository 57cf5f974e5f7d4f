// Walking a path and bumping: steps per leg, ends of paths, waiting and searching again, the pump's states, displacements and pushes.
#include <gtest/gtest.h>

#include <vector>

#include "area/PathSearch.h"
#include "creature/CreatureAreaFixture.h"

namespace vortan::testing {
namespace {

// Walks until the path is gone (at most `limit` ticks); the x of each step.
std::vector<int32_t> WalkXs(CGameSprite& c, int limit = 20) {
  std::vector<int32_t> xs;
  for (int i = 0; i < limit && c.m_pPath != nullptr; ++i) {
    c.WalkAlongPath();
    if (c.m_pPath != nullptr) xs.push_back(c.m_pos.x);
  }
  return xs;
}

TEST(CreatureWalk, LegsAreCutIntoWholeStepsAboveScaleEight) {
  struct Case {
    uint8_t scale;
    std::vector<int32_t> xs;
  } cases[] = {{12, {116, 126, 136}}, {8, {114, 122, 130, 138}}};
  for (const Case& k : cases) {
    CreatureWorld w;
    // y 102 is the centre row of cell row 8 in the square ground scale too,
    // so the leg to cell (8, 8) is 30 units of x alone.
    TestCreature* c = w.Make(106, 102);
    c->anim->m_currentMoveScale = k.scale;
    c->SetPath(new int32_t[2]{PackCell(6, 8), PackCell(8, 8)}, 2);
    EXPECT_TRUE(c->m_bShortPath);
    EXPECT_EQ(WalkXs(*c), k.xs) << int(k.scale);
    EXPECT_EQ(c->m_nSequence, 6);  // the end of the path with no search pending
    EXPECT_EQ(c->CurrentCell(), CPoint(k.xs.back() / 16, 8));
    EXPECT_TRUE(c->m_bOnSearchMap);
    EXPECT_EQ((w.Occupancy(c->CurrentCell().x, 8) >> 1) & 7, 1);
    EXPECT_EQ((w.Occupancy(6, 7) >> 1) & 7, 0);  // the old footprint went
  }
}

TEST(CreatureWalk, PathsThatDoNotFitTheSearchMapAreDropped) {
  CreatureWorld w(160, 120);  // 10 x 10 cells
  TestCreature* c = w.Make(40, 30);
  c->SetSequence(6);
  for (int32_t bad : {PackCell(12, 3), PackCell(3, 12), -5, 320 * 320})
    c->SetPath(new int32_t[2]{PackCell(2, 2), bad}, 2);
  EXPECT_EQ(c->m_pPath, nullptr);
  EXPECT_EQ(c->m_nSequence, 7);
  c->SetPath(nullptr, 0);
  EXPECT_EQ(c->m_pPath, nullptr);
  c->SetPath(new int32_t[2]{PackCell(2, 2), PackCell(3, 2)}, 2);
  EXPECT_NE(c->m_pPath, nullptr);
  EXPECT_EQ(c->m_nSequence, 10);
}

TEST(CreatureWalk, AOneEntryPathStopsTheWalkEverywhereInHeadTurn) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  c->SetSequence(10);
  auto* r = new CSearchRequest();
  r->m_nState = CSearchRequest::kDone;
  r->m_nResult = 1;
  r->m_nPathLength = 1;
  r->m_pPath = new int32_t[1]{PackCell(6, 8)};
  c->m_pSearchRequest = r;
  c->WalkAlongPath();
  EXPECT_EQ(c->m_pSearchRequest, nullptr);
  EXPECT_EQ(w.queue.Count('C', CNetMessageSpritePath::kSubtype), 1);
  EXPECT_EQ(w.queue.Count('C', CNetMessageSpriteStopWalk::kSubtype), 1);
  EXPECT_EQ(w.queue.Count('C', CNetMessageSpriteSequence::kSubtype), 1);
  w.queue.Flush();
  EXPECT_EQ(c->m_pPath, nullptr);
  EXPECT_EQ(c->m_nSequence, 6);
}

TEST(CreatureWalk, SearchesThroughTheRealPump) {
  CreatureWorld w;
  TestCreature* c = w.Make(40, 102);
  const CPoint goal{300, 102};
  c->RequestPathTo(goal, false);
  ASSERT_NE(c->m_pSearchRequest, nullptr);
  EXPECT_EQ(c->m_pSearchRequest->m_nState, CSearchRequest::kQueued);
  EXPECT_EQ(c->m_nSequence, 7);
  ASSERT_EQ(w.game.m_pathQueues.a.size(), 1u);
  c->WalkAlongPath();  // waiting in the queue: nothing yet
  EXPECT_EQ(c->m_pPath, nullptr);
  w.Pump();
  EXPECT_EQ(c->m_pSearchRequest->m_nState, CSearchRequest::kDone);
  c->WalkAlongPath();  // collects: the path goes out as a message
  EXPECT_EQ(c->m_pSearchRequest, nullptr);
  EXPECT_EQ(c->m_nSequence, 10);
  w.queue.Flush();
  ASSERT_NE(c->m_pPath, nullptr);
  for (int i = 0; i < 200 && c->m_pPath != nullptr; ++i) c->WalkAlongPath();
  EXPECT_EQ(c->CurrentCell(), CPoint(goal.x / 16, goal.y / 12));
  EXPECT_EQ(c->m_nSequence, 6);

  // No goal it can stand on: state 2 marks the failure.
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 26; x < 40; ++x) w.b.area->m_searchMap.SetTerrainValue(x, y, 0);
  c->RequestPathTo({600, 102}, false);
  w.Pump();
  EXPECT_EQ(c->m_pSearchRequest->m_nState, CSearchRequest::kNoGoal);
  c->WalkAlongPath();
  EXPECT_TRUE(c->m_bPathFailed);
  EXPECT_EQ(c->m_pSearchRequest, nullptr);
  EXPECT_EQ(c->m_nSequence, 6);
  // Dropped by the pump (state 5): no failure mark.
  w.game.m_pathQueues.noSearch = true;
  c->RequestPathTo({100, 200}, false);
  w.Pump();
  c->WalkAlongPath();
  EXPECT_FALSE(c->m_bPathFailed);
  EXPECT_EQ(c->m_nSequence, 6);
  w.game.m_pathQueues.noSearch = false;
  // A retry waits its random delay outside the queues, then joins one.
  c->RequestPathTo({100, 200}, true);
  CSearchRequest* r = c->m_pSearchRequest;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_bReSearch, 1);
  EXPECT_LE(r->m_nStartDelay, 14);
  const uint8_t delay = r->m_nStartDelay;
  for (int i = 1; i < delay; ++i) c->WalkAlongPath();
  EXPECT_EQ(r->m_nStartDelay, delay > 0 ? 1 : 0);
  if (delay > 0) {
    EXPECT_TRUE(w.game.m_pathQueues.a.empty());
    c->WalkAlongPath();
  }
  EXPECT_EQ(w.game.m_pathQueues.a.size(), 1u);
  c->CancelPathSearch();  // the pump frees it
  w.Pump();
}

TEST(CreatureWalk, PartyMembersWaitForMovingCreaturesThenSearchAgain) {
  for (bool party : {true, false}) {
    CreatureWorld w;
    TestCreature* c = w.Make(106, 102, 2);
    if (party) {
      ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
    }
    TestCreature* mover = w.Make(136, 102, 2, false);
    mover->m_bBlocking = 0;  // walking: counted as moving
    mover->AddToArea(w.b.area.get(), {136, 102}, 0, 0);
    c->anim->m_currentMoveScale = 12;
    c->SetPath(new int32_t[2]{PackCell(6, 8), PackCell(8, 8)}, 2);
    int waits = 0;
    for (int i = 0; i < 60 && c->m_pSearchRequest == nullptr; ++i) {
      c->WalkAlongPath();
      waits += c->m_nSequence == 7 && c->m_pSearchRequest == nullptr;
    }
    EXPECT_EQ(waits, party ? 25 : 0);
    ASSERT_NE(c->m_pSearchRequest, nullptr) << party;
    EXPECT_EQ(c->m_pSearchRequest->m_bReSearch, 1);
    EXPECT_LE(c->m_pSearchRequest->m_nStartDelay, 14);
    EXPECT_EQ(c->m_nBlockedSteps, 0u);
    EXPECT_EQ(c->CurrentCell(), CPoint(6, 8));
    EXPECT_TRUE(c->m_bOnSearchMap);
    EXPECT_EQ((w.Occupancy(6, 8) >> 1) & 7, 1);
  }
}

TEST(CreatureWalk, DisplacementsLastDistanceOverScaleTicks) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  c->anim->m_currentMoveScale = 7;
  c->SetFacing(12);
  c->StartDisplacement(0, 1, 30);
  EXPECT_EQ(c->m_nSequence, 10);
  int ticks = 0;
  while (c->m_dDisplaceElapsed < c->m_dDisplaceDuration && ticks < 10) {
    c->StepDisplacement();
    ++ticks;
  }
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(c->m_pos, CPoint(130, 100));
  EXPECT_EQ(c->m_nSequence, 7);
  // Without a move scale nothing starts.
  c->anim->m_currentMoveScale = 0;
  c->StartDisplacement(0, 1, 30);
  EXPECT_EQ(c->m_dDisplaceDuration, 0.0);
  EXPECT_EQ(c->m_nSequence, 7);
  c->StepDisplacement();
  EXPECT_EQ(c->m_pos, CPoint(130, 100));
}

// Bumping with a personal space of 1: every footprint is one cell.
struct BumpWorld : CreatureWorld {
  TestCreature* At(int32_t cx, int32_t cy, uint8_t ea = 128) {
    TestCreature* c = Make(0, 0, ea, false);
    c->anim->m_personalSpace = 1;
    c->AddToArea(b.area.get(), {cx * 16 + 8, cy * 12 + 6}, 0, 0);
    return c;
  }
  // The walker's footprint is off while it tests the way, as in walking.
  bool Bump(TestCreature* walker, CPoint to) {
    b.area->SortObjectsByY();  // the placed creatures join the sorted layer
    walker->RemoveFromSearchMap();
    const bool ok = walker->BumpOccupants(walker->CurrentCell(), to);
    walker->AddToSearchMap(walker->CurrentCell(), true);
    return ok;
  }
};

TEST(CreatureBump, PushedStraightAheadFirst) {
  BumpWorld w;
  TestCreature* walker = w.At(6, 8, 2);
  TestCreature* o = w.At(7, 8);
  EXPECT_TRUE(w.Bump(walker, {7, 8}));
  EXPECT_EQ(o->CurrentCell(), CPoint(8, 8));  // not (7, 7) or (7, 9)
  EXPECT_EQ(o->m_ptBumpOrigin, CPoint(7, 8));
  EXPECT_EQ(o->m_nBumpCountdown, 5);
  EXPECT_EQ(o->m_nSequence, 10);
  EXPECT_EQ(w.Occupancy(7, 8) >> 1, 0);
  // Straight ahead blocked by terrain: the next cell of the order.
  BumpWorld v;
  TestCreature* walker2 = v.At(6, 8, 2);
  TestCreature* o2 = v.At(7, 8);
  v.b.area->m_searchMap.SetTerrainValue(8, 8, 0);
  EXPECT_TRUE(v.Bump(walker2, {7, 8}));
  EXPECT_EQ(o2->CurrentCell(), CPoint(7, 7));

  // The bump return: walk for four ticks, ready, back once the walker left.
  walker->JumpToPoint({7 * 16 + 8, 8 * 12 + 6}, 0, 0, 0, 1);
  for (int i = 0; i < 3; ++i) o->BumpReturn();
  EXPECT_EQ(o->m_nSequence, 10);
  EXPECT_EQ(o->m_nBumpCountdown, 2);
  for (int i = 0; i < 3; ++i) o->BumpReturn();
  EXPECT_EQ(o->m_nBumpCountdown, 1);
  EXPECT_EQ(o->m_nSequence, 7);
  EXPECT_EQ(o->CurrentCell(), CPoint(8, 8));
  walker->JumpToPoint({9 * 16 + 8, 8 * 12 + 6}, 0, 0, 0, 1);
  o->BumpReturn();
  EXPECT_EQ(o->m_nBumpCountdown, 0);
  EXPECT_EQ(o->m_ptBumpOrigin, CPoint(-1, -1));
  EXPECT_EQ(o->CurrentCell(), CPoint(7, 8));
}

TEST(CreatureBump, AHemmedInCreatureMovesOnlyThroughANeighbourThatCan) {
  BumpWorld w;
  TestCreature* walker = w.At(6, 8, 2);
  TestCreature* o = w.At(7, 8);
  TestCreature* n = w.At(8, 8);
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx)
      if (!(dx == 1 && dy == 0) && !(dx == 0 && dy == 0)) w.b.area->m_searchMap.SetTerrainValue(7 + dx, 8 + dy, 0);
  EXPECT_TRUE(w.Bump(walker, {7, 8}));
  EXPECT_EQ(n->CurrentCell(), CPoint(9, 8));
  EXPECT_EQ(o->CurrentCell(), CPoint(8, 8));
  EXPECT_EQ(walker->CurrentCell(), CPoint(6, 8));  // never pushed by its own chain
  EXPECT_FALSE(walker->m_bBumping);
  // With the neighbour stuck too, nothing moves and the footprints stay.
  BumpWorld v;
  TestCreature* walker2 = v.At(6, 8, 2);
  TestCreature* o2 = v.At(7, 8);
  v.At(8, 8);
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 2; ++dx)
      if (!(dy == 0 && (dx == 0 || dx == 1))) v.b.area->m_searchMap.SetTerrainValue(7 + dx, 8 + dy, 0);
  EXPECT_FALSE(v.Bump(walker2, {7, 8}));
  EXPECT_EQ(o2->CurrentCell(), CPoint(7, 8));
  EXPECT_EQ(v.Occupancy(7, 8) >> 1, 1);
  EXPECT_EQ(v.Occupancy(8, 8) >> 1, 1);
}

// A corridor one cell wide: each creature in it can only push the next one
// on, so a chain of n creatures before a free cell needs pushes n deep.
TEST(CreatureBump, ChainsOfPushesStopAtTheirDepth) {
  struct Case {
    int32_t creatures;
    bool moves;
  };
  for (const Case& k : {Case{1, true}, Case{4, true}, Case{5, false}, Case{9, false}}) {
    SCOPED_TRACE(k.creatures);
    BumpWorld w;
    TestCreature* walker = w.At(6, 8, 2);
    std::vector<TestCreature*> chain;
    for (int32_t i = 0; i < k.creatures; ++i) chain.push_back(w.At(7 + i, 8));
    CAreaSearchMap& map = w.b.area->m_searchMap;
    for (int32_t y = 0; y < map.m_nHeight; ++y)
      for (int32_t x = 0; x < map.m_nWidth; ++x)
        if (!(y == 8 && x >= 7 && x <= 7 + k.creatures)) map.SetTerrainValue(x, y, 0);
    EXPECT_EQ(w.Bump(walker, {7, 8}), k.moves);
    for (int32_t i = 0; i < k.creatures; ++i) {
      EXPECT_EQ(chain[size_t(i)]->CurrentCell(), CPoint(7 + i + (k.moves ? 1 : 0), 8));
      EXPECT_EQ(w.Occupancy(7 + i + (k.moves ? 1 : 0), 8) >> 1, 1);
    }
    EXPECT_EQ(walker->CurrentCell(), CPoint(6, 8));
    EXPECT_FALSE(walker->m_bBumping);
  }
}

TEST(CreatureBump, WhoMayPushAndWhatCannotBePushed) {
  // A walking monster pushes only with statistic 190 bit 0x1.
  BumpWorld w;
  TestCreature* monster = w.At(6, 8, 200);
  monster->action = 1;  // an action that does not block
  TestCreature* o = w.At(7, 8);
  EXPECT_FALSE(w.Bump(monster, {7, 8}));
  EXPECT_EQ(o->CurrentCell(), CPoint(7, 8));
  monster->m_derivedStats.SetStat(190, 1);
  EXPECT_TRUE(w.Bump(monster, {7, 8}));
  EXPECT_EQ(o->CurrentCell(), CPoint(8, 8));
  // A moving creature's cell is never cleared.
  BumpWorld v;
  TestCreature* walker = v.At(6, 8, 2);
  TestCreature* mover = v.Make(0, 0, 2, false);
  mover->anim->m_personalSpace = 1;
  mover->m_bBlocking = 0;
  mover->AddToArea(v.b.area.get(), {7 * 16 + 8, 8 * 12 + 6}, 0, 0);
  EXPECT_FALSE(v.Bump(walker, {7, 8}));
  EXPECT_EQ(mover->CurrentCell(), CPoint(7, 8));
}

TEST(CreatureBump, BlockingFollowsWhatTheCreatureDoes) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100, 2);
  EXPECT_TRUE(c->WantsToBlock());  // standing, no action
  c->SetPath(new int32_t[2]{PackCell(6, 8), PackCell(7, 8)}, 2);
  EXPECT_FALSE(c->WantsToBlock());  // a good creature on the move
  c->m_nBlockedSteps = 3;
  EXPECT_TRUE(c->WantsToBlock());
  c->action = 23;
  EXPECT_TRUE(c->WantsToBlock());  // outside the party
  ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
  EXPECT_FALSE(c->WantsToBlock());
  c->m_derivedStats.SetStat(190, 2);
  EXPECT_FALSE(c->WantsToBlock());
}

}  // namespace
}  // namespace vortan::testing
