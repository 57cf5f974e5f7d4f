// The game's waiting and delayed creature moves: replacing, counting down, carrying out on set-up, folding into a save.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "area/AreaTestSupport.h"
#include "effects/CActiveEffect.h"
#include "effects/CActiveEffect.h"
#include "game/MerGame.h"
#include "game/PendingMoves.h"

using namespace vortan::testing;

namespace {

// A creature that keeps the moves it was told to make.
class MovingCreature : public StubCreature {
 public:
  struct Move {
    CGameArea* area;
    CPoint point;
    int16_t facing;
  };
  void PlaceInLoadedArea(CGameArea* area, const CPoint& point, int16_t facing) override {
    moves.push_back({area, point, facing});
  }
  const CString& GetNameText() override { return name; }
  std::vector<Move> moves;
  CString name = "Mover";
};

CPendingMove* Move(int32_t id, const char* area, int32_t countdown = 0, CPoint to = {10, 20}) {
  auto* m = new CPendingMove;
  m->m_creatureId = uint32_t(id);
  m->m_targetArea = area;
  m->m_targetPoint = to;
  m->m_facing = 5;
  m->m_countdown = countdown;
  return m;
}

std::vector<const CPendingMove*> Records(const CPtrList& list) {
  std::vector<const CPendingMove*> out;
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) out.push_back(static_cast<const CPendingMove*>(list.GetNext(p)));
  return out;
}

class PendingMoves : public ::testing::Test {
 protected:
  void TearDown() override {
    FreePendingMoves(game.m_pendingMoves[0]);
    FreePendingMoves(game.m_pendingMoves[1]);
    for (CGameArea*& a : game.m_gameAreas) a = nullptr;
  }
  MovingCreature* Creature() { return b.Place(std::make_unique<MovingCreature>(), 0, 0, CGameArea::kLayers); }
  CMerGame game;
  AreaBuilder b{640, 480, "FXHERE"};
};

}  // namespace

TEST_F(PendingMoves, AnEmptyRecordNamesNoCreatureAndNoArea) {
  const CPendingMove m;
  EXPECT_EQ(m.m_creatureId, 0xFFFFFFFFu);
  EXPECT_FALSE(m.m_targetArea.IsValid());
  EXPECT_EQ(m.m_facing, 0);
  EXPECT_EQ(m.m_countdown, 0);
}

TEST_F(PendingMoves, ASecondMoveOfTheSameCreatureReplacesTheFirst) {
  MovingCreature* c = Creature();
  MovingCreature* other = Creature();
  FilePendingMove(game, Move(c->m_id, "FXFIRST", 3));
  FilePendingMove(game, Move(other->m_id, "FXOTHER", 3));
  FilePendingMove(game, Move(c->m_id, "FXSECOND", 2));
  FilePendingMove(game, Move(c->m_id, "FXWAIT"));  // no countdown: the waiting list
  auto delayed = Records(game.m_pendingMoves[1]);
  ASSERT_EQ(delayed.size(), 2u);
  EXPECT_EQ(delayed[0]->m_creatureId, uint32_t(other->m_id));
  EXPECT_TRUE(delayed[1]->m_targetArea == "FXSECOND");
  ASSERT_EQ(Records(game.m_pendingMoves[0]).size(), 1u);
}

TEST_F(PendingMoves, DelayedMovesCountDownOnlyWhileTimeRuns) {
  MovingCreature* c = Creature();
  game.m_gameAreas[0] = b.area.get();
  FilePendingMove(game, Move(c->m_id, "FXHERE", 2, {33, 44}));
  game.m_worldTimer.m_active = 0;
  ProcessDelayedMoves(game);
  ProcessDelayedMoves(game);
  EXPECT_EQ(Records(game.m_pendingMoves[1])[0]->m_countdown, 2);
  game.m_worldTimer.m_active = 1;
  ProcessDelayedMoves(game);
  EXPECT_TRUE(c->moves.empty());
  ProcessDelayedMoves(game);
  ASSERT_EQ(c->moves.size(), 1u);
  EXPECT_EQ(c->moves[0].area, b.area.get());
  EXPECT_EQ(c->moves[0].point, CPoint(33, 44));
  EXPECT_EQ(c->moves[0].facing, 5);
  EXPECT_TRUE(game.m_pendingMoves[1].IsEmpty());
}

// Due into an area that is not loaded: over to the waiting list, in place
// of that creature's older waiting move; a creature gone meanwhile is
// dropped when its area is loaded.
TEST_F(PendingMoves, ADueMoveIntoAnUnloadedAreaWaitsInPlaceOfTheOlderOne) {
  game.m_worldTimer.m_active = 1;
  MovingCreature* c = Creature();
  FilePendingMove(game, Move(c->m_id, "FXOLD"));
  FilePendingMove(game, Move(c->m_id, "FXNEW", 1));
  FilePendingMove(game, Move(12345, "FXHERE", 1));  // no such creature
  game.m_gameAreas[0] = b.area.get();
  ProcessDelayedMoves(game);
  auto waiting = Records(game.m_pendingMoves[0]);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_TRUE(waiting[0]->m_targetArea == "FXNEW");
  EXPECT_TRUE(game.m_pendingMoves[1].IsEmpty());
  EXPECT_TRUE(c->moves.empty());
}

TEST_F(PendingMoves, SettingUpAnAreaCarriesOutItsWaitingMovesOfExistingCreatures) {
  MovingCreature* c = Creature();
  MovingCreature* elsewhere = Creature();
  ReplacePendingMove(game.m_pendingMoves[0], Move(c->m_id, "FXHERE"));
  ReplacePendingMove(game.m_pendingMoves[0], Move(elsewhere->m_id, "FXHEREX"));  // all 8 characters count
  ReplacePendingMove(game.m_pendingMoves[0], Move(777, "FXHERE"));              // stays until it can be found
  ApplyPendingMovesForArea(game.m_pendingMoves[0], *b.area);
  ASSERT_EQ(c->moves.size(), 1u);
  EXPECT_TRUE(elsewhere->moves.empty());
  auto left = Records(game.m_pendingMoves[0]);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0]->m_creatureId, uint32_t(elsewhere->m_id));
  EXPECT_EQ(left[1]->m_creatureId, 777u);
}

// The fold: identical moves (same points, area and name, whatever the
// creature) make one effect;
// creatures already on the area's first two layers are marked but get no
// effect; the mark goes again afterwards.
TEST_F(PendingMoves, FoldingMarksEachCreatureAndRepeatsAMoveOnce) {
  MovingCreature* off = Creature();
  auto* on = b.Place(std::make_unique<MovingCreature>(), 50, 50, 0);
  auto* twin = Creature();  // the same name and move as `off`: folded with it, not marked
  on->name = "Stander";
  b.area->Update(0, false);
  CPtrList& list = game.m_pendingMoves[0];
  list.AddTail(Move(off->m_id, "FXAWAY"));
  list.AddTail(Move(off->m_id, "FXAWAY"));
  list.AddTail(Move(on->m_id, "FXAWAY"));
  list.AddTail(Move(twin->m_id, "FXAWAY"));
  list.AddTail(Move(4242, "FXAWAY"));
  FoldPendingMovesIntoArea(list, *b.area);
  ASSERT_EQ(off->TimedEffectList().GetCount(), 1);
  EXPECT_TRUE(off->TimedEffectList().HasOpcode(186));
  EXPECT_TRUE(on->TimedEffectList().IsEmpty());
  EXPECT_TRUE(twin->TimedEffectList().IsEmpty());
  EXPECT_NE(off->m_dwFlags & kPendingMoveSavedMark, 0u);
  EXPECT_NE(on->m_dwFlags & kPendingMoveSavedMark, 0u);
  EXPECT_EQ(twin->m_dwFlags & kPendingMoveSavedMark, 0u);
  ASSERT_EQ(b.area->m_heldCreatures.GetCount(), 1);
  EXPECT_EQ(b.area->m_heldCreatures.GetHead(), off->m_id);
  ClearPendingMoveMarks(list);
  EXPECT_EQ(off->m_dwFlags & kPendingMoveSavedMark, 0u);
  EXPECT_EQ(on->m_dwFlags & kPendingMoveSavedMark, 0u);
}
