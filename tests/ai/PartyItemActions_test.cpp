// Items placed in objects, made for creatures, taken from the party, moved into slots and between containers, and the item messages' runs.
#include "ai/PartyItemActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ActionDispatch.h"
#include "area/GameContainer.h"
#include "creature/CreatureAreaFixture.h"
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

}  // namespace vortan::testing
