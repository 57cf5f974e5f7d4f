// Doors and their tile states: record round trips from generator-made records, opening and closing, effects, the tile swap.
#include "game/ButtonArray.h"
#include "area/objects/GameDoor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "area/AreaRecordBlocks.h"
#include "area/AreaTestSupport.h"
#include "area/objects/DoorFiles.h"
#include "area/objects/AreaTiledObject.h"
#include "area/objects/DoorTileStates.h"
#include "area/objects/ObjectServices.h"
#include "framework/resources/ResourceFormats.h"
#include "effects/CActiveEffect.h"
#include "game/GameServices.h"
#include "screens/EngineLinks.h"
#include "game/MerGame.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// Services that record every call, with a party whose items a test sets.
struct Services : IAreaObjectServices {
  // Installs itself for as long as it lives and takes itself out in the destructor, so only one
  // may be alive at a time. With m_bRecord set, the base class methods write a line into m_events
  // for each call, which Take hands over and empties.
  Services() {
    m_bRecord = true;
    SetAreaObjectServices(this);
  }
  ~Services() override { SetAreaObjectServices(nullptr); }
  // The validity check comes first, so an unset partyItem matches nothing, not even an equally
  // unset key name on the door.
  bool PartyHasItem(const CResRef& item) override { return partyItem.IsValid() && item == partyItem; }
  bool TakePartyItem(const CResRef& item) override {
    // The base call is made for its recorded line alone; its result is dropped. The answer comes
    // from partyItem, which stays set, so taking the key does not remove it from this party.
    IAreaObjectServices::TakePartyItem(item);
    return PartyHasItem(item);
  }
  bool GroupHasControllableLeader() override { return leader; }
  CPoint ListenerPosition() override { return listener; }
  CActiveEffect* LoadEffectResource(const CResRef& name) override {
    // Recorded before the name is looked at, so a failed load leaves a line too. Any name but SELF
    // then yields null.
    IAreaObjectServices::LoadEffectResource(name);
    if (!(name == "SELF")) return nullptr;
    auto* e = new CActiveEffect;
    // The loaded effect is again a 177 that names SELF, so applying it asks for the next load. The
    // chain ends only where the door itself stops following it.
    e->m_opcode = 177;
    e->m_resource = "SELF";
    return e;
  }
  bool HighlightRequested() override { return highlight; }
  CResRef partyItem;
  bool leader = true;
  bool highlight = false;
  CPoint listener{0, 0};
};

TEST(GameDoor, RecordsRoundTripByteExactFromTheConstructorToTheWriter) {
  const DoorFiles& f = DoorFiles::Get();
  const Bytes vertices = f.Read("vertices.bin");
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // A vertex takes four bytes, a 16-bit x and a 16-bit y, so the byte size divided by 4 is the
    // vertex count.
    CGameDoor door(f.Record(k), vertices, uint16_t(vertices.size() / 4));
    CAreaRecordBlocks out;
    ASSERT_TRUE(door.WriteAreaRecord(out));
    const Bytes want = f.Read("door_" + std::to_string(k) + ".out.bin");
    // FirstDifference gives the index of the first unequal byte, or -1 for equal buffers, so a
    // failure shows where the written record departs from the expected one.
    EXPECT_EQ(FirstDifference(out.record, want), -1) << Hex(out.record, 200);
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(out.blocks[j], f.Read("door_" + std::to_string(k) + ".block" + std::to_string(j) + ".bin")) << j;
  }
  // The normalisations, on the first door.
  CGameDoor a(f.Record(0), vertices, uint16_t(vertices.size() / 4));
  EXPECT_EQ(a.m_value54, 20);                         // 0 reads as 20
  EXPECT_EQ(a.m_closedBounds, CRect(10, 20, 31, 41));  // (10, 20, 30, 40) held exclusive
  EXPECT_EQ(a.m_openOutline, (std::vector<CPoint>{{0, 0}, {20, 0}, {20, 10}}));  // (10, 0) dropped
  // This is not the middle of the closed box, which is (20, 30) and is where the marker is drawn.
  // The two points must be kept apart.
  EXPECT_EQ(a.m_closedCentre, CPoint(20, 40));
  // Ranges past the list are empty: the second door has nothing.
  CGameDoor b(f.Record(1), vertices, uint16_t(vertices.size() / 4));
  EXPECT_TRUE(b.m_openOutline.empty() && b.m_closedOutline.empty() && b.m_openCells.empty() &&
              b.m_closedCells.empty());
  EXPECT_EQ(b.m_openCentre, CPoint(0, 0));
}

TEST(GameDoor, TheRecordReaderRefusesEveryShortLength) {
  const DoorFiles& f = DoorFiles::Get();
  const Bytes rec = f.Read("door_0.are.bin");
  ASSERT_EQ(rec.size(), DoorRecord::kSize);
  for (size_t n = 0; n < rec.size(); ++n) {
    DoorRecord r;
    // 77 is a sentinel: a refused read must leave the caller's record as it was, so the length has
    // to be checked before a field is stored.
    r.flags = 77;
    EXPECT_FALSE(r.Read(std::span<const uint8_t>(rec.data(), n))) << n;
    EXPECT_EQ(r.flags, 77u);
  }
}

TEST(GameDoor, CompactionDropsCollinearPointsOnlyAsTheyAreRead) {
  // A point goes when the slope into it equals the slope out of it. In the first row (10, 0) lies
  // between two level steps and is dropped, while (20, 0) is a corner and stays. The second row
  // has vertical steps, where dx is 0 and a plain division would fail. The third drops two points
  // in succession, and a single point passes through unchanged.
  struct Case {
    std::vector<CPoint> in, out;
  } cases[] = {
      {{{0, 0}, {10, 0}, {20, 0}, {20, 10}}, {{0, 0}, {20, 0}, {20, 10}}},
      {{{0, 0}, {0, 5}, {0, 9}}, {{0, 0}, {0, 9}}},
      {{{0, 0}, {10, 10}, {20, 20}, {30, 30}}, {{0, 0}, {30, 30}}},  // slopes equal in thousandths
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {{{5, 5}}, {{5, 5}}},
  };
  for (const Case& c : cases) EXPECT_EQ(CGameDoor::CompactOutline(c.in), c.out);
}

// A door on an area built from the first generator record.
struct DoorOnArea {
  DoorOnArea() {
    const Bytes vertices = f.Read("vertices.bin");
    // The vertex buffer ends with this constructor, so the door has to copy its outlines and cells
    // out of it during Create.
    door = CGameDoor::Create(b.area.get(), f.Record(0), vertices, uint16_t(vertices.size() / 4));
  }
  const DoorFiles& f = DoorFiles::Get();
  AreaBuilder b;
  // Declared after the area, so it exists before Create runs in the constructor body and is
  // destroyed before the area: the installation is already undone when the area is torn down.
  Services s;
  CGameDoor* door = nullptr;
};

TEST(GameDoor, CreationRegistersMarksTheClosedCellsAndNamesTheDoor) {
  DoorOnArea d;
  ASSERT_NE(d.door, nullptr);
  EXPECT_EQ(ResolveObject(d.door->m_id), d.door);
  EXPECT_EQ(d.door->m_pos, CPoint(20, 40));  // the closed centre
  CAreaSearchMap& map = d.b.area->m_searchMap;
  // Bit 0x80 of a cell's occupancy marks it as blocked by a door. The closed cells are (4, 8) to
  // (6, 8); cell (5, 7) belongs to the open state and must stay unmarked for now.
  for (CPoint c : {CPoint(4, 8), CPoint(5, 8), CPoint(6, 8)}) EXPECT_EQ(map.GetOccupancy(c) & 0x80, 0x80);
  EXPECT_EQ(map.GetOccupancy({5, 7}) & 0x80, 0);
  CGameVariable* v = d.b.area->m_scriptNames.FindVariable("DoorA");
  ASSERT_NE(v, nullptr);
  // The area's script name table maps the door's name to its object id, not to a pointer, so a
  // lookup still goes through the registry.
  EXPECT_EQ(v->m_intValue, d.door->m_id);
  EXPECT_EQ(d.b.area->m_doorTileStates.GetCount(), 1);
  EXPECT_EQ(d.door->m_tileState.m_wanted, CWedDoorTileState::kClosed);
  d.door->RemoveFromArea();  // deletes it
  // The tile state is a member of the door, so its entry in the area's list has to go when the
  // door does. The door pointer dangles from here on.
  EXPECT_EQ(d.b.area->m_doorTileStates.GetCount(), 0);
}

TEST(GameDoor, DrawingOutlinesByPointerHighlightAndTrapAndItsMarker) {
  CMerGame game;  // first: the game object resets the registry
  DoorOnArea d;
  ASSERT_NE(d.door, nullptr);
  // The group holds object ids stored in pointer-sized slots. Drawing only needs the group to have
  // a member, so a bare 1 will do.
  game.m_selectionGroup.m_members.AddTail(reinterpret_cast<void*>(intptr_t(1)));
  auto& view = d.b.area->m_ownDrawViewport;
  struct Case {
    const char* what;
    bool hovered;
    uint16_t mode;
    uint8_t cursor;
    bool highlight;
    uint16_t detected;
    int16_t countdown;
    std::vector<uint32_t> colours;
    std::vector<uint16_t> markers;
  };
  // The second row sets both the hover and the highlight key and expects the hover colour without
  // a marker, so hovering outranks the key. A found trap changes the key's colour and turns marker
  // 26 into 38. The countdown alone brings the trap colour but no marker. The lock-picking row
  // sets no lock because the record's door is already locked.
  const Case cases[] = {
      {"nothing asked", false, 0, 255, false, 0, 0, {}, {}},
      {"hovered with members", true, 0, 255, true, 0, 0, {CGameDoor::kHoverColour}, {}},
      {"lock-picking a locked door", true, 2, 12, false, 0, 0, {CGameDoor::kTargetColour}, {}},
      {"highlight key", false, 0, 255, true, 0, 0, {CGameDoor::kHighlightColour}, {26}},
      {"highlight key, trap found", false, 0, 255, true, 1, 0, {CGameDoor::kTrapColour}, {38}},
      {"trap countdown", false, 0, 255, false, 0, 5, {CGameDoor::kTrapColour}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // An id of -1 stands for nothing hovered.
    d.b.area->m_nHoveredObject = k.hovered ? d.door->m_id : -1;
    game.m_nInputMode = k.mode;
    game.m_nTargetingCursor = k.cursor;
    d.s.highlight = k.highlight;
    d.door->m_detected = k.detected;
    d.door->m_highlight = k.countdown;
    // Render appends to the viewport's lists, so what one case drew has to be cleared before the
    // next.
    view.m_polygons.clear();
    view.m_markers.clear();
    d.door->Render(d.b.area.get(), nullptr);
    std::vector<uint32_t> colours;
    for (const auto& p : view.m_polygons) {
      colours.push_back(p.colour);
      EXPECT_EQ(p.points, d.door->m_closedOutline);
      EXPECT_EQ(p.box, d.door->m_closedBounds);
    }
    EXPECT_EQ(colours, k.colours);
    std::vector<uint16_t> markers;
    for (const auto& m : view.m_markers) {
      markers.push_back(m.sequence);
      // From the exclusive box (10, 20, 31, 41): (10 + 31) / 2 is 20 and (20 + 41) / 2 is 30 in
      // integer division.
      EXPECT_EQ(m.at, CPoint(20, 30));  // the closed box's centre
    }
    EXPECT_EQ(markers, k.markers);
  }
}

TEST(GameDoor, OpeningAndClosingWithLockKeyTrapAndBlockedCells) {
  struct Case {
    const char* what;
    uint32_t flags;
    uint8_t ignoreLock;
    const char* partyKey;
    bool occupied;
    uint16_t trapped;
    bool startOpen;
    bool endOpen;
    uint32_t endFlags;
    std::vector<std::string> events;
  };
  const std::string openState = "door-state open 1 ";
  // Flag bits seen here: 0x1 open, 0x2 locked, 0x4 trap resets, 0x400 key is used up, 0x800 closes
  // over creatures. A key clears the lock (0x2 becomes 0x1), while ignoring the lock leaves it set
  // (0x2 becomes 0x3). Event order counts: the trap triggers after the open state has gone out,
  // and a trap that fires once needs a second door-state line to report trapped 0.
  const Case cases[] = {
      {"locked, no key carried", 0x2, 0, "", false, 0, false, false, 0x2,
       {"text-at-object speaker -1 strref 0xF00511 colours 0x0 0xBED7D7"}},
      {"locked, lock ignored", 0x2, 1, "", false, 0, false, true, 0x3,
       {"sound DSHUT channel 2 priority 99", "door-state open 1 flags 0x3 trapped 0 detected 0"}},
      {"locked, a party member carries the key", 0x2, 0, "KEYA", false, 0, false, true, 0x1,
       {"sound DSHUT channel 2 priority 99", "door-state open 1 flags 0x1 trapped 0 detected 0"}},
      {"key used up", 0x402, 0, "KEYA", false, 0, false, true, 0x401,
       {"take-party-item KEYA", "sound DSHUT channel 2 priority 99",
        "door-state open 1 flags 0x401 trapped 0 detected 0"}},
      {"trap fires once", 0x0, 0, "", false, 1, false, true, 0x1,
       {"sound DSHUT channel 2 priority 99", "door-state open 1 flags 0x1 trapped 1 detected 0",
        "trigger 0x52 object 7", "door-state open 1 flags 0x1 trapped 0 detected 0"}},
      {"trap resets", 0x4, 0, "", false, 1, false, true, 0x5,
       {"sound DSHUT channel 2 priority 99", "door-state open 1 flags 0x5 trapped 1 detected 0",
        "trigger 0x52 object 7"}},
      {"close blocked by a creature", 0x1, 0, "", true, 0, true, true, 0x1, {}},
      {"close forced over a creature", 0x801, 0, "", true, 0, true, false, 0x800,
       {"sound DSHUT channel 2 priority 99", "door-state open 0 flags 0x800 trapped 0 detected 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorOnArea d;
    ASSERT_NE(d.door, nullptr);
    CGameDoor& door = *d.door;
    // The open sound is the built-in one; give both states the named one.
    std::memcpy(door.m_openSound, "DSHUT\0\0\0", 8);
    // Opening through SetDoorFlags also moves the blocked cells, which setting the bit alone would
    // not do. The next line overwrites the flags, so a row that starts open must carry bit 0x1
    // itself.
    if (c.startOpen) door.SetDoorFlags(1, door.m_doorFlags, 0, 0);
    door.m_doorFlags = c.flags;
    door.m_trapped = c.trapped;
    d.s.partyItem = c.partyKey;
    // With the listener at the door the distance is 0 and the sounds get priority 99, the number
    // in the expected lines.
    d.s.listener = door.m_pos;
    // Cell (5, 8) is one of the closed cells, so the occupant stands where the door would have to
    // shut.
    if (c.occupied) d.b.area->m_searchMap.AddOccupant({5, 8}, 1, false);
    // Creation and the opening above may have recorded lines of their own; they are thrown away so
    // that only the call under test is compared.
    Take(d.s);
    CScriptObjectSpec opener;
    // The opener's id comes back as the object of the trap's trigger line.
    opener.m_Instance = 7;
    door.SetDoorOpen(opener, c.ignoreLock);
    EXPECT_EQ(door.IsOpen(), c.endOpen);
    EXPECT_EQ(door.m_doorFlags, c.endFlags);
    EXPECT_EQ(Take(d.s), c.events);
    EXPECT_EQ(door.m_tileState.m_wanted, c.endOpen ? CWedDoorTileState::kOpen : CWedDoorTileState::kClosed);
  }
}

TEST(GameDoor, OpeningMovesTheBlockedCellsAndPlacesTheDoorAtTheOtherCentre) {
  DoorOnArea d;
  CAreaSearchMap& map = d.b.area->m_searchMap;
  // The record's door is locked and the opener carries no key, so the lock has to be cleared
  // first.
  d.door->m_doorFlags = 0;
  d.door->SetDoorOpen(CScriptObjectSpec(), 0);
  EXPECT_EQ(map.GetOccupancy({5, 8}) & 0x80, 0);
  // Opening frees the closed cells and blocks the open ones in the same call, so the search map
  // matches the door without waiting for a drawing.
  EXPECT_EQ(map.GetOccupancy({5, 7}) & 0x80, 0x80);
  EXPECT_EQ(d.door->m_pos, CPoint(20, 40));  // an open door stands at the closed centre
  // Built-in sounds; far from the listener the priority falls to 0.
  d.s.listener = {d.door->m_pos.x + 3000, d.door->m_pos.y};
  Take(d.s);
  // SetDoorOpen toggles: the same call that opened the door now closes it.
  d.door->SetDoorOpen(CScriptObjectSpec(), 0);
  EXPECT_EQ(Take(d.s).front(), "sound DSHUT channel 2 priority 0");
  EXPECT_EQ(d.door->m_pos, CPoint(10, 10));  // a closed one at the open centre
  std::memset(d.door->m_openSound, 0, 8);
  d.door->m_doorFlags |= CGameDoor::kSecret;
  // With no name of its own for the open sound the door falls back to a built-in one, and the
  // secret flag selects which. The sound line is recorded ahead of the door-state line, hence
  // front().
  d.door->SetDoorOpen(CScriptObjectSpec(), 0);
  EXPECT_EQ(Take(d.s).front(), "sound AMB_D04A channel 2 priority 0");
}

TEST(GameDoor, UsePointsByIsometricDistanceWithTheTieToTheSecond) {
  CGameDoor door;
  door.m_usePoints[0] = {100, 100};
  door.m_usePoints[1] = {140, 130};
  EXPECT_EQ(door.GetNearestUsePoint({100, 90}), CPoint(100, 100));
  EXPECT_EQ(door.GetNearestUsePoint({140, 140}), CPoint(140, 130));
  // Vertical distance is stretched by 4/3 to match the 16 by 12 cells: dx is 20 and dy is 15,
  // which counts as 20, so each point is at 400 + 400 = 800. On a tie the second point wins, so
  // the first must be strictly nearer to be chosen.
  EXPECT_EQ(door.GetNearestUsePoint({120, 115}), CPoint(140, 130));  // 400 + 400 both ways
  // Far apart points: the squares need 64 bits.
  door.m_usePoints[0] = {-2000000000, 0};
  door.m_usePoints[1] = {2000000000, 0};
  // The distances are 2000000001 and 1999999999. Their squares are near 4 x 10^18, far beyond 32
  // bits but within a signed 64-bit integer.
  EXPECT_EQ(door.GetNearestUsePoint({1, 0}), CPoint(2000000000, 0));
}

TEST(GameDoor, AClosedDoorClosesItsLinkedRegionOff) {
  DoorOnArea d;
  auto region = std::make_unique<CGameTrigger>();
  CGameTrigger* r = d.b.Place(std::move(region), 300, 300, 1);
  CGameVariable var;
  // The name is exactly 32 characters, so the copy carries no terminator and whoever compares it
  // must stop at 32.
  std::memcpy(var.m_name, "RegionLinkedToTheDoorA_Long_Name", 32);
  // The door knows its region by name only: the name leads to this variable, its value to an
  // object id, and the registry to the region. Without the variable there would be nothing to
  // switch off.
  var.m_intValue = r->m_id;
  d.b.area->m_scriptNames.SetVariable(var);
  d.door->m_doorFlags = 0;
  d.door->SetDoorOpen(CScriptObjectSpec(), 0);
  EXPECT_EQ(r->m_triggerFlags & 0x800, 0u);
  d.door->SetDoorOpen(CScriptObjectSpec(), 0);
  // Bit 0x800 in the region's flags is set while the door is shut and cleared when it opens.
  EXPECT_EQ(r->m_triggerFlags & 0x800, 0x800u);
  d.door->SetDoorFlags(1, 0x1, 0, 0);  // a received open state opens it again, silently
  EXPECT_EQ(r->m_triggerFlags & 0x800, 0u);
}

TEST(GameDoor, EffectsAimedAtTheDoor) {
  DoorOnArea d;
  CGameDoor& door = *d.door;
  auto effect = [](uint32_t opcode, const char* res = "", uint32_t p1 = 0, uint32_t p2 = 0) {
    auto* e = new CActiveEffect;
    e->m_opcode = opcode;
    e->m_resource = res;
    e->m_param1 = p1;
    e->m_param2 = p2;
    // The source id returns as the object in the trigger line of the find-traps effect.
    e->m_sourceId = 9;
    return e;
  };
  Take(d.s);
  // The same effect is tried at two lock difficulties: at 100 the door stays locked or becomes so,
  // and at 50 the lock gives way.
  door.m_lockDifficulty = 100;
  door.AddEffect(effect(125));
  EXPECT_EQ(Take(d.s), (std::vector<std::string>{"text 0xF0008F colour 0xD7C8A0", "object-flags 0x2"}));
  EXPECT_TRUE(door.m_doorFlags & CGameDoor::kLocked);
  door.m_lockDifficulty = 50;
  door.AddEffect(effect(125));
  // The door asks the services to open it instead of opening itself, and these only record the
  // request. It therefore stays closed, which is why the door-state line further down still says
  // open 0.
  EXPECT_EQ(Take(d.s), (std::vector<std::string>{"set-door-open 1"}));
  EXPECT_FALSE(door.m_doorFlags & CGameDoor::kLocked);
  // Find traps: found once, then the highlight.
  door.m_doorFlags |= CGameDoor::kTrapFindable;
  door.AddEffect(effect(150));
  // Flags 0x8 is the findable bit alone, since the effect before cleared the lock. The trap itself
  // comes from the record, so the test has no need to set m_trapped.
  EXPECT_EQ(Take(d.s), (std::vector<std::string>{"trigger 0x54 object 9", "text 0xF000BE colour 0xD7C8A0",
                                                 "door-state open 0 flags 0x8 trapped 1 detected 1",
                                                 "highlight-timer 400"}));
  EXPECT_EQ(door.m_highlight, 400);
  door.AddEffect(effect(150));  // already found and highlighted: nothing sent
  EXPECT_TRUE(Take(d.s).empty());
  // A self-naming 177 stops after eight levels.
  door.AddEffect(effect(177, "SELF"));
  // Each load returns another 177 for SELF with its first parameter left at 0, so the depth limit
  // is what ends the chain, after eight loads.
  EXPECT_EQ(Take(d.s), std::vector<std::string>(8, "load-effect SELF"));
  door.AddEffect(effect(177, "SELF", 1));  // only with the first parameter 0
  EXPECT_TRUE(Take(d.s).empty());
  door.AddEffect(effect(67, "GOBLIN"));
  // The creature appears at the middle of cell (5, 7): 5 x 16 + 8 = 88 and 7 x 12 + 6 = 90.
  EXPECT_EQ(Take(d.s), (std::vector<std::string>{"create-creature GOBLIN 88 90"}));  // the nearer open cell (5, 7)
  door.AddEffect(effect(273, "SPWN"));
  EXPECT_EQ(Take(d.s), (std::vector<std::string>{"area-effect TESTAREA SPWN"}));
  // Nothing is taken after this effect, so its line is compared together with that of the next
  // one. A second parameter of 0 gives a spell action, and 1 gives a cast at a point.
  door.AddEffect(effect(146, "SPL1", 0, 0));
  // A cast at a point goes to the effect's target point.
  CActiveEffect* atPoint = effect(148, "SPL2", 0, 1);
  atPoint->m_targetPoint = CPoint(40, 30);
  door.AddEffect(atPoint);
  EXPECT_EQ(Take(d.s), (std::vector<std::string>{"spell-action 113 SPL1", "cast-at-point SPL2 40 30"}));
}

TEST(GameDoor, HitTestByStateInputModeAndCursor) {
  CMerGame game;  // first: the game object resets the registry
  const GameServices services{.game = &game};
  SetGameServicesForTest(&services);
  DoorOnArea d;
  CGameDoor& door = *d.door;
  const CPoint inside(20, 25), outside(12, 38);  // in the closed box; the second outside the triangle
  EXPECT_TRUE(door.IsOver(inside));
  // The point (12, 38) lies in the bounding box but not in the outline, so passing the box test is
  // not enough for a hit.
  EXPECT_FALSE(door.IsOver(outside));
  d.s.leader = false;
  EXPECT_FALSE(door.IsOver(inside));
  d.s.leader = true;
  game.m_nInputMode = 2;
  // While targeting, the cursor decides: 12 and 36 accept the door only when it is locked, 50
  // accepts it unlocked, and 18 and 255 refuse it even when locked.
  struct Case {
    uint8_t cursor;
    bool locked, hit;
  } cases[] = {{12, true, true}, {12, false, false}, {18, true, false}, {36, false, false},
               {36, true, true}, {50, false, true}, {255, true, false}};
  for (const Case& c : cases) {
    game.m_nTargetingCursor = c.cursor;
    door.m_doorFlags = c.locked ? CGameDoor::kLocked : 0;
    EXPECT_EQ(door.IsOver(inside), c.hit) << int(c.cursor);
  }
  game.m_nInputMode = 1;
  EXPECT_FALSE(door.IsOver(inside));
  game.m_nInputMode = 0;
  door.m_doorFlags = CGameDoor::kSecret;
  EXPECT_FALSE(door.IsOver(inside));
  // A secret door can be pointed at only once the found bit has joined the secret bit.
  door.m_doorFlags = CGameDoor::kSecret | CGameDoor::kSecretFound;
  EXPECT_TRUE(door.IsOver(inside));
  door.m_doorFlags = CGameDoor::kOpen;  // open: its open outline, in mode 0 only
  // The open outline is the triangle (0, 0), (20, 0), (20, 10). Its slanted edge is at y = 7.5
  // when x = 15, so (15, 5) is inside, while the earlier point (20, 25) is far below it.
  EXPECT_TRUE(door.IsOver({15, 5}));
  EXPECT_FALSE(door.IsOver(inside));
  SetGameServicesForTest(nullptr);
}

TEST(GameDoor, TheDebugReportBoundsItsNames) {
  DoorOnArea d;
  // Drops the lines recorded while the door was created, so that the indices below count from the
  // report's first line.
  Take(d.s);
  d.door->DebugDump("text", 1);
  const auto lines = Take(d.s);
  ASSERT_EQ(lines.size(), 14u);
  // The region's name fills all 32 characters and must be printed whole without running on into
  // what follows it.
  EXPECT_EQ(lines[0], "line DEBUG DUMP: CGameDoor: Name: DoorA Trigger: RegionLinkedToTheDoorA_Long_Name");
  EXPECT_EQ(lines[2], "line Current Area: TESTAREA");
  EXPECT_EQ(lines[4], "line Locked: TRUE\n");
  EXPECT_EQ(lines[1], "line text");
  EXPECT_EQ(lines[12], "line Trap Script: DOORSCR");
  // A second argument of 0 suppresses the whole report.
  d.door->DebugDump("text", 0);
  EXPECT_TRUE(Take(d.s).empty());
}

// --- The tile state over the generator's door WED.

struct Swaps {
  std::vector<std::pair<int32_t, int32_t>> calls;
  // Swaps has no base class, so Apply is a template that needs nothing but a SwapTile method.
  // Recording the pairs shows both which tiles are exchanged and in which direction.
  void SwapTile(int32_t a, int32_t b) { calls.push_back({a, b}); }
};

// Puts little-endian words together byte by byte, so neither the alignment of the offset nor the
// host's byte order matters.
uint16_t U16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | uint32_t(U16(b, at + 2)) << 16; }

// The tile-map word that receives the state, and the polygons' flag bytes.
struct WedProbe {
  // Holds a reference, not a copy, so each query sees what Apply has just written into the bytes.
  explicit WedProbe(Bytes& w) : wed(w) {}
  uint16_t State(int cell) const {
    const uint32_t overlay = U32(wed, 0x10);
    // The overlay's field at 0x10 leads to the tile map, whose entries take 10 bytes each with the
    // state word at offset 8. Cell 5 is thus read 58 bytes into the map.
    return U16(wed, U32(wed, overlay + 0x10) + 10 * cell + 8);
  }
  uint8_t PolygonFlags(int door, bool open) const {
    // Door entries are 26 bytes apart. The offset of the open polygons is at 18 and that of the
    // closed ones at 22; only the first polygon's flag byte is read.
    const uint32_t entry = U32(wed, 0x18) + 26 * door;
    return wed[U32(wed, entry + (open ? 18 : 22)) + 8];
  }
  Bytes& wed;
};

TEST(WedDoorTileState, AppliesTheWantedStateOnceAndOnlyWhenItChanges) {
  const DoorFiles& f = DoorFiles::Get();
  Bytes wed = f.Read("doors.wed");
  WedProbe probe(wed);
  CWedDoorTileState state;
  state.Init(wed.data(), uint32_t(wed.size()), "DOOR01", nullptr, CWedDoorTileState::kClosed);
  EXPECT_EQ(state.m_doorIndex, 0);
  // Init: open polygons on, closed off, whatever is wanted.
  EXPECT_EQ(probe.PolygonFlags(0, true) & 2, 0);
  EXPECT_EQ(probe.PolygonFlags(0, false) & 2, 2);
  Swaps swaps;
  state.Apply(&swaps);
  // Cells 1 and 5 exchange their primary tiles 1 and 5 with the secondary tiles 8 and 9. Opening
  // later makes the same exchanges with the arguments reversed.
  EXPECT_EQ(swaps.calls, (std::vector<std::pair<int32_t, int32_t>>{{1, 8}, {5, 9}}));
  // The state word is 2 while the secondary tile shows and 1 while the primary one does.
  EXPECT_EQ(probe.State(1), 2);
  EXPECT_EQ(probe.State(5), 2);
  // Bit 2 in a polygon's flags switches it off, so closing sets it on the open polygon and clears
  // it on the closed one.
  EXPECT_EQ(probe.PolygonFlags(0, true) & 2, 2);
  EXPECT_EQ(probe.PolygonFlags(0, false) & 2, 0);
  swaps.calls.clear();
  state.Apply(&swaps);  // unchanged: nothing
  state.m_wanted = CWedDoorTileState::kOpen;
  state.m_wanted = CWedDoorTileState::kClosed;  // open and closed again between two drawings
  // Apply compares the wanted state with the one it last applied, not with the assignments in
  // between, so a round trip costs no swap.
  state.Apply(&swaps);
  EXPECT_TRUE(swaps.calls.empty());
  state.m_wanted = CWedDoorTileState::kOpen;
  state.Apply(&swaps);
  EXPECT_EQ(swaps.calls, (std::vector<std::pair<int32_t, int32_t>>{{8, 1}, {9, 5}}));
  EXPECT_EQ(probe.State(1), 1);
  EXPECT_EQ(probe.PolygonFlags(0, true) & 2, 0);
  // Rebinding applies again on the next drawing.
  state.Rebind(wed.data(), uint32_t(wed.size()));
  swaps.calls.clear();
  state.Apply(&swaps);
  // The wanted state is still open, as already applied, but binding forgets what was applied
  // because fresh layout bytes may not reflect it.
  EXPECT_EQ(swaps.calls.size(), 2u);
}

TEST(WedDoorTileState, EntriesCellsAndPolygonsOutsideTheLayoutChangeNothing) {
  const DoorFiles& f = DoorFiles::Get();
  Bytes wed = f.Read("doors.wed");
  const Bytes original = wed;
  Swaps swaps;
  CWedDoorTileState none;
  none.Init(wed.data(), uint32_t(wed.size()), "NOSUCH", nullptr, CWedDoorTileState::kOpen);
  EXPECT_EQ(none.m_doorIndex, CWedDoorTileState::kNoDoor);
  none.Apply(&swaps);
  EXPECT_TRUE(swaps.calls.empty());
  EXPECT_EQ(wed, original);
  // DOOR03 names cell 999 (past the 8 of the map) and cell 2.
  CWedDoorTileState three;
  three.Init(wed.data(), uint32_t(wed.size()), "DOOR03", nullptr, CWedDoorTileState::kOpen);
  three.Apply(&swaps);
  EXPECT_TRUE(swaps.calls.empty());  // cell 2 has no secondary tile
  // The cell's state word stays 1 as well: a cell without a secondary tile is skipped entirely,
  // not half switched.
  EXPECT_EQ(WedProbe(wed).State(2), 1);
  // Polygon offsets and the cell list pointing outside the bytes.
  const uint32_t entry = U32(wed, 0x18);
  for (size_t at : {size_t(entry + 18), size_t(entry + 22), size_t(0x1C)}) {
    // A fresh copy for each round keeps the damage to a single offset: the open polygons, the
    // closed polygons, then the cell list.
    Bytes bad = original;
    bad[at] = bad[at + 1] = bad[at + 2] = bad[at + 3] = 0xF0;
    CWedDoorTileState s;
    s.Init(bad.data(), uint32_t(bad.size()), "DOOR01", nullptr, CWedDoorTileState::kOpen);
    s.Apply(&swaps);
    // Asking for the other state makes the second Apply do real work, so both directions meet the
    // bad offset.
    s.m_wanted = CWedDoorTileState::kClosed;
    s.Apply(&swaps);
  }
  // Cut short: the door list itself is outside.
  CWedDoorTileState cut;
  // The bytes are all there, but the size passed in ends before the door list. The lookup must go
  // by that size and report no door.
  cut.Init(wed.data(), 0x30, "DOOR01", nullptr, CWedDoorTileState::kOpen);
  EXPECT_EQ(cut.m_doorIndex, CWedDoorTileState::kNoDoor);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(AreaTiledObject, StartsClosedAndOneToggleSwitchesCellsAndTiles) {
  const DoorFiles& f = DoorFiles::Get();
  Bytes wed = f.Read("doors.wed");
  CWedResource layout;
  layout.m_data = wed.data();
  layout.m_size = uint32_t(wed.size());
  AreaBuilder b;
  // The layout has to be in place before Create, which binds the gate's tile state to it.
  b.area->m_pTileLayout = &layout;
  TiledObjectRecord rec;
  ASSERT_TRUE(rec.Read(f.Read("tiled_0.are.bin")));
  const Bytes vertices = f.Read("vertices.bin");
  CAreaTiledObject* gate = CAreaTiledObject::Create(b.area.get(), rec, vertices, uint16_t(vertices.size() / 4));
  ASSERT_NE(gate, nullptr);
  CAreaSearchMap& map = b.area->m_searchMap;
  const auto marked = [&](CPoint c) { return (map.GetOccupancy(c) & 0x80) != 0; };
  EXPECT_TRUE(gate->IsClosed());
  EXPECT_TRUE(marked({4, 8}) && marked({6, 8}));
  EXPECT_FALSE(marked({5, 7}));
  EXPECT_EQ(b.area->m_scriptNames.FindVariable("Gate")->m_intValue, gate->m_id);
  Swaps swaps;
  ApplyDoorTileStates(*b.area, &swaps);
  EXPECT_EQ(swaps.calls, (std::vector<std::pair<int32_t, int32_t>>{{1, 8}, {5, 9}}));  // closed: secondary tiles
  gate->Toggle();
  EXPECT_FALSE(gate->IsClosed());
  // Toggle moves the blocked cells at once, while the tiles wait for the next ApplyDoorTileStates.
  // Until then the map and the picture differ.
  EXPECT_TRUE(marked({5, 7}) && marked({6, 7}));
  EXPECT_FALSE(marked({4, 8}) || marked({5, 8}) || marked({6, 8}));
  swaps.calls.clear();
  ApplyDoorTileStates(*b.area, &swaps);
  EXPECT_EQ(swaps.calls, (std::vector<std::pair<int32_t, int32_t>>{{8, 1}, {9, 5}}));
  // Bound to the layout again (a reload): the next drawing applies again.
  gate->BindToTileLayout(&layout);
  swaps.calls.clear();
  ApplyDoorTileStates(*b.area, &swaps);
  EXPECT_EQ(swaps.calls.size(), 2u);
  const auto back = gate->MakeRecord().Write();
  EXPECT_EQ(back[0x28], 0);                                       // the state goes back in the flags
  // From 0x38 on the record must come back byte for byte. Of the part before that, only the byte
  // at 0x28 is checked.
  EXPECT_TRUE(std::equal(back.begin() + 0x38, back.end(), f.Read("tiled_0.are.bin").begin() + 0x38));
  gate->RemoveFromArea();
  EXPECT_EQ(b.area->m_doorTileStates.GetCount(), 0);
  layout.m_data = nullptr;  // the test's bytes, not the resource's
}

}  // namespace
}  // namespace vortan::testing

#include "area/objects/AreaObjectOrders.h"
#include "screens/GameCursor.h"

namespace vortan::testing {
namespace {

TEST(GameDoor, ClicksOrderTheGroupAndCursorsFollowTheTargetingCursor) {
  CMerGame game;  // first: the game object resets the registry
  CGameCursor cursor;
  RecordingAreaObjectOrders orders;
  const GameServices services{.cursor = &cursor, .game = &game};
  SetGameServicesForTest(&services);
  SetAreaObjectOrders(&orders);
  {
    // The inner block ends the area and its door while the game, the cursor and the recorded
    // orders still exist and are still linked.
    DoorOnArea d;
    CGameDoor& door = *d.door;  // use points (100, 100) and (140, 130)
    game.GetButtonArray().m_nState = 1;
    StubCreature* member = d.b.Creature(400, 400);
    game.m_selectionGroup.m_members.AddTail(reinterpret_cast<void*>(intptr_t(member->m_id)));
    Take(d.s);
    door.OnLeftButtonClick({20, 25});
    // The creature at (400, 400) is sent to the second use point: with dy stretched by 4/3 the
    // squared distances are 300² + 400² = 250000 and 260² + 360² = 197200.
    EXPECT_EQ(Take(d.s), (std::vector<std::string>{"trigger 0x70 object " + std::to_string(member->m_id),
                                                   "action 142 target 1 point -1 -1",
                                                   "action 23 target -1 point 140 130"}));
    // Ten pixels off on each axis, so the walking order drops out and the trigger and the door
    // action remain.
    member->m_pos = {150, 140};  // within 64 pixels of the nearer use point: no walk
    door.OnLeftButtonClick({20, 25});
    EXPECT_EQ(Take(d.s).size(), 2u);
    // A value no cursor uses, so the next check passes only if SetCursor really sets the kind.
    cursor.m_nKind = -1;
    door.SetCursor(0);
    EXPECT_EQ(cursor.m_nKind, 30);  // the door's own cursor
    // Targeting with the thieving cursor: a locked door is to be picked.
    game.m_nInputMode = 2;
    game.m_nTargetingCursor = 36;
    door.SetCursor(0);
    EXPECT_EQ(cursor.m_nKind, 26);
    door.m_detected = 1;  // trapped and found: disarm
    door.SetCursor(0);
    // The door is still locked, so a found trap comes before the lock when the cursor is chosen.
    EXPECT_EQ(cursor.m_nKind, 38);
    door.OnLeftButtonClick({20, 25});
    const auto events = Take(d.s);
    EXPECT_EQ(events.back(), "action 28 target 1 point -1 -1");
    EXPECT_EQ(game.m_nInputMode, 0);  // targeting ended
    // The game outlives the area, so the member's id is taken out before the creature goes away
    // with the area.
    game.m_selectionGroup.m_members.RemoveAll();
  }
  SetAreaObjectOrders(nullptr);
  SetGameServicesForTest(nullptr);
}

}  // namespace
}  // namespace vortan::testing
