// Trigger regions and floating texts: record round trips, the proximity step, info texts, travel clicks, the screen shake, fading.
#include "game/ButtonArray.h"
#include "area/objects/GameTrigger.h"

#include <gtest/gtest.h>

#include <cstring>

#include "area/AreaRecordBlocks.h"
#include "area/AreaTestSupport.h"
#include "area/objects/DoorFiles.h"
#include "area/objects/AreaFloatingText.h"
#include "area/objects/GameDoor.h"
#include "area/objects/ObjectServices.h"
#include "effects/CActiveEffect.h"
#include "game/GameServices.h"
#include "screens/EngineLinks.h"
#include "game/MerGame.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// The constructor installs the object as the global area services and the destructor sets them
// back to null, so keep just one alive at a time. Recording is on: what the code under test asks
// for is kept as text lines, which Take hands over and empties.
struct Services : IAreaObjectServices {
  Services() {
    m_bRecord = true;
    SetAreaObjectServices(this);
  }
  ~Services() override { SetAreaObjectServices(nullptr); }
  bool IsPartyOrControlled(int32_t) override { return true; }
  int32_t TutorialState() override { return tutorial; }
  bool GroupHasControllableLeader() override { return true; }
  int32_t FloatingTextLineHeight() override { return lineHeight; }
  bool HighlightRequested() override { return highlight; }
  // These three are read at the moment of the call, so a test can change them midway, as with
  // tutorial going from 0 to 1 while a region is live.
  int32_t tutorial = 0;
  int32_t lineHeight = 14;
  bool highlight = false;
};

// Members are built in declaration order, so the area and the services already exist when the
// constructor body creates the region. Destruction runs in reverse: the services are withdrawn
// before the area builder goes. Keep that order when adding members.
struct RegionOnArea {
  explicit RegionOnArea(int k) {
    const Bytes v = f.Read("vertices.bin");
    // A vertex takes 4 bytes in the file, so the byte size divided by 4 is the vertex count.
    region = CGameTrigger::Create(b.area.get(), f.Region(k), v, uint16_t(v.size() / 4));
  }
  const DoorFiles& f = DoorFiles::Get();
  AreaBuilder b;
  Services s;
  CGameTrigger* region = nullptr;
};

TEST(GameTrigger, RecordsRoundTripByteExactWithTheirPlaceWrittenBack) {
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    RegionOnArea r(k);
    ASSERT_NE(r.region, nullptr);
    CAreaRecordBlocks out;
    ASSERT_TRUE(r.region->WriteAreaRecord(out));
    const Bytes want = r.f.Read("region_" + std::to_string(k) + ".out.bin");
    // -1 means that no differing byte was found; otherwise the record is printed as hex to locate
    // the difference.
    EXPECT_EQ(FirstDifference(out.record, want), -1) << Hex(out.record, 196);
    EXPECT_EQ(out.blocks[0], r.f.Read("region_" + std::to_string(k) + ".block0.bin"));
  }
  // One area at a time: a new builder resets the registry.
  {
    RegionOnArea trap(0);
    EXPECT_EQ(trap.region->m_cursor, 42);  // 30 reads as 42
    EXPECT_EQ(trap.region->m_bounds, CRect(30, 20, 51, 51));
    EXPECT_EQ(trap.region->m_radius, 20);  // max(30 * 2 / 3, 20 / 2)
    EXPECT_EQ(trap.region->GetDrawListKind(), 0);
  }
  {
    RegionOnArea exit(2);
    EXPECT_EQ(exit.region->m_pos, CPoint(300, 31));
    EXPECT_EQ(exit.region->GetDrawListKind(), 1);
  }
  {
    RegionOnArea outside(3);
    EXPECT_TRUE(outside.region->m_outline.empty());  // its range passes the list
  }
  RegionRecord rec;
  const Bytes raw = DoorFiles::Get().Read("region_0.are.bin");
  // Tries each proper prefix, from 0 bytes up to one short of the full record, and each must be
  // refused.
  for (size_t n = 0; n < raw.size(); ++n) EXPECT_FALSE(rec.Read(std::span<const uint8_t>(raw.data(), n)));
}

TEST(GameTrigger, RegionsAreOutlinedWhileTheShowRegionsToggleIsOn) {
  struct Case {
    int k;
    bool shown, highlight;
    std::vector<uint32_t> colours;
    std::vector<uint16_t> markers;
  };
  // The two switches act independently: the toggle accounts for the polygon colours and the
  // highlight key for the markers, so the last case, with both on, expects one of each.
  const Case cases[] = {
      {1, false, false, {}, {}},          // an info region, nothing asked
      {1, true, false, {0xFF0000}, {}},   // the toggle: cursor 22 is red
      {1, false, true, {}, {22}},         // the highlight key: its cursor as the marker
      {2, true, false, {0xFF0000}, {}},   // a travel region
      {0, true, true, {0xFF0000}, {42}},  // a trap not found still shows its cursor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    RegionOnArea r(c.k);
    ASSERT_NE(r.region, nullptr);
    SetRegionsShown(c.shown);
    r.s.highlight = c.highlight;
    auto& view = r.b.area->m_ownDrawViewport;
    r.region->Render(r.b.area.get(), nullptr);
    // The toggle is global, so it goes back to off straight after the render and before the next
    // case. The ASSERT above comes before it is switched on, so its early return cannot leave it
    // on.
    SetRegionsShown(false);
    std::vector<uint32_t> colours;
    for (const auto& p : view.m_polygons) colours.push_back(p.colour);
    EXPECT_EQ(colours, c.colours);
    std::vector<uint16_t> markers;
    for (const auto& m : view.m_markers) markers.push_back(m.sequence);
    EXPECT_EQ(markers, c.markers);
  }
}

TEST(GameTrigger, AProximityTrapFiresOnTheStepInsideOnly) {
  RegionOnArea r(0);
  CGameTrigger& region = *r.region;
  region.m_triggerFlags |= CGameTrigger::kTrapResets;  // stays armed: only the step counts
  StubCreature* c = r.b.Creature(45, 35);  // inside the outline, near the centre
  r.b.area->SortObjectsByY();
  // The region's own id serves as the frame number in each call, so between calls only the
  // creature's position, the flags and the tutorial state differ.
  const uint32_t frame = uint32_t(region.m_id);
  // Drops whatever the setup recorded, so that the next Take holds the events of the step alone.
  Take(r.s);
  EXPECT_TRUE(region.CanUpdateThisFrame(true, frame));
  EXPECT_EQ(Take(r.s), (std::vector<std::string>{"trigger 0x4C object " + std::to_string(c->m_id),
                                                 "trigger-in-sight 0x87 object " + std::to_string(c->m_id)}));
  EXPECT_TRUE(region.CanUpdateThisFrame(true, frame));  // it has a script
  EXPECT_TRUE(Take(r.s).empty());                        // standing still inside: nothing
  c->m_pos = {32, 45};                                   // out (in the box, not the outline)
  // This update must run while the creature is outside. Without it the region would not notice the
  // exit, and the return to (45, 35) would look like standing still, which fires nothing.
  region.CanUpdateThisFrame(true, frame);
  c->m_pos = {45, 35};
  region.CanUpdateThisFrame(true, frame);
  EXPECT_EQ(Take(r.s).size(), 2u);
  // With the reset flag cleared, the next entry uses the trap up, which the m_trapped check below
  // relies on.
  region.m_triggerFlags &= ~CGameTrigger::kTrapResets;
  c->m_pos = {32, 45};
  region.CanUpdateThisFrame(true, frame);
  c->m_pos = {45, 35};
  region.CanUpdateThisFrame(true, frame);
  EXPECT_EQ(region.m_trapped, 0);  // fired once, disarmed
  // Tutorial regions wait for the tutorial.
  region.m_triggerFlags |= CGameTrigger::kTutorial;
  EXPECT_FALSE(region.CanUpdateThisFrame(true, frame));
  r.s.tutorial = 1;
  EXPECT_TRUE(region.CanUpdateThisFrame(true, frame));
  // Without a script and a trap it never runs.
  std::memset(region.m_scriptName, 0, 8);
  // The trap was already disarmed above and the tutorial state is still 1, so the missing script
  // is what decides this answer.
  EXPECT_FALSE(region.CanUpdateThisFrame(true, frame));
}

TEST(GameTrigger, ARegionClosedOffByItsDoorIsInert) {
  RegionOnArea r(1);  // the info region "Sign"
  CGameTrigger& region = *r.region;
  EXPECT_TRUE(region.IsOver({120, 110}));
  DoorRecord rec;
  std::memcpy(rec.name, "SignDoor", 8);
  // Ties the door to the region, so it has to match the region's name.
  std::memcpy(rec.triggerName, "Sign", 4);
  rec.flags = CGameDoor::kOpen;
  CGameDoor* door = CGameDoor::Create(r.b.area.get(), rec, {}, 0);
  ASSERT_NE(door, nullptr);
  door->SetDoorOpen(CScriptObjectSpec(), 0);  // closes
  EXPECT_TRUE(region.m_triggerFlags & CGameTrigger::kClosedByDoor);
  EXPECT_FALSE(region.IsOver({120, 110}));
  EXPECT_FALSE(region.CanUpdateThisFrame(true, uint32_t(region.m_id)));
  // The same call with the same arguments closed the door before and opens it now: it toggles, and
  // the 0 is not the wanted state.
  door->SetDoorOpen(CScriptObjectSpec(), 0);
  EXPECT_TRUE(region.IsOver({120, 110}));
}

TEST(GameTrigger, ClicksShowOneFloatingTextAndSendTheGroupToTravel) {
  CMerGame game;  // first: it resets the registry
  const GameServices services{.game = &game};
  SetGameServicesForTest(&services);
  RegionOnArea info(1);
  game.GetButtonArray().m_nState = 1;
  StubCreature* member = info.b.Creature(50, 50);
  // The selection list holds object ids cast to pointers, not addresses, so its entries must never
  // be dereferenced.
  game.m_selectionGroup.m_members.AddTail(reinterpret_cast<void*>(intptr_t(member->m_id)));
  info.region->OnLeftButtonClick({120, 110});
  const int32_t first = info.region->m_nFloatingTextId;
  ASSERT_NE(first, -1);
  auto* text = dynamic_cast<CAreaFloatingText*>(ResolveObject(first));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->m_text), "<1234>");
  info.region->OnLeftButtonClick({121, 110});
  EXPECT_EQ(info.region->m_nFloatingTextId, first);  // the same text object again
  // One Take covers both clicks. The trigger comes first, followed by the two actions.
  const auto events = Take(info.s);
  EXPECT_EQ(events[0], "trigger 0x70 object " + std::to_string(member->m_id));
  EXPECT_EQ(events[1], "action 329 target 1 point -1 -1");
  EXPECT_EQ(events[2], "action 23 target -1 point 77 88");  // to the alternative point
  game.m_selectionGroup.m_members.RemoveAll();
  // The services and the game are locals of this test, so the global pointer is cleared before
  // they go out of scope.
  SetGameServicesForTest(nullptr);
}

TEST(GameTrigger, ScreenShakeFindTrapsAndTheInfoDump) {
  {
  RegionOnArea r(0);
  auto* shake = new CActiveEffect;
  shake->m_opcode = 269;
  // The low byte of 0x1FB is 0xFB, or 251, which as a signed byte is 251 - 256 = -5. The higher
  // bits are ignored.
  shake->m_param1 = 0x1FB;  // the low byte as signed: -5
  shake->m_param2 = 1;
  // Recorded as 60, which is 4 x 15.
  shake->m_duration = 4;
  Take(r.s);
  r.region->AddEffect(shake);
  EXPECT_EQ(Take(r.s), (std::vector<std::string>{"screen-shake duration 60 amplitude -5 5 forced 1"}));
  auto* find = new CActiveEffect;
  find->m_opcode = 150;
  // The source id comes back as the object of the recorded trigger.
  find->m_sourceId = 3;
  r.region->m_triggerFlags |= CGameTrigger::kTrapFindable;
  r.region->AddEffect(find);
  EXPECT_EQ(Take(r.s), (std::vector<std::string>{"trigger 0x54 object 3", "text 0xF000BE colour 0xD7C8A0",
                                                 "region-state flags 0x8 trapped 1 detected 1",
                                                 "highlight-timer 400"}));
  }
  RegionOnArea exit(2);
  Take(exit.s);
  exit.region->DebugDump("why", 1);
  const auto lines = Take(exit.s);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "line DEBUG DUMP: CGameTrigger - Travel");
  // The name fills its whole field, so the dump has to stop at 32 characters and not look for a
  // zero byte.
  EXPECT_EQ(lines[5], "line Entry Point Name: FromTheSouthernRoadEntranceXYZ12");  // 32 bytes, no terminator
  EXPECT_EQ(lines[6], "line Party Required: TRUE");
}

TEST(AreaFloatingText, ShowsForItsLinesAndFadesOverItsLastFrames) {
  AreaBuilder b;
  Services s;
  CAreaFloatingText* t = CAreaFloatingText::Create(b.area.get(), {100, 100}, 0, 20, 7, "two\nlines", false, nullptr);
  ASSERT_NE(t, nullptr);
  // Kept because the object removes itself in Update; after that only a lookup by id is valid, not
  // the pointer.
  const int32_t id = t->m_id;
  EXPECT_EQ(t->m_framesLeft, 60);  // (28 / 14 + 1) x 20
  // 60 - 53 leaves 7 frames, where the fade formula still gives 7 x 155 / 7 + 100 = 255, plain
  // white. The next update is the first to darken it.
  for (int i = 0; i < 53; ++i) t->Update();
  EXPECT_EQ(t->m_colour, 0xFFFFFFu);
  t->Update();
  EXPECT_EQ(t->m_colour, 0xE8E8E8u);  // 6 frames left: 6 x 155 / 7 + 100 = 232
  // These take the count from 6 to 0. The text still exists at 0 and goes on the update after
  // that.
  for (int i = 0; i < 6; ++i) t->Update();
  EXPECT_EQ(t->m_colour, 0x646464u);  // grey 100 at the end
  EXPECT_EQ(ResolveObject(id), t);
  t->Update();  // no frames left: gone
  EXPECT_EQ(ResolveObject(id), nullptr);
  // A font whose line height is 0 counts it as 1.
  s.lineHeight = 0;
  // The line height is a divisor in the frame count, so 0 cannot be used as it is. One line at 5
  // frames gives 5.
  CAreaFloatingText* z = CAreaFloatingText::Create(b.area.get(), {10, 10}, 0, 5, 0, "x", false, nullptr);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->m_framesLeft, 5);
  // Fixed time ignores the lines; an owner that goes takes its text along.
  StubObject* owner = b.Stub(CAreaObject::kTypeAnimation, 40, 40);
  // By lines, three of them would last (42 / 14 + 1) x 9 = 36 frames at a line height of 14; fixed
  // time keeps the plain 9. The given point (0, 0) gives way to the owner's position.
  CAreaFloatingText* o = CAreaFloatingText::Create(b.area.get(), {0, 0}, 0, 9, 0, "a\nb\nc", true, owner);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->m_framesLeft, 9);
  EXPECT_EQ(o->m_pos, CPoint(40, 40));
  const int32_t oid = o->m_id;
  CObjectRegistry::Remove(owner->m_id);
  // Frames are still left here, so it is the owner's absence from the registry that ends the text,
  // not its time.
  o->Update();
  EXPECT_EQ(ResolveObject(oid), nullptr);
}

}  // namespace
}  // namespace vortan::testing
