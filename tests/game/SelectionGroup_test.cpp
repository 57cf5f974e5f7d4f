// The selection group: party order, formation points and facings, and the orders a group move queues.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "area/Formation.h"
#include "creature/CreatureOrders.h"
#include "framework/core/Random.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"

namespace vortan::testing {
namespace {

// Angles run clockwise from straight up on a screen whose y grows downward, measured from the
// second point to the first: (200,100) seen from (100,100) lies to the right and gives 90. Two
// equal points have no direction and yield 90, not 0.
TEST(Formation, FacingAngleOfTheFourDirectionsAndTheSamePoint) {
  struct Case {
    CPoint dest;
    int16_t angle;
  } cases[] = {{{100, 0}, 0}, {{200, 100}, 90}, {{100, 200}, 180}, {{0, 100}, 270}, {{200, 0}, 45}, {{100, 100}, 90}};
  for (const Case& c : cases) EXPECT_EQ(ComputeFacingAngle(c.dest, {100, 100}), c.angle) << c.dest.x << "," << c.dest.y;
}

TEST(Formation, EveryFormationsOffsetsAndBaseFacings) {
  // The tables as the interface documents them, one text line a formation:
  // formation 0 takes formation 1's offsets and faces 0.
  const char* offsets[] = {
      "(0,0) (4,0) (-4,0) (0,4) (0,7) (0,10) (0,13)",        "(0,0) (4,0) (-4,0) (0,4) (0,7) (0,10) (0,13)",
      "(0,-3) (3,-2) (-3,-2) (3,2) (-3,2) (0,3) (3,4)",      "(-1,6) (1,0) (-1,2) (1,4) (1,8) (-1,10) (1,12)",
      "(0,0) (4,0) (-4,0) (0,4) (4,4) (-4,4) (0,8)",         "(0,0) (0,-3) (-4,0) (4,0) (-2,4) (2,4) (0,2)",
      "(-2,0) (2,0) (-2,4) (2,4) (-2,7) (2,7) (-2,10)",      "(-2,0) (2,0) (-6,0) (6,0) (-10,0) (10,0) (-14,0)",
      "(0,6) (0,0) (-2,3) (2,3) (-4,6) (4,6) (0,9)",         "(0,0) (4,3) (-4,3) (-8,6) (8,6) (0,6) (0,9)",
      "(1,0) (-1,2) (1,4) (-1,6) (1,8) (-1,10) (1,12)",      "(0,0) (0,3) (0,6) (0,9) (0,12) (0,15) (0,18)",
  };
  // Each formation is rendered into one text line, so a failure shows the whole row and not a
  // single coordinate.
  for (int32_t f = 0; f < 12; ++f) {
    std::string expected, got;
    for (int32_t i = 0; i < kFormationSlots; ++i) {
      CPoint p = FormationOffset(f, i);
      got += (i ? " (" : "(") + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    expected = offsets[f];
    EXPECT_EQ(got, expected) << "formation " << f;
  }
  // A row is written as bare digits when every facing has one digit. Rows with values such as 10
  // or 14 need colons, or "8106" could be split in several ways.
  const char* facings[] = {"0000000", "8888888", "8:10:6:14:2:0:8", "8888888", "8888888", "8:8:6:10:2:14:8",
                           "8888888", "8888888", "8888888", "8888888", "8888888", "8888888"};
  for (int32_t f = 0; f < 12; ++f) {
    std::string got;
    // The expected row decides the joining style, so the text built from the code matches its own
    // format.
    const bool colon = std::string(facings[f]).find(':') != std::string::npos;
    for (int32_t i = 0; i < kFormationSlots; ++i)
      got += (colon && i ? ":" : "") + std::to_string(FormationBaseFacing(f, i));
    EXPECT_EQ(got, facings[f]) << "formation " << f;
  }
  EXPECT_EQ(FormationOffset(12, 0).x, 0);  // present offsets: not from the table
  EXPECT_EQ(FormationBaseFacing(13, 0), 0);
}

TEST(Formation, TurningFarPairsDoesNotOverflow) {
  // 100000² does not fit 32 bits: the turn must still keep the length.
  FormationPair pairs[2] = {{100000, 0}, {0, 0}};
  // A quarter turn carries +x onto +y, which is clockwise on screen. The tolerance of 2 leaves
  // room for rounding, while the pair at the origin must stay exactly there.
  RotateFormation(pairs, 2, 90);
  EXPECT_NEAR(pairs[0].x, 0, 2);
  EXPECT_NEAR(pairs[0].y, 100000, 2);
  EXPECT_EQ(pairs[1].x, 0);
  EXPECT_EQ(pairs[1].y, 0);
}

TEST(Formation, AnEmptyGroupUsesTheTableAndOneMemberGetsTheOrigin) {
  FormationGroupView none;
  std::vector<FormationPair> p = ComputeFormationPointsFor(none, 4, 0, true);
  ASSERT_EQ(p.size(), 7u);
  // Points come back in thousandths of a cell: slot 1 of formation 4 is (4,0), hence 4000, and
  // slot 6 is (0,8), hence 8000.
  EXPECT_EQ(p[1].x, 4000);
  EXPECT_EQ(p[6].y, 8000);
  EXPECT_EQ(ComputeFormationPointsFor(none, 12, 0, true)[1].x, 0);  // no leader, no present offsets
  EXPECT_EQ(ComputeFormationPointsFor(none, 4, 0, false).size(), 1u);
  EXPECT_EQ(FormationBaseFacing(2, 3), 14);
  EXPECT_EQ(FormationBaseFacing(5, 5), 14);
  EXPECT_EQ(FormationBaseFacing(0, 1), 0);
  EXPECT_EQ(FormationBaseFacing(7, 1), 8);
}

// An area with n selected creatures at the given positions, the orders
// recorded and the world timer running.
struct Group {
  // The creatures never join the party, so the group keeps them in the order given here: index 0
  // leads, and index i in the helpers below means the i-th position passed in.
  explicit Group(std::vector<CPoint> at) {
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
    game.m_worldTimer.m_active = 1;
    // The recorder is shared between tests, so it is emptied both here and in the destructor;
    // otherwise voices or feedback from an earlier test would show up in the expectations.
    RecordingCreatureOrders().Reset();
    for (const CPoint& p : at) {
      StubCreature* c = b.Creature(p.x, p.y);
      ids.push_back(c->m_id);
      // Facing 8 is up, the direction in which formation offsets apply unturned.
      RecordingCreatureOrders().OfId(c->m_id).facing = 8;
      game.m_selectionGroup.InsertInPartyOrder(c->m_id);
    }
  }
  ~Group() {
    // Members are destroyed in reverse order, so the builder and its area go before the game. The
    // slot is cleared first so that the game is not left pointing at a deleted area.
    game.m_gameAreas[0] = nullptr;
    RecordingCreatureOrders().Reset();
  }
  CRecordingCreatureOrders::State& Of(int i) { return RecordingCreatureOrders().OfId(ids[i]); }
  CGameSprite& Member(int i) { return *vortan::ResolveCreature(ids[i]); }
  // A copy of member i's action queue.
  std::vector<CScriptAction> Queue(int i) {
    std::vector<CScriptAction> out;
    for (const CScriptAction* a : Member(i).m_actionQueue) out.push_back(*a);
    return out;
  }
  std::vector<int32_t> QueueIds(int i) {
    std::vector<int32_t> out;
    for (const CScriptAction& a : Queue(i)) out.push_back(a.m_id);
    return out;
  }
  // Returns the point of the first move in the queue, under either of the two move ids, or (-1,-1)
  // when no move was queued. A test that orders twice must empty the queue in between to be sure
  // of reading the second target.
  CPoint MoveTarget(int i) {
    for (const CScriptAction& a : Queue(i))
      if (a.m_id == 23 || a.m_id == 27) return a.m_point;
    return {-1, -1};
  }
  // The facing travels as the first number of the action with id 84; -1 means that no such action
  // is queued.
  int32_t Facing(int i) {
    for (const CScriptAction& a : Queue(i))
      if (a.m_id == 84) return a.m_number1;
    return -1;
  }
  TestServices services;
  CMerGame game;
  AreaBuilder b{1280, 960};
  std::vector<int32_t> ids;
};

TEST(GroupMove, StraightUpPutsTheSecondMemberSixtyFourPixelsRight) {
  Group g({{320, 600}, {330, 640}});
  g.game.m_selectionGroup.GroupMove(320, 300, false, 1, -1, -1);
  EXPECT_EQ(g.QueueIds(0), (std::vector<int32_t>{83, 23, 84}));
  EXPECT_EQ(g.QueueIds(1), (std::vector<int32_t>{83, 23, 84}));
  EXPECT_EQ(g.MoveTarget(0), (CPoint{320, 300}));
  // Slot 1 of formation 1 is (4,0) cells. A cell is 16 pixels wide, so 320 + 4 * 16 = 384.
  EXPECT_EQ(g.MoveTarget(1), (CPoint{384, 300}));
  EXPECT_EQ(g.Facing(0), 8);
  EXPECT_TRUE(g.Of(1).interrupt);
  EXPECT_EQ(g.Of(1).commandPause, 75);
  EXPECT_EQ(g.Of(1).playerCommand, 1);
  // Only an upper bound is checked for the length of the wait that heads the queue.
  EXPECT_LE(g.Queue(0).front().m_number1, 6);
  EXPECT_EQ(g.Of(0).voices, (std::vector<int32_t>{22}));
  EXPECT_TRUE(g.Of(1).voices.empty());
  EXPECT_EQ(g.Of(0).footprintsOff, 0);  // put back
}

TEST(GroupMove, ToTheRightPutsTheSecondMemberFortyEightPixelsDownFacingTwelve) {
  Group g({{100, 300}, {90, 320}});
  g.game.m_worldTimer.m_active = 0;  // no pause while time stands
  g.game.m_selectionGroup.GroupMove(600, 300, false, 1, -1, -1);
  // With the timer stopped the queue starts directly with the move; the leading 83 of the previous
  // test is absent.
  EXPECT_EQ(g.QueueIds(1), (std::vector<int32_t>{23, 84}));
  // The heading is 90 degrees, which turns the offset (4,0) into (0,4). Cells are 12 pixels high,
  // so 300 + 4 * 12 = 348.
  EXPECT_EQ(g.MoveTarget(1), (CPoint{600, 348}));
  // Sixteen facings make a full circle, so a quarter turn adds 4 to the base facing: 8 + 4 = 12.
  EXPECT_EQ(g.Facing(0), 12);
  EXPECT_EQ(g.Facing(1), 12);
}

TEST(GroupMove, TheEighthMemberTakesPointSixButItsOwnOffsetInThePreview) {
  std::vector<CPoint> at;
  // A spacing of one cell width puts the last creature 7 * 16 = 112 pixels right of the leader,
  // the offset the preview is expected to keep.
  for (int i = 0; i < 8; ++i) at.push_back({400 + 16 * i, 700});
  Group g(at);
  g.game.m_selectionGroup.GroupMove(400, 300, false, 1, -1, -1);
  // Point 6 of formation 1 is (0, 13) cells: 156 pixels behind.
  EXPECT_EQ(g.MoveTarget(6), (CPoint{400, 456}));
  // The formation has seven points, so index 7 has none of its own and shares the last one with
  // index 6.
  EXPECT_EQ(g.MoveTarget(7), (CPoint{400, 456}));
  g.game.m_selectionGroup.PreviewFormation(400, 300, 1, -1, -1);
  // Facing up from a leader facing up: the present offset (7 cells right)
  // stays as it is.
  EXPECT_TRUE(g.Of(7).markerOn);
  EXPECT_EQ(g.Of(7).marker, (CPoint{400 + 112, 300}));
  EXPECT_EQ(g.Of(6).marker, (CPoint{400, 456}));
  g.game.m_selectionGroup.ClearFormationPreview();
  EXPECT_FALSE(g.Of(7).markerOn);
  EXPECT_EQ(g.Of(7).marker, (CPoint{-1, -1}));
}

TEST(GroupMove, AFacingPointCloserThanTwelveByNineIsIgnored) {
  Group near({{320, 600}, {330, 640}});
  // The facing point is 11 pixels across and 8 down from the destination, just inside both limits.
  near.game.m_selectionGroup.GroupMove(320, 300, false, 1, 331, 308);
  EXPECT_EQ(near.MoveTarget(1), (CPoint{384, 300}));  // as without a facing point
  near.Member(1).ClearActions(0);
  // 12 pixels off it counts: facing point straight left of the destination
  // turns the group to face right.
  near.game.m_selectionGroup.GroupMove(320, 300, false, 1, 308, 300);
  // Facing right turns the second place from beside the leader to below it, 300 + 4 * 12, although
  // the leader walked straight up.
  EXPECT_EQ(near.MoveTarget(1), (CPoint{320, 348}));
}

TEST(GroupMove, ShiftAppendsWithoutInterruptingAWalkButInterruptsAnAttack) {
  Group g({{320, 600}, {330, 640}});
  g.Member(0).m_curAction.m_id = 23;
  g.Member(1).m_curAction.m_id = 3;
  // An action already waiting shows whether the new order is added behind it or replaces it.
  g.Member(0).AppendAction(CScriptAction(3, CPoint{1, 1}, 0, 0));
  g.game.m_selectionGroup.GroupMove(320, 300, true, 1, -1, -1);
  EXPECT_FALSE(g.Of(0).interrupt);
  EXPECT_TRUE(g.Of(1).interrupt);
  EXPECT_EQ(g.QueueIds(0), (std::vector<int32_t>{3, 83, 23, 84}));  // ends wait, move, face
}

TEST(GroupMove, AnOverloadedMemberGetsFeedbackAndNoOrder) {
  Group g({{320, 600}, {330, 640}});
  g.Of(0).loadState = 2;
  g.Of(1).loadState = 1;
  g.game.m_selectionGroup.GroupMove(320, 300, false, 1, -1, -1);
  EXPECT_TRUE(g.Queue(0).empty());
  EXPECT_EQ(g.Of(0).feedback, (std::vector<int32_t>{15}));
  EXPECT_EQ(g.Of(1).feedback, (std::vector<int32_t>{14}));
  // The second member keeps the second place, 64 pixels to the right, even though the leader was
  // refused; places follow the position in the group, not the number of members that move.
  EXPECT_EQ(g.MoveTarget(1), (CPoint{384, 300}));
}

TEST(GroupMove, ABlockedDestinationTakesTheNearestFreeCellTowardTheMember) {
  Group g({{328, 606}});  // cell (20, 50)
  // Terrain value 0 blocks a cell. Rows 25 to 27 cover the clicked cell and the next two toward
  // the member, who stands below in the same column.
  for (int cy = 25; cy <= 27; ++cy) g.b.area->m_searchMap.SetTerrainValue(20, cy, 0);
  g.game.m_selectionGroup.GroupMove(328, 306, false, 1, -1, -1);  // cell (20, 25)
  // The first free cell past the blocked ones (the footprint's reach keeps
  // it a cell or two further), at its centre.
  CPoint t = g.MoveTarget(0);
  EXPECT_EQ(t.x, 20 * 16 + 8);
  // Row 28 is the first unblocked one, with its centre at 28 * 12 + 6 = 342. The two bounds accept
  // rows 28 to 34, and the remainder of 6 below pins the point to a row's centre.
  EXPECT_GT(t.y, 28 * 12);
  EXPECT_LT(t.y, 35 * 12);
  EXPECT_EQ(t.y % 12, 6);
  g.Member(0).ClearActions(0);
  g.game.m_selectionGroup.GroupMove(330, 700, false, 1, -1, -1);  // free: taken as clicked
  // A free destination is not snapped: x stays 330, whereas the centre of that column is 328.
  EXPECT_EQ(g.MoveTarget(0), (CPoint{330, 700}));
  g.Member(0).ClearActions(0);
  // Nothing free within ten cells: no order at all.
  for (int cy = 25; cy <= 40; ++cy) g.b.area->m_searchMap.SetTerrainValue(20, cy, 0);
  g.game.m_selectionGroup.GroupMove(328, 306, false, 1, -1, -1);
  EXPECT_TRUE(g.Queue(0).empty());
}

TEST(SelectionGroup, PartyOrderPutsPortraitTwoBetweenZeroAndThree) {
  TestServices services;
  CMerGame game;
  AreaBuilder b;
  std::vector<int32_t> ids;
  for (int i = 0; i < 4; ++i) {
    ids.push_back(b.Creature(100 + 20 * i, 100)->m_id);
    ASSERT_TRUE(game.AddCharacterToParty(ids.back(), -1));
  }
  // This creature is in no party slot, so it sorts behind the party members although it is
  // inserted before two of them.
  int32_t summoned = b.Creature(300, 300)->m_id;
  CSelectionGroup& s = game.m_selectionGroup;
  EXPECT_EQ(s.GetFirstId(), -1);
  EXPECT_TRUE(s.GetIdArray().empty());
  s.InsertInPartyOrder(ids[3]);
  s.InsertInPartyOrder(summoned);
  s.InsertInPartyOrder(ids[0]);
  // Cleared so that the check after the next insertion proves that this insertion alone raises the
  // flag.
  s.m_bChanged = 0;
  s.InsertInPartyOrder(ids[2]);
  EXPECT_EQ(s.m_bChanged, 1u);
  EXPECT_EQ(s.GetIdArray(), (std::vector<int32_t>{ids[0], ids[2], ids[3], summoned}));
  EXPECT_TRUE(s.FirstMemberIsPartyOrFollower());
  game.SwapPortraits(0, 3);
  s.SortByPartyOrder();
  EXPECT_EQ(s.GetIdArray(), (std::vector<int32_t>{ids[3], ids[2], ids[0], summoned}));
  bool overflow = false;
  // Leaving the party also takes the creature out of the selection, with no separate call.
  ASSERT_TRUE(game.RemoveFromParty(ids[2], overflow, 0));
  EXPECT_FALSE(s.IsMember(ids[2]));
  s.StopMembers();
  EXPECT_EQ(RecordingCreatureOrders().OfId(summoned).pathClears, 1);
  s.RemoveAll();
  s.InsertInPartyOrder(summoned);
  EXPECT_FALSE(s.FirstMemberIsPartyOrFollower());
  // The group is not touched between the two checks, so the answer must come from the game's lists
  // at the time of the call.
  game.AddToNpcListB(summoned);
  EXPECT_TRUE(s.FirstMemberIsPartyOrFollower());
  s.RemoveAll();
  RecordingCreatureOrders().Reset();
}

TEST(SelectionGroup, OrderAttackGivesOneMemberTheAttackAndSeveralTheSpecifierFirst) {
  Group one({{320, 600}});
  int32_t foe = one.b.Creature(500, 500)->m_id;
  one.game.m_selectionGroup.OrderAttack(foe);
  EXPECT_EQ(one.QueueIds(0), (std::vector<int32_t>{3}));
  EXPECT_EQ(one.Queue(0).front().m_target.m_Instance, foe);
  EXPECT_TRUE(one.Of(0).voices.empty());  // attacks have no command voice
}

TEST(SelectionGroup, OrderAttackOfTwo) {
  Group two({{320, 600}, {340, 600}});
  int32_t foe = two.b.Creature(500, 500)->m_id;
  two.game.m_selectionGroup.OrderAttack(foe);
  // With more than one member, action 94 goes ahead of the attack in each queue, and it carries no
  // target instance, only -1.
  EXPECT_EQ(two.QueueIds(0), (std::vector<int32_t>{94, 3}));
  EXPECT_EQ(two.QueueIds(1), (std::vector<int32_t>{94, 3}));
  EXPECT_EQ(two.Queue(1).front().m_target.m_Instance, -1);
}

// The leader's path handed out: each follower gets the follow of the shared
// path (its place, the leader's start, the destination) ahead of its wait,
// and its own copy of the path's cells waits in its two lists; an order
// under Shift puts its copy behind the ones already there.
TEST(SelectionGroup, TheLeadersPathGoesToEachFollowersSharedPathLists) {
  Group g({{320, 600}, {340, 600}, {360, 600}});
  const CPoint path[] = {{328, 606}, {344, 594}, {360, 582}};
  g.game.m_selectionGroup.FollowLeaderStep(path, 3, {400, 500}, 320, 600, false);
  EXPECT_TRUE(g.Member(0).m_sharedPaths.empty());
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.QueueIds(i), (std::vector<int32_t>{89, 83, 99}));
    const CScriptAction follow = g.Queue(i).front();
    // The place counts followers from 0 and leaves the leader out, so member 1 gets 0 and member 2
    // gets 1.
    EXPECT_EQ(follow.m_number1, i - 1);
    EXPECT_EQ(follow.m_number2, 320);
    EXPECT_EQ(follow.m_number3, 600);
    EXPECT_EQ(follow.m_point.x, 400);
    EXPECT_EQ(follow.m_point.y, 500);
    CGameSprite& m = g.Member(i);
    ASSERT_EQ(m.m_sharedPaths.size(), 1u);
    ASSERT_EQ(m.m_sharedPathLengths, std::vector<int16_t>{3});
    // Cells are stored as one index on a grid 320 wide, with rows counted from the opposite end:
    // (328,606) is column 20, row 50, so (319 - 50) * 320 + 20 = 86100.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.m_sharedPaths[0][k], (319 - path[k].y / 12) * 320 + path[k].x / 16) << k;
  }
  const CPoint later[] = {{400, 500}, {416, 500}};
  g.game.m_selectionGroup.FollowLeaderStep(later, 2, {416, 500}, 400, 500, true);
  EXPECT_EQ(g.Member(1).m_sharedPathLengths, (std::vector<int16_t>{3, 2}));
  // Without Shift the new path goes in front of the two already held. Its length of 1 takes only
  // the first point of the array.
  g.game.m_selectionGroup.FollowLeaderStep(later, 1, {400, 500}, 400, 500, false);
  EXPECT_EQ(g.Member(1).m_sharedPathLengths, (std::vector<int16_t>{1, 3, 2}));
  for (int i = 1; i <= 2; ++i) g.Member(i).ClearPathLists();
}

}  // namespace
}  // namespace vortan::testing
