// The area's mouse input: click and drag, ground orders, targeting by double click, edge scrolling and edge exits.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/ButtonArray.h"
#include "area/AreaTestSupport.h"
#include "area/objects/ObjectServices.h"
#include "creature/CreatureOrders.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"

namespace vortan::testing {
namespace {

// The visible area of 1280 × 960 with n party members; the recording
// viewport shows world (0, 0) at screen (0, 0), 640 × 480.
struct Input {
  explicit Input(int members) {
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
    RecordingCreatureOrders().Reset();
    for (int i = 0; i < members; ++i) {
      int32_t id = b.Creature(100 + 30 * i, 400)->m_id;
      EXPECT_TRUE(game.AddCharacterToParty(id, -1));
      ids.push_back(id);
    }
  }
  ~Input() {
    game.m_gameAreas[0] = nullptr;
    RecordingCreatureOrders().Reset();
  }
  void Select() {
    for (int32_t id : ids) game.SelectCharacter(id, false);
  }
  void Click(CPoint down, CPoint up) {
    area().OnLeftButtonDown(down);
    area().OnMouseMove(up);
    area().OnLeftButtonUp(up);
  }
  CGameArea& area() { return *b.area; }
  CRecordingCreatureOrders::State& Of(int i) { return RecordingCreatureOrders().OfId(ids[i]); }
  // A copy of member i's action queue, and its emptying.
  std::vector<CScriptAction> Queue(int i) {
    std::vector<CScriptAction> out;
    for (const CScriptAction* a : vortan::ResolveCreature(ids[i])->m_actionQueue) out.push_back(*a);
    return out;
  }
  void ClearQueue(int i) { vortan::ResolveCreature(ids[i])->ClearActions(0); }
  TestServices services;
  CMerGame game;
  AreaBuilder b{1280, 960};
  std::vector<int32_t> ids;
};

TEST(AreaInput, EightPixelsIsAClickNineADragThatSelects) {
  Input in(2);
  in.Select();
  in.Click({300, 200}, {308, 208});
  ASSERT_FALSE(in.Queue(0).empty());
  EXPECT_EQ(in.Queue(0).front().m_id, 23);  // time stands: no pause
  EXPECT_EQ(in.area().m_dragRect, (CRect{-1, -1, -1, -1}));
  EXPECT_EQ(in.game.m_nCursorOverride, 4);

  // The same point again without a change of the group: no second order.
  in.ClearQueue(0);
  in.Click({300, 200}, {300, 200});
  EXPECT_TRUE(in.Queue(0).empty());

  // A 9-pixel release is a drag: no order, and it selects what it covers.
  in.game.UnselectAll();
  in.Click({95, 395}, {104, 404});
  EXPECT_TRUE(in.Queue(0).empty());
  EXPECT_EQ(in.game.m_selectionGroup.GetIdArray(), (std::vector<int32_t>{in.ids[0]}));
  in.Click({90, 390}, {200, 410});
  EXPECT_EQ(in.game.m_selectionGroup.GetIdArray(), in.ids);
  EXPECT_TRUE(in.Queue(0).empty());
}

TEST(AreaInput, ADoubleClickFinishesTheTargetsByRepeatingTheFirst) {
  Input in(1);
  in.Select();
  in.game.SetInputMode(1, 3);
  in.game.m_nTargetingCursor = 20;
  in.Click({300, 200}, {300, 200});
  EXPECT_EQ(in.game.m_nInputMode, 1);  // still collecting
  EXPECT_TRUE(in.Queue(0).empty());
  in.area().CenterViewOnPoint({300, 200});
  EXPECT_EQ(in.game.m_nInputMode, 0);
  ASSERT_EQ(in.Queue(0).size(), 1u);
  EXPECT_EQ(in.Queue(0).front().m_id, 95);
  EXPECT_EQ(in.Queue(0).front().m_point, (CPoint{300, 200}));
  EXPECT_EQ(in.Of(0).targetPoints, (std::vector<CPoint>(3, CPoint{300, 200})));
}

TEST(AreaInput, WithNothingSelectedATargetingClickKeepsTheMode) {
  Input in(1);
  in.game.SetInputMode(1, 1);
  in.game.m_nTargetingCursor = 255;
  in.Click({300, 200}, {300, 200});
  EXPECT_EQ(in.game.m_nInputMode, 1);
  // Another targeting cursor just leaves the mode.
  in.game.m_nTargetingCursor = 7;
  in.Select();
  in.Click({320, 200}, {320, 200});
  EXPECT_EQ(in.game.m_nInputMode, 0);
  EXPECT_TRUE(in.Queue(0).empty());
}

TEST(AreaInput, EdgeScrollDirections) {
  struct Case {
    CPoint p;
    int32_t dir;
  } cases[] = {{{1, 0}, 8},    {{2, 0}, 8},     {{41, 0}, 1},     {{100, 0}, 1},   {{639, 0}, 2},
               {{639, 240}, 3}, {{639, 479}, 4}, {{320, 479}, 5},  {{0, 479}, 6},   {{0, 240}, 7},
               {{320, 240}, 0}, {{641, 0}, 0},   {{-1, 100}, 0}};
  for (const Case& c : cases) EXPECT_EQ(CGameArea::EdgeScrollDirection(c.p, 640, 480), c.dir) << c.p.x << "," << c.p.y;
}

TEST(AreaInput, NoEdgeScrollingInAWindowOrDuringTheHold) {
  Input in(0);
  in.area().m_nFullscreenOverride = 0;
  in.area().OnMouseMove({1, 0});
  EXPECT_EQ(in.area().m_nScrollDirection, 0);
  in.area().m_nFullscreenOverride = 1;
  in.area().OnMouseMove({1, 0});
  EXPECT_EQ(in.area().m_nScrollDirection, 8);
  EXPECT_EQ(in.area().m_pScreens->m_nCursor, 100);
  EXPECT_EQ(in.area().m_pScreens->m_nShownFrame, 7);
  in.area().m_nScrollHold = 3;
  in.area().OnMouseMove({1, 0});
  EXPECT_EQ(in.area().m_nScrollDirection, 0);
}

TEST(AreaInput, TheLowerRightThirdLeavesSouth) {
  EXPECT_EQ(CGameArea::WorldMapExitDirection({1000, 800}, 1280, 960), 0);
  EXPECT_EQ(CGameArea::WorldMapExitDirection({640, 480}, 1280, 960), -1);
  EXPECT_EQ(CGameArea::WorldMapExitDirection({20, 480}, 1280, 960), 4);
  EXPECT_EQ(CGameArea::WorldMapExitDirection({1260, 480}, 1280, 960), 12);
  EXPECT_EQ(CGameArea::WorldMapExitDirection({640, 10}, 1280, 960), 8);
  EXPECT_EQ(CGameArea::WorldMapExitDirection({200, 100}, 1280, 960), 8);

  Input in(1);
  in.Select();
  std::memcpy(in.area().m_header + 0x10 + 2 * 12, "SOUTHAR", 7);  // the south neighbour
  in.area().m_header[0x10 + 2 * 12 + 8] = 1;                      // its link flags
  in.area().OnClickWorldMapEdge({1000, 800});
  ASSERT_EQ(in.Queue(0).size(), 2u);
  EXPECT_EQ(in.Queue(0)[0].m_id, 91);
  EXPECT_EQ(in.Queue(0)[0].m_number1, 65536);
  EXPECT_STREQ(static_cast<const char*>(in.Queue(0)[0].m_string1), "SOUTHAR");
  EXPECT_EQ(in.Queue(0)[1].m_id, 23);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(AreaInput, TheNearPointPickPassesOverADeadCreature) {
  Input in(0);
  // Sorted by y, the dead creature stands at the layer's tail, where the
  // walk begins: passing over it still reaches the living one.
  StubCreature* alive = in.b.Creature(300, 200);
  StubCreature* dead = in.b.Creature(310, 205, 0, 0x800);
  in.area().SortObjectsByY();  // the queued objects join their layers
  EXPECT_EQ(in.area().PickObjectNearPoint({302, 201}, 0), -1);
  EXPECT_EQ(in.area().PickObjectNearPoint({302, 201}, 30), alive->m_id);  // the dead one is skipped, not the end
  dead->SetState(0);
  EXPECT_NE(in.area().PickObjectNearPoint({302, 201}, 30), -1);
  EXPECT_EQ(in.area().PickObjectNearPoint({600, 600}, 30), -1);
  // The touch pick takes what answers the hit test.
  StubObject* door = in.b.Stub(CAreaObject::kTypeDoor, 500, 300);
  in.area().SortObjectsByY();
  EXPECT_EQ(in.area().PickObjectUnderPoint({505, 302}), 1);
  EXPECT_EQ(in.area().m_nHoveredObject, door->m_id);
  EXPECT_EQ(in.area().m_bHoverFound, 1);
  EXPECT_EQ(in.area().PickObjectUnderPoint({700, 700}), 0);
  EXPECT_EQ(in.area().m_nHoveredObject, -1);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// An object that writes down the right clicks it is given.
class RightClickObject : public StubObject {
 public:
  RightClickObject() : StubObject(CAreaObject::kTypeCreature + 1) {}
  void OnRightButtonClick(const CPoint& p) override { clicks.push_back(p); }
  std::vector<CPoint> clicks;
};

TEST(AreaInput, DoorsAndRegionsAnswerByTheirOutlineAndArePickedByTheirRectangle) {
  Input in(0);
  // Doors answer only while the group has a leader to send.
  struct Leader : IAreaObjectServices {
    bool GroupHasControllableLeader() override { return true; }
  } leader;
  SetAreaObjectServices(&leader);
  // A closed door drawn as a diamond around (700, 330); open, it is a
  // strip further right.
  auto door = std::make_unique<CGameDoor>();
  door->m_closedOutline = {{700, 300}, {730, 330}, {700, 360}, {670, 330}};
  door->m_closedBounds = CRect(670, 300, 731, 361);
  door->m_openOutline = {{800, 300}, {810, 300}, {810, 360}, {800, 360}};
  door->m_openBounds = CRect(800, 300, 811, 361);
  CGameDoor* d = in.b.Place(std::move(door), 100, 100, 1);
  EXPECT_TRUE(d->IsOver({700, 330}));
  EXPECT_TRUE(d->IsOver({730, 330}));   // on an edge
  EXPECT_FALSE(d->IsOver({675, 305}));  // in the rectangle, outside the diamond
  EXPECT_FALSE(d->IsOver({805, 330}));
  in.area().SortObjectsByY();
  EXPECT_EQ(in.area().PickObjectUnderPoint({705, 330}), 1);
  EXPECT_EQ(in.area().m_nHoveredObject, d->m_id);
  // Near a corner of its rectangle, far from its position, the press finds it.
  EXPECT_EQ(in.area().PickObjectNearPoint({665, 295}, 10), d->m_id);
  d->m_doorFlags = 1;  // open: the other outline counts
  EXPECT_FALSE(d->IsOver({700, 330}));
  EXPECT_TRUE(d->IsOver({805, 330}));
  EXPECT_EQ(in.area().PickObjectNearPoint({665, 295}, 10), -1);

  auto region = std::make_unique<CGameTrigger>();
  region->m_triggerType = CGameTrigger::kInfo;  // proximity regions answer only to the trap-finding cursor
  region->m_outline = {{200, 600}, {300, 600}, {250, 700}};
  region->m_bounds = CRect(200, 600, 301, 701);
  CGameTrigger* r = in.b.Place(std::move(region), 0, 0, 1);
  EXPECT_TRUE(r->IsOver({250, 620}));
  EXPECT_FALSE(r->IsOver({205, 690}));
  EXPECT_FALSE(r->IsClickable());
  r->m_bTargetSet = 1;
  EXPECT_TRUE(r->IsClickable());
  r->m_triggerFlags = 0x800;
  EXPECT_FALSE(r->IsClickable());
  in.area().SortObjectsByY();
  EXPECT_EQ(in.area().PickObjectNearPoint({250, 595}, 8), r->m_id);
  SetAreaObjectServices(nullptr);
}

TEST(AreaInput, ThePressPicksWithinTheZoomedSmartRadiusOnATouchDevice) {
  Input in(0);
  StubObject* near = in.b.Stub(CAreaObject::kTypeCreature + 1, 320, 210);
  in.area().SortObjectsByY();
  in.area().OnLeftButtonDown({300, 200});
  EXPECT_EQ(in.area().m_nPressedObject, -1);  // "Smart Radius" is 0 with a mouse
  in.area().OnLeftButtonUp({300, 200});
  in.area().m_pScreens->m_bTouch = true;
  in.area().SetSelectionToggleMode(1);
  in.area().m_ownViewport.m_fZoom = 0.5f;     // 12 pixels: too short
  in.area().OnLeftButtonDown({300, 200});
  EXPECT_EQ(in.area().m_nPressedObject, -1);
  in.area().m_ownViewport.m_fZoom = 1.0f;     // 24 pixels
  in.area().OnLeftButtonDown({300, 200});
  EXPECT_EQ(in.area().m_nPressedObject, near->m_id);
  EXPECT_EQ(in.area().m_nHoveredObject, near->m_id);
  EXPECT_EQ(in.area().m_bHoverFound, 1);
  in.area().m_pScreens->m_bTouch = false;
}

TEST(AreaInput, ARightClickOnTheHoveredObjectIsItsOwnAndAFacingDragTurnsTheGroup) {
  Input in(2);
  in.Select();
  auto object = std::make_unique<RightClickObject>();
  RightClickObject* o = in.b.Place(std::move(object), 500, 200, 0);
  in.area().m_nHoveredObject = o->m_id;
  in.area().OnRightButtonDown({500, 200});
  in.area().OnRightButtonUp({505, 206});
  EXPECT_EQ(o->clicks, (std::vector<CPoint>{{505, 206}}));
  EXPECT_TRUE(in.Queue(0).empty());
  EXPECT_EQ(in.area().m_nFacingDrag, 0);
  // Dragged further, the release turns the group at the press point.
  in.area().OnRightButtonDown({500, 200});
  in.area().OnRightButtonUp({560, 200});
  EXPECT_EQ(o->clicks.size(), 1u);
  EXPECT_FALSE(in.Queue(0).empty());
  EXPECT_EQ(in.area().m_nFacingDrag, 0);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(AreaInput, OnATouchDeviceTheSelectionModeDragsFromTheFirstMoveAndATapOnTravelGroundLeaves) {
  Input in(2);
  in.area().m_pScreens->m_bTouch = true;
  // Without the selection mode a press starts no rectangle.
  in.area().OnLeftButtonDown({90, 390});
  EXPECT_EQ(in.area().m_dragRect.left, -1);
  in.area().OnLeftButtonUp({90, 390});
  in.area().SetSelectionToggleMode(1);
  in.area().OnMouseMove({90, 390});
  EXPECT_EQ(in.area().m_dragRect, (CRect{90, 390, 90, 390}));
  in.area().OnMouseMove({200, 410});
  in.area().OnLeftButtonUp({200, 410});
  EXPECT_EQ(in.game.m_selectionGroup.GetIdArray(), in.ids);
  EXPECT_EQ(in.area().m_nSelectionToggleMode, 0);  // one drag, then the mode ends

  // A tap (no rectangle) on travel ground (terrain 14) with a bar state
  // leaves by the edge.
  in.b.SetTerrainAt(1000, 800, 14);
  in.game.GetButtonArray().m_nState = 109;
  in.area().m_ownViewport.m_view = {640, 480};
  in.area().OnLeftButtonDown({360, 320});
  in.area().OnLeftButtonUp({360, 320});
  EXPECT_EQ(in.area().m_bWorldExitHover, 1);
  ASSERT_EQ(in.Queue(0).size(), 2u);
  EXPECT_EQ(in.Queue(0)[0].m_id, 91);
  in.area().m_pScreens->m_bTouch = false;
}

}  // namespace
}  // namespace vortan::testing
