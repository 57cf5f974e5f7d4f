// The area object base: placement and removal, the frame-mask turns, the save refusal, clicks and cursors in each input mode.
#include <gtest/gtest.h>

#include <new>

#include "area/AreaTestSupport.h"
#include "area/objects/AreaObjectOrders.h"
#include "game/GameServices.h"
#include "screens/EngineLinks.h"
#include "game/MerGame.h"
#include "screens/GameCursor.h"
#include "screens/ScreenWorld.h"

namespace vortan::testing {
namespace {

// The cursor made anew in place (it holds a sound, which is not copied;
// the links keep its address).
void FreshCursor(CGameCursor& cursor) {
  cursor.~CGameCursor();
  new (&cursor) CGameCursor();
}

constexpr uint8_t kKind = CAreaObject::kTypeAnimation;

// A game with a cursor, a world screen and recorded orders, the links set
// for the clicks and cursors to find them.
class ClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const GameServices services{.world = &world, .cursor = &cursor, .game = &game};
    SetGameServicesForTest(&services);
    SetAreaObjectOrders(&orders);
    obj = b.Stub(kKind, 100, 100);
  }
  void TearDown() override {
    SetAreaObjectOrders(nullptr);
    SetGameServicesForTest(nullptr);
  }
  void Members(int n) {
    game.m_selectionGroup.m_members.RemoveAll();
    for (int i = 0; i < n; ++i) game.m_selectionGroup.m_members.AddTail(reinterpret_cast<void*>(intptr_t(i + 1)));
  }
  std::vector<std::string> Kinds() const {
    std::vector<std::string> k;
    for (auto& o : orders.orders) k.push_back(o.what);
    return k;
  }

  CMerGame game;
  CGameCursor cursor;
  CScreenWorld world;
  RecordingAreaObjectOrders orders;
  AreaBuilder b;
  StubObject* obj = nullptr;
};

TEST(AreaObjectBase, PlacementRemovalAndTheBaseAnswers) {
  AreaBuilder b;
  StubObject* o = b.Stub(kKind, 50, 60, 0);
  EXPECT_TRUE(o->IsInArea());
  EXPECT_EQ(o->GetDrawListKind(), 0);
  // A second placement changes nothing, not even the position.
  CGameArea other(1);
  o->AddToArea(&other, {7, 8}, 5, 1);
  EXPECT_EQ(o->m_pArea, b.area.get());
  EXPECT_EQ(o->GetPosition(), CPoint(50, 60));
  EXPECT_EQ(o->GetDrawListKind(), 0);
  b.area->SortObjectsByY();
  ASSERT_NE(o->GetDrawListPos(), nullptr);
  o->AddToArea(&other, {7, 8}, 5, 1);  // nor while it holds a node
  EXPECT_EQ(o->m_pArea, b.area.get());
  // The area set, x = -1: not in the area.
  o->m_pos = CPoint(-1, 10);
  EXPECT_FALSE(o->IsInArea());
  o->m_pos = CPoint(0, 0);
  EXPECT_TRUE(o->IsInArea());

  uint32_t strref = 0;
  EXPECT_FALSE(o->CanSaveGame(strref, 0, 0));
  EXPECT_EQ(strref, 0xF00378u);
  EXPECT_FALSE(o->CanRestOrSave(strref, 1, 1));
  EXPECT_FALSE(o->IsInRect(CRect(0, 0, 1000, 1000)));

  // The base has no time-keeping: a jump takes it off the area.
  EXPECT_FALSE(o->CAreaObject::AdvanceTime(100));
  EXPECT_EQ(o->m_pArea, nullptr);
  EXPECT_EQ(o->GetDrawListPos(), nullptr);
  EXPECT_EQ(o->GetPosition(), CPoint(-1, -1));
  EXPECT_EQ(o->m_posZ, 0);
  b.area->SortObjectsByY();
  EXPECT_TRUE(b.Layer(0).empty());
  // ... and may be placed again.
  o->AddToArea(b.area.get(), {3, 4}, 0, 0);
  EXPECT_TRUE(o->IsInArea());
}

TEST(AreaObjectBase, RemoveAndDestroyUnregistersAndDeletes) {
  struct Counted : CAreaObject {
    explicit Counted(int* d) : CAreaObject(CAreaObject::kTypeSpawnPoint), deleted(d) {}
    ~Counted() override { ++*deleted; }
    int* deleted;
  };
  AreaBuilder b;
  int deleted = 0;
  auto* o = new Counted(&deleted);
  int32_t id = -1;
  CObjectRegistry::Add(id, o);
  ASSERT_NE(id, -1);
  o->m_id = id;
  o->AddToArea(b.area.get(), {5, 5}, 0, 0);
  b.area->SortObjectsByY();
  o->RemoveFromAreaAndDelete();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(ResolveObject(id), nullptr);
  b.area->SortObjectsByY();
  EXPECT_TRUE(b.Layer(0).empty());
  // A destroyed object that is still placed takes itself off first.
  auto* placed = new Counted(&deleted);
  CObjectRegistry::Add(id, placed);
  placed->m_id = id;
  placed->AddToArea(b.area.get(), {5, 5}, 0, 0);
  b.area->SortObjectsByY();
  delete placed;
  b.area->SortObjectsByY();
  EXPECT_TRUE(b.Layer(0).empty());
}

TEST(AreaObjectBase, FrameMaskTurns) {
  CAreaObject even, odd;
  even.m_id = 0x10000;
  odd.m_id = 0x10001;
  for (uint32_t frame = 0; frame < 6; ++frame) {
    EXPECT_EQ(even.CanUpdateThisFrame(true, frame), frame % 2 == 0) << frame;
    EXPECT_EQ(odd.CanUpdateThisFrame(true, frame), frame % 2 == 1) << frame;
    EXPECT_FALSE(even.CanUpdateThisFrame(false, frame));
    EXPECT_FALSE(odd.CanUpdateThisFrame(false, frame));
  }
  even.m_updateMask = odd.m_updateMask = CAreaObject::kEveryFrame;
  for (uint32_t frame = 0; frame < 4; ++frame) EXPECT_TRUE(even.CanUpdateThisFrame(true, frame) && odd.CanUpdateThisFrame(true, frame));
  odd.m_updateMask = CAreaObject::kEveryThirtySecondFrame;
  int turns = 0;
  for (uint32_t frame = 0; frame < 64; ++frame) turns += odd.CanUpdateThisFrame(true, frame);
  EXPECT_EQ(turns, 2);
  EXPECT_TRUE(CAreaObject::IsScriptedKind(CAreaObject::kTypeCreature));
  EXPECT_FALSE(CAreaObject::IsScriptedKind(CAreaObject::kTypeAnimation));
}

TEST_F(ClickTest, LeftClickInNormalPlayOrdersTheGroupOnce) {
  Members(1);
  game.m_nCurrentFormation = 3;
  game.m_selectionGroup.m_bChanged = 1;
  obj->OnLeftButtonClick({200, 210});
  ASSERT_EQ(Kinds(), (std::vector<std::string>{"stop", "move"}));
  EXPECT_EQ(orders.orders[1].point, CPoint(200, 210));
  EXPECT_EQ(orders.orders[1].value, 12) << "a group of one moves in formation 12";
  EXPECT_EQ(game.m_selectionGroup.m_bChanged, 0);
  EXPECT_EQ(int32_t(game.m_lastClick[2]), -1);
  // The same spot again gives no order; after the group changed it does.
  orders.orders.clear();
  obj->OnLeftButtonClick({200, 210});
  EXPECT_TRUE(orders.orders.empty());
  game.m_selectionGroup.m_bChanged = 1;
  obj->OnLeftButtonClick({200, 210});
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"stop", "move"}));
  // With the queue modifier the orders append and nobody is stopped.
  orders.orders.clear();
  world.m_bQueueModifier = true;
  obj->OnLeftButtonClick({300, 310});
  ASSERT_EQ(Kinds(), (std::vector<std::string>{"move"}));
  EXPECT_TRUE(orders.orders[0].append);
  // Nobody selected: the point is kept, no order goes out.
  orders.orders.clear();
  Members(0);
  obj->OnLeftButtonClick({400, 410});
  EXPECT_TRUE(orders.orders.empty());
  EXPECT_EQ(int32_t(game.m_lastClick[0]), 400);
}

TEST_F(ClickTest, LeftClickOfAGroupTurnsToTheDragFacing) {
  Members(3);
  game.m_nCurrentFormation = 3;
  obj->OnLeftButtonClick({200, 200});
  ASSERT_EQ(Kinds(), (std::vector<std::string>{"stop", "move"}));
  EXPECT_EQ(orders.orders[1].value, 3);
  EXPECT_EQ(orders.orders[1].facing, CPoint(-1, -1));
  orders.orders.clear();
  b.area->m_nFacingDrag = 1;
  b.area->m_pressPoint = CPoint(100, 120);
  obj->OnLeftButtonClick({130, 100});
  ASSERT_EQ(Kinds(), (std::vector<std::string>{"stop", "drag-facing", "move"}));
  EXPECT_EQ(orders.orders[1].facing, CPoint(70, 140));  // 2 x press - click
  EXPECT_EQ(orders.orders[2].point, CPoint(100, 120));
  EXPECT_EQ(orders.orders[2].facing, CPoint(70, 140));
}

TEST_F(ClickTest, TargetingAndGroupMoveModes) {
  Members(2);
  game.m_nInputMode = 2;
  obj->OnLeftButtonClick({5, 6});
  EXPECT_TRUE(orders.orders.empty());
  EXPECT_EQ(int32_t(game.m_lastClick[0]), -1);
  EXPECT_EQ(int32_t(game.m_lastClick[2]), -1);
  game.m_nInputMode = 1;
  obj->OnLeftButtonClick({5, 6});
  EXPECT_TRUE(orders.orders.empty());
  // Mode 3 completes the pending move to the press point and leaves the mode.
  game.m_nInputMode = 3;
  game.m_nCurrentFormation = 4;
  b.area->m_pressPoint = CPoint(40, 50);
  b.area->m_nFacingDrag = 1;
  obj->OnLeftButtonClick({5, 6});
  ASSERT_EQ(Kinds(), (std::vector<std::string>{"move-facing", "input-mode", "button"}));
  EXPECT_EQ(orders.orders[0].point, CPoint(40, 50));
  EXPECT_EQ(orders.orders[0].value, 4);
  EXPECT_EQ(orders.orders[2].value, 100);
  EXPECT_EQ(b.area->m_nFacingDrag, 0);
  EXPECT_EQ(game.m_nInputMode, 0);
  // Right clicks end targeting; in normal play they reach the ground only
  // while dragging.
  orders.orders.clear();
  obj->OnRightButtonClick({1, 1});
  EXPECT_TRUE(orders.orders.empty());
  b.area->m_nFacingDrag = 1;
  obj->OnRightButtonClick({1, 2});
  ASSERT_EQ(Kinds(), (std::vector<std::string>{"ground"}));
  EXPECT_EQ(orders.orders[0].point, CPoint(1, 2));
  for (uint16_t mode : {1, 2}) {
    orders.orders.clear();
    game.m_nInputMode = mode;
    obj->OnRightButtonClick({1, 1});
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"input-mode", "button"})) << mode;
    EXPECT_EQ(game.m_nInputMode, 0);
  }
  orders.orders.clear();
  game.m_nInputMode = 3;
  obj->OnRightButtonClick({1, 1});
  EXPECT_TRUE(orders.orders.empty());
}

TEST_F(ClickTest, CursorOfEachInputMode) {
  struct Case {
    uint16_t mode;
    uint8_t targeting;
    int members;
    int32_t kind, frame;
    bool dimmed;
  } cases[] = {
      {0, 255, 0, 0, -1, false},  {0, 255, 2, 4, -1, false},  {1, 7, 0, 7, 3, false},
      {1, 255, 0, 20, 3, false},  {2, 9, 0, 9, 3, true},      {2, 255, 0, 102, 3, false},
      {3, 255, 0, 16, -1, false},
  };
  for (const Case& c : cases) {
    FreshCursor(cursor);
    game.m_nInputMode = c.mode;
    game.m_nTargetingCursor = c.targeting;
    game.m_nTargetingCursorFrame = 3;
    game.m_pendingAbility = "SPWI101";
    Members(c.members);
    obj->SetCursor(0);
    EXPECT_EQ(cursor.m_nKind, c.kind) << c.mode << " " << int(c.targeting);
    EXPECT_EQ(cursor.m_nFrame, c.frame) << c.mode;
    EXPECT_EQ(cursor.m_bDimmed, c.dimmed) << c.mode;
    if (c.kind == 102) {
      EXPECT_TRUE(cursor.m_customIcon == CResRef("SPWI101"));
    }
  }
  FreshCursor(cursor);
  game.m_nInputMode = 7;
  obj->SetCursor(0);
  EXPECT_EQ(cursor.m_nSetCount, 0u);
}

}  // namespace
}  // namespace vortan::testing
