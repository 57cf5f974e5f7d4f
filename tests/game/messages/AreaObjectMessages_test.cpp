// Tests of the door, container, region, lock and highlight messages: generator bytes both ways and their runs.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>

#include "area/GameArea.h"
#include "framework/core/AchievementReport.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "area/objects/ObjectServices.h"
#include "area/spawning/AreaSpawnPoint.h"
#include "game/GameServices.h"
#include "game/GameTableMessages.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageContainerUpdate.h"
#include "net/NetMessageSetVariable.h"
#include "net/messages/MessageFactory.h"
#include "net/messages/NetMessageQueue.h"
#include "rules/records/CItemInstance.h"
#include "screens/ScreenInventory.h"
#include "support/LogCapture.h"
#include "support/LuaScope.h"
#include "support/TestAppHost.h"
#include "MessageLayouts.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

const char* const kCommand = "world-messages";

const Case kCases[] = {
    {"doorstate", 19, kRoundTrip},           {"doorstate_closed", 19, kRoundTrip},
    {"doortoggle", 18, kRoundTrip},          {"doortoggle_noopener", 18, kRoundTrip},
    {"lockflags", 63, kRoundTrip},           {"highlight", 42, kRoundTrip},
    {"regionstate", 62, kRoundTrip},         {"regionstate_none", 62, kTaken},
    {"containerstate", 14, kRoundTrip},      {"containersetitem", 12, kRoundTrip},
    {"containersetitem_empty", 12, kRoundTrip}, {"containerupdate", 13, kRoundTrip},
    {"containerupdate_empty", 13, kRoundTrip},  {"containerupdate_none", 13, kTaken},
    {"containerupdate_skip", 13, kTaken},    {"containerupdate_past", 13, kRefused},
    {"removeresref", 81, kRoundTrip},        {"releaseobject", 7, kRoundTrip},
    {"setvariable", 53, kRoundTrip},         {"setvariable_add", 53, kRoundTrip},
    {"setvariable_none", 53, kTaken},        {"setvariable_past", 53, kRefused},
    {"playsound", 33, kRoundTrip},           {"playsound_none", 33, kRoundTrip},
    {"playsound_past", 33, kRefused},        {"stopattack", 6, kRoundTrip},
    {"cleartriggers", 8, kRoundTrip},        {"startdialogmode", 22, kRoundTrip},
    {"startdialogmode_none", 22, kTaken},    {"enddialog", 24, kRoundTrip},
    {"replaydeath", 54, kRoundTrip},         {"areaflags", 142, kRoundTrip},
};

// Records what the runs post.
class RecordingQueue : public CNetMessageQueue {
 public:
  int32_t Add(std::unique_ptr<CNetMessage> m, int32_t) override {
    posted.push_back(std::move(m));
    return 1;
  }
  std::vector<std::unique_ptr<CNetMessage>> posted;
};

class AreaObjectMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.queue = &queue;
    services.game = &world.game;
    SetGameServicesForTest(&services);
    AreaObjectServices().m_bRecord = true;
    AreaObjectServices().m_events.clear();
  }
  void TearDown() override {
    AreaObjectServices().m_bRecord = false;
    AreaObjectServices().m_events.clear();
    SetGameServicesForTest(nullptr);
  }
  static Bytes Gen(const std::string& name) { return Payload(name, kCommand); }
  template <typename T>
  static std::unique_ptr<T> Received(uint8_t subtype, const std::string& name) {
    auto m = std::make_unique<T>();
    if (!m->Unmarshal(Packet(subtype, Gen(name)))) return nullptr;
    return m;
  }
  static std::unique_ptr<CItemInstance> Item(const char* name, uint16_t count) {
    return std::make_unique<CItemInstance>(CResRef(name), count, 0, 0, 0, 0);
  }
  MessageWorld world;
  RecordingQueue queue;
  GameServices services;
};

// Each accepted case, read by the factory's class, writes the same bytes
// again; every shorter prefix of an accepted one is refused.
TEST_F(AreaObjectMessagesTest, EveryLayoutRoundTripsAndTruncationsAreRefused) {
  world.Add<CGameDoor>(kTargetOwner, kTargetRemote);
  world.Add<CGameDoor>(kSecondOwner, kSecondRemote);
  CheckLayoutCases(kCases, kCommand);
}

// Required targets drop the message when unknown; the container and
// region states and the whole list run with target -1; the opener is
// optional.
TEST_F(AreaObjectMessagesTest, UnknownObjectsAreRequiredOrOptionalByClass) {
  world.Add<CGameDoor>(kTargetOwner, kTargetRemote);
  const struct {
    const char* name;
    uint8_t subtype;
    size_t at;  // owner byte of the reference changed
    bool taken;
  } rows[] = {
      {"doorstate", 19, 0, false},     {"doortoggle", 18, 0, false},     {"doortoggle", 18, 8, true},
      {"lockflags", 63, 0, false},     {"highlight", 42, 0, false},      {"regionstate", 62, 0, true},
      {"containerstate", 14, 0, true}, {"containersetitem", 12, 0, false}, {"containerupdate", 13, 0, true},
  };
  for (const auto& r : rows) {
    Bytes payload = Gen(r.name);
    payload[r.at] = 9;  // an owner nobody has
    std::unique_ptr<CNetMessage> m = CreateGameMessage(r.subtype);
    EXPECT_EQ(m->Unmarshal(Packet(r.subtype, payload)), r.taken) << r.name << " at " << r.at;
    if (r.taken) {
      EXPECT_EQ(r.at == 0 ? m->m_targetId : m->m_callerId, -1) << r.name;
    }
  }
  // Writers: a gone object gives up, except the toggle's (0, -1).
  const int32_t gone = 0x7F000001;
  EXPECT_TRUE(Marshalled(CNetMessageDoorState(gone, 1, 1, 0, 0)).empty());
  EXPECT_TRUE(Marshalled(CNetMessageRegionState(gone, 1, 0, 0)).empty());
  EXPECT_TRUE(Marshalled(CNetMessageContainerState(gone, 1, 0, 0)).empty());
  EXPECT_TRUE(Marshalled(CNetMessageContainerUpdate(gone)).empty());
  EXPECT_EQ(Marshalled(CNetMessageDoorToggle(gone, gone, 1)).size(), 17u);
}

// The toggle: the state the door is in, an opener unknown here and a
// door that is not a door change nothing; otherwise the door switches.
TEST_F(AreaObjectMessagesTest, ADoorToggleNeedsAnotherStateAndAKnownOpener) {
  auto* door = world.Add<CGameDoor>(kTargetOwner, kTargetRemote);
  auto* opener = world.Add<CGameContainer>(kSecondOwner, kSecondRemote);
  const struct {
    uint32_t flags;
    uint8_t wanted;
    int32_t opener;
    bool open;
  } rows[] = {
      {0, 0, opener->m_id, false},                    // already closed
      {CGameDoor::kOpen, 1, opener->m_id, true},      // already open
      {0, 1, 0x7F000001, false},                      // opener unknown here
      {0, 1, -1, false},                              // no opener
      {0, 1, opener->m_id, true},
      {CGameDoor::kOpen, 0, opener->m_id, false},
  };
  for (const auto& r : rows) {
    door->m_doorFlags = r.flags;
    CNetMessageDoorToggle(door->m_id, r.opener, r.wanted).Run();
    EXPECT_EQ(door->IsOpen(), r.open) << r.flags << " " << int(r.wanted) << " " << r.opener;
  }
  // A toggle aimed at a container does nothing to it.
  opener->m_flags = 0;
  CNetMessageDoorToggle(opener->m_id, door->m_id, 1).Run();
  EXPECT_EQ(opener->m_flags, 0u);
  // A received toggle with the opener unknown changes nothing.
  door->m_doorFlags = 0;
  auto got = Received<CNetMessageDoorToggle>(18, "doortoggle_noopener");
  ASSERT_NE(got, nullptr);
  got->m_open = 1;
  got->Run();
  EXPECT_FALSE(door->IsOpen());
}

// The state message applies the flags word whole after the transition,
// and both trap words.
TEST_F(AreaObjectMessagesTest, ADoorStateAppliesTheWholeFlagsWord) {
  auto* door = world.Add<CGameDoor>(kTargetOwner, kTargetRemote);
  door->m_doorFlags = CGameDoor::kLocked | CGameDoor::kSecret;
  auto open = Received<CNetMessageDoorState>(19, "doorstate");
  ASSERT_NE(open, nullptr);
  open->Run();
  EXPECT_EQ(door->m_doorFlags, 0x1005u);
  EXPECT_EQ(door->m_trapped, 3);
  EXPECT_EQ(door->m_detected, 1);
  auto closed = Received<CNetMessageDoorState>(19, "doorstate_closed");
  ASSERT_NE(closed, nullptr);
  closed->Run();
  EXPECT_EQ(door->m_doorFlags, 0x0A00u);
  EXPECT_FALSE(door->IsOpen());
  EXPECT_EQ(door->m_trapped, 0);
}

// Lock flags: a door and a container take them and post their whole state
// from here; other objects change nothing and post nothing.
TEST_F(AreaObjectMessagesTest, LockFlagsAreFollowedByTheFullStateMessage) {
  auto* door = world.Add<CGameDoor>(kTargetOwner, kTargetRemote);
  door->m_doorFlags = CGameDoor::kOpen;
  door->m_trapped = 4, door->m_detected = 2;
  auto lock = Received<CNetMessageSetLockFlags>(63, "lockflags");
  ASSERT_NE(lock, nullptr);
  lock->Run();
  EXPECT_EQ(door->m_doorFlags, 0x2u);
  ASSERT_EQ(queue.posted.size(), 1u);
  const auto* state = dynamic_cast<CNetMessageDoorState*>(queue.posted[0].get());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->m_targetId, door->m_id);
  EXPECT_EQ(state->m_open, 0);
  EXPECT_EQ(state->m_flags, 0x2u);
  EXPECT_EQ(state->m_trapped, 4);
  EXPECT_EQ(state->m_detected, 2);

  auto* box = world.Add<CGameContainer>(kSecondOwner, kSecondRemote);
  box->m_trap[2] = 1, box->m_trap[3] = 5;
  CNetMessageSetLockFlags(box->m_id, 0x9).Run();
  EXPECT_EQ(box->m_flags, 0x9u);
  ASSERT_EQ(queue.posted.size(), 2u);
  const auto* boxState = dynamic_cast<CNetMessageContainerState*>(queue.posted[1].get());
  ASSERT_NE(boxState, nullptr);
  EXPECT_EQ(boxState->m_flags, 0x9u);
  EXPECT_EQ(boxState->m_trapped, 1);
  EXPECT_EQ(boxState->m_detected, 5);

  auto* region = world.Add<CGameTrigger>(4, 0x55);
  CNetMessageSetLockFlags(region->m_id, 0x9).Run();
  EXPECT_EQ(region->m_triggerFlags, 0u);
  EXPECT_EQ(queue.posted.size(), 2u);
}

// The highlight countdown reaches doors, regions and containers without
// sending it back; any other object is ignored; the guard ends clear.
TEST_F(AreaObjectMessagesTest, AReceivedHighlightSendsNothingBackAndLeavesTheGuardClear) {
  auto* door = world.Add<CGameDoor>(kTargetOwner, kTargetRemote);
  auto* region = world.Add<CGameTrigger>(4, 0x55);
  auto* box = world.Add<CGameContainer>(5, 0x66);
  auto* spawn = world.Add<CAreaSpawnPoint>(6, 0x77);
  IAreaObjectServices& s = AreaObjectServices();
  for (int32_t id : {door->m_id, region->m_id, box->m_id, spawn->m_id}) CNetMessageSetHighlightTimer(id, 400).Run();
  EXPECT_EQ(door->m_highlight, 400);
  EXPECT_EQ(region->m_highlight, 400);
  EXPECT_EQ(box->m_nHighlightCountdown, 400);
  EXPECT_TRUE(s.m_events.empty()) << s.m_events.front();
  EXPECT_FALSE(s.m_bApplyingHighlightTimer);
  // A local change still goes out.
  door->SetHighlightTimer(10);
  ASSERT_EQ(s.m_events.size(), 1u);
  EXPECT_EQ(s.m_events[0], "highlight-timer 10");
}

// Region state: the detected word travels first.
TEST_F(AreaObjectMessagesTest, ARegionStateCarriesTheDetectedWordFirst) {
  auto* region = world.Add<CGameTrigger>(kTargetOwner, kTargetRemote);
  auto r = Received<CNetMessageRegionState>(62, "regionstate");
  ASSERT_NE(r, nullptr);
  r->Run();
  EXPECT_EQ(region->m_triggerFlags, 0x104u);
  EXPECT_EQ(region->m_detected, 1);
  EXPECT_EQ(region->m_trapped, 7);
  EXPECT_EQ(Hex(Marshalled(CNetMessageRegionState(region->m_id, 0x104, 7, 1)), 64), Hex(Gen("regionstate"), 64));
}

TEST_F(AreaObjectMessagesTest, AContainerStateStoresFlagsAndBothTrapWords) {
  auto* box = world.Add<CGameContainer>(kTargetOwner, kTargetRemote);
  auto c = Received<CNetMessageContainerState>(14, "containerstate");
  ASSERT_NE(c, nullptr);
  c->Run();
  EXPECT_EQ(box->m_flags, 0x9u);
  EXPECT_EQ(box->m_trap[2], 2);
  EXPECT_EQ(box->m_trap[3], 1);
}

// Set item: a named item goes into the slot and the list goes out; an
// empty name clears the slot; compact flag 1 compacts instead.
TEST_F(AreaObjectMessagesTest, SetItemFillsOrClearsTheSlot) {
  auto* box = world.Add<CGameContainer>(kTargetOwner, kTargetRemote);
  box->m_items.push_back(Item("GEM01", 1));
  box->m_items.push_back(Item("GEM02", 1));
  box->m_items.push_back(Item("GEM03", 1));
  auto put = Received<CNetMessageContainerSetItem>(12, "containersetitem");
  ASSERT_NE(put, nullptr);
  put->Run();
  ASSERT_NE(box->GetItem(2), nullptr);
  EXPECT_EQ(box->GetItem(2)->GetItemName(), CResRef("POTN08"));
  ItemFileRecord held;
  box->GetItem(2)->GetFileRecord(held);
  EXPECT_EQ(held.usage[0], 5);
  EXPECT_EQ(held.flags, 1u);
  ASSERT_EQ(queue.posted.size(), 1u);
  const auto* update = dynamic_cast<CNetMessageContainerUpdate*>(queue.posted[0].get());
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(update->m_bFromContainer);
  EXPECT_EQ(update->m_targetId, box->m_id);

  auto clear = Received<CNetMessageContainerSetItem>(12, "containersetitem_empty");
  ASSERT_NE(clear, nullptr);
  clear->Run();
  EXPECT_EQ(queue.posted.size(), 1u);  // compacted instead
  ASSERT_EQ(box->m_items.size(), 2u);
  EXPECT_EQ(box->GetItem(0)->GetItemName(), CResRef("GEM01"));
  EXPECT_EQ(box->GetItem(1)->GetItemName(), CResRef("POTN08"));

  // Any flag but 1 sends the list.
  for (uint8_t flag : {0, 2}) {
    clear->m_flag = flag;
    clear->m_slot = 0;
    clear->Run();
    EXPECT_EQ(box->GetItem(0), nullptr);
    EXPECT_EQ(box->m_items.size(), 2u);
  }
  EXPECT_EQ(queue.posted.size(), 3u);
}

// The inventory screen names its slots for the menus; the application
// answers the screen's names.
struct InventoryHost : TestAppHost {
  std::string InventorySlotName(int32_t screenSlot) override { return CScreenInventory::GetDollSlotName(screenSlot); }
};

// Every item that arrives in a container slot tells the menus' double-click
// check the ground slot that shows it; an emptied slot tells nothing.
TEST_F(AreaObjectMessagesTest, AnItemPutInTellsTheDoubleClickCheckItsGroundSlot) {
  ScopedLuaState lua;
  InventoryHost host;
  lua_State* L = LuaState();
  ASSERT_EQ(luaL_dostring(L, "checked = {} function checkDoubleClickScheduled(s) checked[#checked + 1] = s end"), 0);
  ASSERT_NE(world.Add<CGameContainer>(kTargetOwner, kTargetRemote), nullptr);
  auto put = Received<CNetMessageContainerSetItem>(12, "containersetitem");
  auto clear = Received<CNetMessageContainerSetItem>(12, "containersetitem_empty");
  ASSERT_NE(put, nullptr);
  ASSERT_NE(clear, nullptr);
  put->Run();   // slot 2
  clear->Run();
  put->m_slot = 7;
  put->Run();
  put->m_slot = 8;  // past the eight ground slots: no name
  put->Run();
  put->m_flag = 1;  // compacting still tells
  put->Run();
  ASSERT_EQ(luaL_dostring(L, "return table.concat(checked, ',')"), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "ground2,ground7,,");
  lua_pop(L, 1);
  ASSERT_EQ(luaL_dostring(L, "checked = nil checkDoubleClickScheduled = nil"), 0);
}

// The list an area file's container record makes: a slot per counted item
// record, a new item for each named one; a short record makes no slots and
// a count past the records stops at the last whole one.
TEST_F(AreaObjectMessagesTest, AContainerUpdateFromAnAreaRecordBuildsItsItems) {
  auto* box = world.Add<CGameContainer>(kTargetOwner, kTargetRemote);
  box->m_items.push_back(Item("GEM01", 1));
  Bytes record(192, 0);
  auto itemRecord = [](const char* name, uint16_t usage, uint32_t flags) {
    Bytes r(20, 0);
    for (size_t i = 0; name[i] != 0 && i < 8; ++i) r[i] = uint8_t(name[i]);
    r[10] = uint8_t(usage), r[11] = uint8_t(usage >> 8);  // after the 8-byte name and the u16 wear
    r[16] = uint8_t(flags);
    return r;
  };
  Bytes items;
  for (const Bytes& r : {itemRecord("AROW01", 30, 0), itemRecord("", 0, 0), itemRecord("POTN08", 5, 1)})
    items.insert(items.end(), r.begin(), r.end());
  const struct {
    const char* what;
    uint32_t count;
    size_t recordSize, itemBytes;
    uint16_t slots;
    size_t entries;
  } rows[] = {{"all three", 3, 192, 60, 3, 2},     {"two counted", 2, 192, 60, 2, 1},
              {"count past", 5, 192, 60, 3, 2},     {"half a record", 3, 192, 59, 2, 1},
              {"short record", 3, 191, 60, 0, 0}};
  for (const auto& r : rows) {
    record[0x44] = uint8_t(r.count);
    CNetMessageContainerUpdate m(box->m_id, std::span<const uint8_t>(record.data(), r.recordSize),
                                 std::span<const uint8_t>(items.data(), r.itemBytes));
    EXPECT_EQ(m.m_slotCount, r.slots) << r.what;
    ASSERT_EQ(m.m_entries.size(), r.entries) << r.what;
    EXPECT_FALSE(m.m_bFromContainer) << r.what;
    EXPECT_EQ(m.m_targetId, box->m_id) << r.what;
    if (r.entries == 2) {
      EXPECT_EQ(m.m_entries[1].slot, 2) << r.what;
      EXPECT_EQ(m.m_entries[1].usage[0], 5) << r.what;
      EXPECT_EQ(m.m_entries[1].flags, 1u) << r.what;
    }
  }
  record[0x44] = 3;
  CNetMessageContainerUpdate m(box->m_id, record, items);
  m.Run();
  ASSERT_EQ(box->m_items.size(), 3u);
  ASSERT_NE(box->GetItem(0), nullptr);
  EXPECT_EQ(box->GetItem(0)->GetItemName(), CResRef("AROW01"));
  EXPECT_EQ(box->GetItem(1), nullptr);
  ASSERT_NE(box->GetItem(2), nullptr);
  EXPECT_EQ(box->GetItem(2)->GetItemName(), CResRef("POTN08"));
  // Sent, it carries its own items.
  const Bytes sent = Marshalled(m);
  ASSERT_GE(sent.size(), 12u);
  EXPECT_EQ(sent[8] | sent[9] << 8, 3);
  EXPECT_EQ(sent[10] | sent[11] << 8, 2);
}

// A name leaves the list of its row and column only below 9 each; the
// object table releases an entry only inside its 100 entries.
TEST_F(AreaObjectMessagesTest, TheGameTablesChangeOnlyInsideTheirBounds) {
  CMerGame& game = world.game;
  const struct {
    uint8_t row, column;
    int32_t left;
  } rows[] = {{4, 0, 1}, {0, 4, 2}, {9, 0, 2}, {4, 9, 2}, {0, 9, 2}};
  for (const auto& r : rows) {
    game.AddFamiliar(CResRef("FAMCAT"), 4, 0);
    game.AddFamiliar(CResRef("FAMCAT"), 4, 0);
    game.AddFamiliar(CResRef("FAMCAT"), 5, 0);  // where row 4, column 9 would reach
    game.AddFamiliar(CResRef("FAMCAT"), 1, 0);  // where row 0, column 9 would reach
    CNetMessageRemoveGameResRef(CResRef("famcat"), r.row, r.column, -1, -1).Run();
    EXPECT_EQ(game.GetFamiliarCount(4, 0), r.left) << int(r.row) << " " << int(r.column);
    EXPECT_EQ(game.GetFamiliarCount(5, 0) + game.GetFamiliarCount(1, 0), 2) << int(r.row) << " " << int(r.column);
    for (uint8_t row : {4, 4, 5, 1}) game.RemoveFamiliar(CResRef("FAMCAT"), row, 0);
  }
  auto received = Received<CNetMessageRemoveGameResRef>(81, "removeresref");
  ASSERT_NE(received, nullptr);
  game.AddFamiliar(CResRef("FAMCAT"), 4, 0);
  received->Run();
  EXPECT_EQ(game.GetFamiliarCount(4, 0), 0);

  game.m_objectTable[99] = new CAreaObject(CAreaObject::kTypeContainer);
  game.m_objectTable[0] = new CAreaObject(CAreaObject::kTypeContainer);
  for (uint16_t index : {100, 0xFFFF, 5}) CNetMessageReleaseGameObject(index, -1, -1).Run();
  EXPECT_NE(game.m_objectTable[99], nullptr);
  auto release = Received<CNetMessageReleaseGameObject>(7, "releaseobject");
  ASSERT_NE(release, nullptr);
  release->Run();
  EXPECT_EQ(game.m_objectTable[99], nullptr);
  EXPECT_NE(game.m_objectTable[0], nullptr);
  CNetMessageReleaseGameObject(0, -1, -1).Run();
  EXPECT_EQ(game.m_objectTable[0], nullptr);
}

// The whole list: a list built from the container writes its items when
// sent; a shorter received list empties the container's remaining slots;
// an entry past the count is skipped; replaced items wait for deletion.
TEST_F(AreaObjectMessagesTest, AContainerUpdateReplacesTheWholeList) {
  auto* box = world.Add<CGameContainer>(kTargetOwner, kTargetRemote);
  box->m_items.push_back(std::make_unique<CItemInstance>(CResRef("AROW01"), 30, 0, 0, 0, 0));
  box->m_items.push_back(nullptr);
  box->m_items.push_back(nullptr);
  box->m_items.push_back(std::make_unique<CItemInstance>(CResRef("POTN08"), 5, 0, 0, 0, 1));
  EXPECT_EQ(Hex(Marshalled(CNetMessageContainerUpdate(box->m_id)), 200), Hex(Gen("containerupdate"), 200));

  box->m_items.push_back(Item("GEM01", 1));
  box->m_items.push_back(Item("GEM02", 1));
  CItemInstance* arrows = box->GetItem(0);
  auto skip = Received<CNetMessageContainerUpdate>(13, "containerupdate_skip");
  ASSERT_NE(skip, nullptr);
  ASSERT_EQ(skip->m_entries.size(), 1u);
  skip->Run();
  ASSERT_EQ(box->m_items.size(), 6u);
  EXPECT_EQ(box->GetItem(0), arrows);  // the same item stays
  for (int16_t i = 1; i < 6; ++i) EXPECT_EQ(box->GetItem(i), nullptr) << i;

  auto full = Received<CNetMessageContainerUpdate>(13, "containerupdate");
  ASSERT_NE(full, nullptr);
  full->Run();
  ASSERT_NE(box->GetItem(3), nullptr);
  EXPECT_EQ(box->GetItem(3)->GetItemName(), CResRef("POTN08"));
  // A received message deleted unrun frees its own copies.
  auto unrun = Received<CNetMessageContainerUpdate>(13, "containerupdate");
  EXPECT_NE(unrun, nullptr);
}

// The scopes in any letter case, adding and setting, missing variables
// made, and the achievement report for a named global only.
TEST_F(AreaObjectMessagesTest, ASetVariableChangesTheTableItsScopeNames) {
  static std::vector<std::string> reports;
  reports.clear();
  SetAchievementReporter(+[](const char* name) { reports.push_back(name); });
  world.game.m_rules.Table(RuleTable::ACHIEVEM).LoadText("2DA V1.0\nNONE\n STEAM\nCHAPTER ACH_CHAPTER\n");
  auto area = std::make_unique<CGameArea>(0);
  area->m_resRef = CResRef("AR0100");
  world.game.m_gameAreas[0] = area.get();
  CGameDoor* door = world.Add<CGameDoor>(kTargetOwner, kTargetRemote);
  door->m_pArea = area.get();
  auto value = [](CGameVariableTable& t, const char* name) {
    const CGameVariable* v = t.FindVariable(name);
    return v != nullptr ? v->m_intValue : -999;
  };
  auto run = [&](const char* scope, const char* name, int32_t v, uint8_t mode, int32_t target) {
    CNetMessageSetVariable m(scope, name, v, mode, target, target);
    m.Run();
  };
  LogCapture log;
  run("GLOBAL", "KILLS", 4, 1, -1);  // adding to a missing global makes it
  run("global", "KILLS", 3, 1, -1);
  EXPECT_EQ(value(world.game.m_variables, "KILLS"), 7);
  run("GLOBAL", "KILLS", 7, 2, -1);  // only mode 1 adds
  EXPECT_EQ(value(world.game.m_variables, "KILLS"), 7);
  EXPECT_TRUE(log.Has("sAchieveID=NONE,m_sGlobalName=KILLS,m_nValue=3"));
  EXPECT_EQ(log.Count("sAchieveID="), 2);  // made, not found: no look-up
  run("GLOBAL", "CHAPTER", 1, 0, -1);
  run("GLOBAL", "CHAPTER", 2, 0, -1);
  EXPECT_EQ(value(world.game.m_variables, "CHAPTER"), 2);
  EXPECT_TRUE(log.Has("sAchieveID=ACH_CHAPTER,m_sGlobalName=CHAPTER,m_nValue=2"));
  EXPECT_EQ(reports, std::vector<std::string>({"CHAPTER"}));  // KILLS is "NONE"
  SetAchievementReporter(nullptr);

  run("ar0100", "LAMP", 5, 0, -1);
  run("MyArea", "LAMP", -2, 1, door->m_id);
  EXPECT_EQ(value(area->m_variables, "LAMP"), 3);
  run("AR0200", "LAMP", 9, 0, -1);            // no such area loaded
  run("MYAREA", "LAMP", 9, 0, -1);            // no target
  run("LOCALS", "LAMP", 9, 0, door->m_id);    // a door keeps no locals
  EXPECT_EQ(value(area->m_variables, "LAMP"), 3);
  EXPECT_EQ(value(world.game.m_variables, "LAMP"), -999);

  // Received: the generator's add to the target's area.
  auto m = Received<CNetMessageSetVariable>(53, "setvariable_add");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_targetId, door->m_id);
  run("AR0100", "KILLS", 10, 0, -1);
  m->Run();
  EXPECT_EQ(value(area->m_variables, "KILLS"), 8);
  world.game.m_gameAreas[0] = nullptr;
  door->m_pArea = nullptr;
}

}  // namespace
}  // namespace vortan::testing
