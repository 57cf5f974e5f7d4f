// Items placed in objects, made for creatures, taken from the party, moved into slots and between containers, and the item messages' runs.
#include "ai/PartyItemActions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ActionDispatch.h"
#include "area/GameContainer.h"
#include "area/objects/ObjectServices.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/ItemCheckSeam.h"
#include "game/GameServices.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageSpriteEquipment.h"
#include "net/AreaObjectMessages.h"
#include "net/ItemMessages.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kRunning = 0;

std::unique_ptr<CItemInstance> Item(const char* name, uint16_t count = 1) {
  return std::make_unique<CItemInstance>(CResRef(name), count, 0, 0, 0, 0);
}

struct ItemWorld : CreatureWorld {
  ItemWorld() {
    b.area->m_pMessageQueue = &queue;
    items::InstallItemActionMessageRuns();
    AttachItem("GEM", R"({"type": 34, "max_stack": 10})");
    AttachItem("RING", R"({"type": 10})");
    AttachItem("WAND", R"({"type": 35, "abilities": [{"type": 3, "max_charges": 7}]})");
    actor = Make(100, 100);
  }
  ~ItemWorld() {
    b.area->m_pMessageQueue = nullptr;
    for (int i = 0; i < 6; ++i) game.m_portraitOrder[i] = -1;
    game.m_nPartySize = 0;
  }
  TestCreature* Member(int32_t x, int32_t y) {
    TestCreature* c = Make(x, y, 2);
    game.m_portraitOrder[game.m_nPartySize++] = c->m_id;
    return c;
  }
  uint16_t Run(CScriptedObject& o, uint16_t id, int32_t n1 = 0, const char* s1 = "", const char* s2 = "",
               int32_t n2 = 0) {
    CScriptAction a(id, CScriptObjectSpec::ANYONE, n1, n2, 0);
    a.m_string1 = s1;
    a.m_string2 = s2;
    o.SetCurrentAction(a);
    return o.DispatchAction();
  }
  // The names in slots from..to (empty text for an empty slot).
  static std::vector<std::string> Names(CGameSprite& c, int from, int to) {
    std::vector<std::string> out;
    for (int s = from; s <= to; ++s) out.push_back(c.m_equipment[s] ? c.m_equipment[s]->GetResRef().ToString().GetString() : "");
    return out;
  }
  static uint16_t Quantity(CGameSprite& c, int slot) {
    return c.m_equipment[slot] ? c.m_equipment[slot]->GetUsageCount(0) : 0xDEAD;
  }
  TestCreature* actor = nullptr;
};

}  // namespace

// A count of 3 gives three separate items to a party member's backpack,
// each flagged as placed; a non-party creature with 15..33 full keeps
// nothing and the caller keeps the item unless it asked for the ground.
TEST(AddItemToInventory, CopiesSlotsAndAFullInventory) {
  ItemWorld w;
  TestCreature* member = w.Member(200, 200);
  auto gem = Item("GEM", 2);
  EXPECT_TRUE(items::AddItemToInventory(*member, gem, true, false, 3, false));
  EXPECT_EQ(ItemWorld::Names(*member, 18, 21), (std::vector<std::string>{"GEM", "GEM", "GEM", ""}));
  for (int s = 18; s <= 20; ++s) EXPECT_EQ(member->m_equipment[s]->GetFlags() & 0x2, 0x2u) << s;

  // Another creature fills from 33 down.
  auto ring = Item("RING");
  EXPECT_TRUE(items::AddItemToInventory(*w.actor, ring, true, false, 1, false));
  EXPECT_TRUE(w.actor->m_equipment[33]);
  for (int s = 15; s <= 33; ++s) w.actor->m_equipment[s] = Item("RING");
  auto kept = Item("GEM");
  EXPECT_FALSE(items::AddItemToInventory(*w.actor, kept, true, false, 1, false));
  ASSERT_TRUE(kept);
  EXPECT_FALSE(w.actor->m_equipment[34]);
  EXPECT_FALSE(items::AddItemToInventory(*w.actor, kept, true, true, 1, false));
  EXPECT_FALSE(kept);  // the ground pile has it
  // A creature of the second non-party list gets it by message.
  TestCreature* follower = w.Make(300, 300);
  w.game.AddToNpcListB(follower->m_id);
  auto sent = Item("RING");
  EXPECT_TRUE(items::AddItemToInventory(*follower, sent, false, false, 1, false));
  EXPECT_EQ(w.queue.Count('C', 2), 1);
  w.queue.Flush();
  EXPECT_EQ(ItemWorld::Names(*follower, 18, 18), (std::vector<std::string>{"RING"}));
  w.game.RemoveFromNpcListB(follower->m_id);
  // No item is a success.
  std::unique_ptr<CItemInstance> none;
  EXPECT_TRUE(items::AddItemToInventory(*follower, none, false, false, 1, false));
}

// TakePartyItem's table: 204 takes 5 of a stack of 8 and leaves 3; 116
// takes one copy; 188 every copy; 193 passes over a member 11 cells away
// and reaches one at 10; a missing item fails.
TEST(TakePartyItem, CountsStacksAndDistance) {
  struct Case {
    uint16_t id;
    int32_t count;
    int32_t memberDx;  // pixels right of the actor
    uint16_t status;
    std::vector<std::string> memberSlots;  // 18..20 afterwards
    uint16_t leftInFirst;                   // quantity in slot 18 afterwards
    int actorItems;                         // items the actor holds afterwards
  };
  const Case cases[] = {
      {204, 5, 0, kDone, {"GEM", "RING", "RING"}, 3, 1},
      {116, 0, 0, kDone, {"GEM", "", "RING"}, 8, 1},
      {188, 0, 0, kDone, {"GEM", "", ""}, 8, 2},
      {193, 0, 11 * 16, kFailed, {"GEM", "RING", "RING"}, 8, 0},
      {193, 0, 10 * 16, kDone, {"GEM", "", "RING"}, 8, 1},
  };
  for (const Case& c : cases) {
    ItemWorld w;
    TestCreature* member = w.Member(100 + c.memberDx, 100);
    member->m_equipment[18] = Item("GEM", 8);
    member->m_equipment[19] = Item("RING");
    member->m_equipment[20] = Item("RING");
    const char* what = c.id == 204 ? "GEM" : "RING";
    EXPECT_EQ(w.Run(*w.actor, c.id, c.count, c.id == 204 ? "gem" : "ring"), c.status) << c.id;
    w.queue.Flush();
    EXPECT_EQ(ItemWorld::Names(*member, 18, 20), c.memberSlots) << c.id << " " << c.memberDx;
    EXPECT_EQ(ItemWorld::Quantity(*member, 18), c.leftInFirst) << c.id;
    int held = 0;
    for (int s = 15; s <= 34; ++s) held += w.actor->m_equipment[s] && w.actor->m_equipment[s]->GetResRef() == CResRef(what);
    EXPECT_EQ(held, c.actorItems) << c.id << " " << c.memberDx;
    if (c.id == 204) {
      EXPECT_EQ(ItemWorld::Quantity(*w.actor, 33), 5);
    }
  }
}

// A party entry that no longer resolves keeps the action running, and it
// fails once the convention's 150 updates have passed.
TEST(TakePartyItem, StaleMemberGivesUpAfter150Updates) {
  ItemWorld w;
  TestCreature* gone = w.Member(100, 100);
  const int32_t id = gone->m_id;
  CObjectRegistry::Remove(id);
  EXPECT_EQ(w.Run(*w.actor, 116, 0, "ring"), kRunning);
  w.actor->m_nActionRunCount = 149;
  EXPECT_EQ(w.actor->DispatchAction(), kRunning);
  w.actor->m_nActionRunCount = 150;
  EXPECT_EQ(w.actor->DispatchAction(), kFailed);
  int32_t again = id;
  CObjectRegistry::Add(again, gone);
  gone->m_id = again;
  w.game.m_portraitOrder[0] = again;
}

// 220 takes every listed item from every member, recharged; 226 stops
// after its limit of rows that produced something, and with nothing
// produced makes the last row's item.
TEST(TakePartyItemsFromTable, RowsLimitAndTheFallback) {
  static const std::string kTable = "2DA V1.0\n0\n   ITEM\nA  WAND\nB  RING\n";
  AttachTable("TAKEME", kTable);
  for (const uint16_t id : {220, 226}) {
    ItemWorld w;
    TestCreature* first = w.Member(200, 200);
    TestCreature* second = w.Member(300, 300);
    first->m_equipment[18] = std::make_unique<CItemInstance>(CResRef("WAND"), 1, 0, 0, 0, 0);
    second->m_equipment[19] = Item("RING");
    EXPECT_EQ(w.Run(*w.actor, id, 1, "TAKEME"), kDone);
    w.queue.Flush();
    EXPECT_FALSE(first->m_equipment[18]);
    EXPECT_EQ(bool(second->m_equipment[19]), id == 226) << id;
    EXPECT_EQ(ItemWorld::Quantity(*w.actor, 33), 7) << "recharged";
  }
  ItemWorld w;
  w.Member(200, 200);
  EXPECT_EQ(w.Run(*w.actor, 226, 1, "TAKEME"), kDone);
  EXPECT_EQ(ItemWorld::Names(*w.actor, 33, 33), (std::vector<std::string>{"RING"}));
}

// 140 sends the item to the creature its specifier names; 278 sends it in
// place of string 2's, whose slot it takes; a missing resource fails.
TEST(CreateItem, ByMessageAndInPlace) {
  ItemWorld w;
  TestCreature* target = w.Make(150, 150);
  target->m_equipment[1] = Item("RING");
  w.actor->m_curAction = CScriptAction(278, CScriptObjectSpec::ANYONE, 4, 0, 0);
  w.actor->m_curAction.m_string1 = "gem";
  w.actor->m_curAction.m_string2 = "ring";
  EXPECT_EQ(items::CreateItem(*w.actor, target), kDone);
  w.actor->m_curAction.m_string1 = "nosuch";
  EXPECT_EQ(items::CreateItem(*w.actor, target), kFailed);
  EXPECT_EQ(items::CreateItem(*w.actor, nullptr), kFailed);
  EXPECT_EQ(w.queue.Count('C', 99), 1);
  w.queue.Flush();
  EXPECT_EQ(ItemWorld::Names(*target, 1, 1), (std::vector<std::string>{"GEM"}));
  EXPECT_EQ(ItemWorld::Quantity(*target, 1), 4);
  // 140 of "Player1" with no one found falls back to the first member.
  TestCreature* member = w.Member(400, 400);
  CScriptAction a(140, CScriptObjectSpec::ANYONE, 2, 0, 0);
  a.m_target = CScriptObjectSpec::NOONE;
  a.m_target.m_Identifiers[0] = 21;
  a.m_string1 = "gem";
  w.actor->m_curAction = a;
  EXPECT_EQ(items::CreateItem(*w.actor, nullptr), kDone);
  w.queue.Flush();
  EXPECT_EQ(ItemWorld::Quantity(*member, 18), 2);
}

// 385: into a slot outside 0..38 or from nothing fails; a swap trades the
// two entries; number 2 = 0 leaves the items where they are.
TEST(MoveItemToSlot, SwapsOrRefuses) {
  ItemWorld w;
  TestCreature* target = w.Make(150, 150);
  target->m_equipment[20] = Item("RING");
  struct Case {
    int32_t slot;
    const char* item;
    int32_t swap;
    uint16_t status;
    const char* in20;
  };
  const Case cases[] = {{39, "ring", 1, kFailed, "RING"}, {-1, "ring", 1, kFailed, "RING"},
                        {5, "gem", 1, kFailed, "RING"},   {5, "ring", 0, kDone, "RING"},
                        {5, "ring", 1, kDone, ""}};
  for (const Case& c : cases) {
    w.actor->m_curAction = CScriptAction(385, CScriptObjectSpec::ANYONE, c.slot, c.swap, 0);
    w.actor->m_curAction.m_string1 = c.item;
    EXPECT_EQ(items::MoveItemToSlot(*w.actor, target), c.status) << c.slot << c.item;
    EXPECT_EQ(ItemWorld::Names(*target, 20, 20)[0], c.in20) << c.slot << c.item;
  }
  EXPECT_EQ(ItemWorld::Names(*target, 5, 5)[0], "RING");
  EXPECT_EQ(items::MoveItemToSlot(*w.actor, nullptr), kFailed);
}

// 394 moves every item of one container of the area to another, last
// first, so their order reverses; a missing container fails.
TEST(MoveContainerContents, ReversesTheOrder) {
  ItemWorld w;
  CGameContainer* from = w.b.Container(200, 200);
  CGameContainer* to = w.b.Container(260, 200);
  from->m_scriptName = "Chest";
  to->m_scriptName = "Crate";
  for (const char* n : {"GEM", "RING", "WAND"}) from->m_items.push_back(Item(n));
  w.b.area->SortObjectsByY();
  EXPECT_EQ(w.Run(*w.actor, 394, 0, "chest", "*crate"), kDone);
  std::vector<std::string> order;
  for (auto& i : to->m_items)
    if (i) order.push_back(i->GetResRef().ToString().GetString());
  EXPECT_EQ(order, (std::vector<std::string>{"WAND", "RING", "GEM"}));
  EXPECT_EQ(from->GetItemCount(), 0);
  EXPECT_EQ(w.Run(*w.actor, 394, 0, "chest", "nosuch"), kFailed);
  EXPECT_EQ(w.Run(*w.actor, 394, 0, "NOAREA*chest", "crate"), kFailed);
}

// 356: a held item becomes the new one by message; an item not held or
// not a resource fails.
TEST(ReplaceItem, HeldItemTransformed) {
  ItemWorld w;
  w.actor->m_equipment[3] = Item("RING");
  EXPECT_EQ(w.Run(*w.actor, 356, 0, "ring", "gem"), kDone);
  w.queue.Flush();
  EXPECT_EQ(ItemWorld::Names(*w.actor, 3, 3)[0], "GEM");
  EXPECT_EQ(w.Run(*w.actor, 356, 0, "ring", "gem"), kFailed);
  EXPECT_EQ(w.Run(*w.actor, 356, 0, "gem", "nosuch"), kFailed);
}

// The item messages' runs in a session, so that the equipment
// announcement goes out: AROW stacks to 40; KEEP (flag 0x1) and SPARE
// (0x4) are the full backpack's two marks.
struct ItemMessageWorld : ItemWorld {
  ItemMessageWorld() {
    AttachItem("AROW", R"({"type": 5, "max_stack": 40, "name": 777})");
    AttachItem("KEEP", R"({"type": 34, "flags": 1, "name": 778})");
    AttachItem("SPARE", R"({"type": 34, "flags": 4, "name": 779})");
    AttachItem("KEEPSP", R"({"type": 34, "flags": 5})");
    session.m_bSessionActive = 1;
    session.m_bHosting = 1;
    services.session = &session;
    services.game = &game;
    services.queue = &queue;
    SetGameServicesForTest(&services);
    AreaObjectServices().m_bRecord = true;
  }
  ~ItemMessageWorld() { SetGameServicesForTest(nullptr); AreaObjectServices().m_bRecord = false; AreaObjectServices().m_events.clear(); }
  static CNetItemRecord Record(const char* name, uint16_t count) {
    CNetItemRecord r;
    const CResRef ref(name);
    std::memcpy(r.name, ref.GetResRef(), sizeof r.name);
    r.usage[0] = count;
    return r;
  }
  void Fill(CGameSprite& c, const char* name) {
    for (int s = 18; s <= 33; ++s) c.m_equipment[s] = Item(name);
  }
  // The names in every container of the area (the dropped items' piles).
  std::vector<std::string> Ground() {
    queue.Flush();
    std::vector<std::string> out;
    for (CObjectIdList* list : {&b.area->m_layers[1], &b.area->m_pendingAdd[1]})
      for (POSITION pos = list->GetHeadPosition(); pos != nullptr;)
        if (auto* pile = dynamic_cast<CGameContainer*>(ResolveObject(list->GetNext(pos))))
          for (auto& i : pile->m_items)
            if (i) out.push_back(i->GetResRef().ToString().GetString());
    return out;
  }
  CMultiplayerSession session;
  GameServices services;
};

// Into the backpack: the first slot that is empty or holds a stack with
// room (a sum reaching the maximum does not merge); an empty slot before a
// stack takes the item; each placement announces the equipment.
TEST(GiveItemMessage, FirstEmptySlotOrAStackWithRoom) {
  const struct {
    int stackSlot;
    uint16_t held, given;
    int into;           // the slot that changed
    uint16_t quantity;  // its count after
  } rows[] = {
      {18, 30, 10, 19, 10},  // 30 + 10 is not below 40
      {18, 30, 9, 18, 39},
      {19, 5, 10, 18, 10},   // an empty slot first
  };
  for (const auto& r : rows) {
    ItemMessageWorld w;
    TestCreature* c = w.Make(150, 150);
    c->m_equipment[r.stackSlot] = Item("AROW", r.held);
    const size_t before = w.queue.kinds.size();
    CNetMessageGiveItem(ItemMessageWorld::Record("AROW", r.given), CResRef(), -1, c->m_id).Run();
    EXPECT_EQ(ItemWorld::Quantity(*c, r.into), r.quantity) << r.stackSlot << " " << r.given;
    if (r.into != r.stackSlot) {
      EXPECT_EQ(ItemWorld::Quantity(*c, r.stackSlot), r.held);
    }
    EXPECT_EQ(w.queue.Count('C', 55), 1);
    EXPECT_EQ(w.queue.kinds.size() - before, 1u);
    EXPECT_TRUE(w.Ground().empty());
  }
}

// A full backpack takes the item in place of one that gives way (0x4),
// a kept new item (0x1) passing over kept ones, else slot 18's; the
// displaced item goes to the ground with the inventory-full feedback (its
// sound, once) and, for a member only, the party's dropped-item line.
TEST(GiveItemMessage, AFullBackpackDisplacesAnItem) {
  const struct {
    const char* given;
    int keptSpare, spare;  // slots of a KEEPSP and a SPARE, -1 none
    bool member;
    int into;
    const char* dropped;
  } rows[] = {
      {"RING", -1, -1, false, 18, "GEM"},
      {"RING", 22, 25, false, 22, "KEEPSP"},
      {"KEEP", 22, 25, false, 25, "SPARE"},
      {"KEEP", 22, -1, false, 22, "KEEPSP"},
      {"RING", -1, 30, true, 30, "SPARE"},
  };
  for (const auto& r : rows) {
    ItemMessageWorld w;
    TestCreature* c = r.member ? w.Member(150, 150) : w.Make(150, 150);
    w.Fill(*c, "GEM");
    if (r.keptSpare >= 0) c->m_equipment[r.keptSpare] = Item("KEEPSP");
    if (r.spare >= 0) c->m_equipment[r.spare] = Item("SPARE");
    w.game.m_options.m_nEffectTextLevel = 0xFF;
    CNetMessageGiveItem(ItemMessageWorld::Record(r.given, 1), CResRef(), -1, c->m_id).Run();
    EXPECT_EQ(ItemWorld::Names(*c, r.into, r.into)[0], r.given) << r.given << " " << r.keptSpare;
    EXPECT_EQ(w.queue.Count('C', 32), 1);
    EXPECT_EQ(w.queue.Count('C', 55), 0);
    EXPECT_EQ(w.queue.Count('C', 16) + w.queue.Count('C', 17), r.member ? 1 : 0) << r.given;
    EXPECT_EQ(w.Ground(), (std::vector<std::string>{r.dropped})) << r.given << " " << r.keptSpare;
  }
}

// A creature of the following list passes a copy to the leader and
// keeps its own; the screens hear of every change.
TEST(GiveItemMessage, AFollowerPassesACopyToTheLeader) {
  ItemMessageWorld w;
  TestCreature* leader = w.Member(100, 100);
  TestCreature* follower = w.Make(150, 150);
  w.game.m_characterSlots[0] = leader->m_id;
  w.game.m_followingCreatures.AddTail(reinterpret_cast<void*>(intptr_t(follower->m_id)));
  const uint32_t changes = GetItemCheckServices().m_nInventoryChanges;
  CNetMessageGiveItem(ItemMessageWorld::Record("RING", 1), CResRef(), -1, follower->m_id).Run();
  EXPECT_EQ(ItemWorld::Names(*follower, 18, 18)[0], "RING");
  EXPECT_EQ(w.queue.Count('C', 2), 1);
  w.queue.Flush();
  EXPECT_EQ(ItemWorld::Names(*leader, 18, 18)[0], "RING");
  EXPECT_EQ(GetItemCheckServices().m_nInventoryChanges, changes + 2);
  w.game.m_followingCreatures.RemoveAll();
  w.game.m_characterSlots[0] = -1;
}

// The named item's slot takes the new one; without it the first empty
// backpack slot; a full backpack gives up slot 18's item, or for a kept
// item the first one not kept, and announces nothing.
TEST(ReplaceItemMessage, TheNamedSlotTheBackpackOrADisplacedItem) {
  ItemMessageWorld w;
  TestCreature* c = w.Make(150, 150);
  c->m_equipment[35] = Item("RING");
  CNetMessageReplaceItem(ItemMessageWorld::Record("GEM", 3), CResRef("ring"), -1, c->m_id).Run();
  EXPECT_EQ(ItemWorld::Names(*c, 35, 35)[0], "GEM");
  EXPECT_EQ(ItemWorld::Quantity(*c, 35), 3);
  CNetMessageReplaceItem(ItemMessageWorld::Record("RING", 1), CResRef("nosuch"), -1, c->m_id).Run();
  EXPECT_EQ(ItemWorld::Names(*c, 18, 18)[0], "RING");
  EXPECT_EQ(w.queue.Count('C', 55), 2);

  const struct {
    const char* given;
    int kept;  // a KEEP at this slot
    int into;
  } rows[] = {{"RING", 18, 18}, {"KEEP", 18, 19}, {"KEEP", -1, 18}};
  for (const auto& r : rows) {
    ItemMessageWorld full;
    TestCreature* d = full.Make(150, 150);
    full.Fill(*d, "GEM");
    if (r.kept >= 0) d->m_equipment[r.kept] = Item("KEEP");
    CNetMessageReplaceItem(ItemMessageWorld::Record(r.given, 1), CResRef("nosuch"), -1, d->m_id).Run();
    EXPECT_EQ(ItemWorld::Names(*d, r.into, r.into)[0], r.given) << r.given << " " << r.kept;
    EXPECT_EQ(full.Ground().size(), 1u);
    EXPECT_EQ(full.queue.Count('C', 55), 0);
  }
}

// A name held only in a bag of the inventory: the bag loses every such
// item and takes the new one, announced like a slot replaced; a
// replacement is no sale (no price paid, the bag's item types not asked).
TEST(ReplaceItemMessage, ABagHoldingTheNameTakesTheNewItem) {
  ItemMessageWorld w;
  AttachItem("BAG", R"({"type": 36, "flags": 4})");
  AttachBytes("BAG", 1014, GenerateRecord("sto", R"({"type": 5, "buy": 50, "types": [34], "sales": [
      {"name": "GEM", "usage": [1, 0, 0], "count": 2}]})"));
  TestCreature* c = w.Make(150, 150);
  c->m_equipment[20] = Item("BAG");
  const uint32_t gold = w.game.GetPartyGold();
  CNetMessageReplaceItem(ItemMessageWorld::Record("RING", 1), CResRef("gem"), -1, c->m_id).Run();
  EXPECT_EQ(w.game.GetPartyGold(), gold);
  EXPECT_EQ(w.game.CountItemInStore(CResRef("BAG"), CResRef("GEM"), 0), 0u);
  EXPECT_EQ(w.game.CountItemInStore(CResRef("BAG"), CResRef("RING"), 0), 1u);
  EXPECT_EQ(ItemWorld::Names(*c, 18, 19), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(w.queue.Count('C', 55), 1);
}

// Removing empties the slot and announces the equipment, an empty slot
// too; slots outside 0..38 are left alone.
TEST(RemoveItemMessage, EmptiesTheSlotAndAlwaysAnnounces) {
  ItemMessageWorld w;
  TestCreature* c = w.Make(150, 150);
  c->m_equipment[36] = Item("RING");
  CNetMessageRemoveItem(c->m_id, -1, 36).Run();
  EXPECT_EQ(c->m_equipment[36], nullptr);
  EXPECT_EQ(w.queue.Count('C', 55), 1);
  CNetMessageRemoveItem(c->m_id, -1, 20).Run();
  EXPECT_EQ(w.queue.Count('C', 55), 2);
  for (int16_t slot : {-1, 39}) CNetMessageRemoveItem(c->m_id, -1, slot).Run();
  EXPECT_EQ(w.queue.Count('C', 55), 2);
}

}  // namespace vortan::testing
