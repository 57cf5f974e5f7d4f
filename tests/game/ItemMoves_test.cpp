// Items between the hand and the backpack: stacks, move-aside, ground piles, bags, forced placement and the 'I' packets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "area/AreaObjectKinds.h"
#include "area/AreaTestSupport.h"
#include "rules/records/ItemSeams.h"
#include "creature/InventoryCursor.h"
#include "game/GameMenuInputHost.h"
#include "game/GameTestSupport.h"
#include "game/ItemSlotsTestSupport.h"
#include "game/ItemMoves.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageSpriteEquipment.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"
#include "rules/tables/CStoreData.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

constexpr int16_t kAny = 32767;

class ItemMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    dimmShutdownResources();
    game = std::make_unique<CMerGame>();
    b = std::make_unique<AreaBuilder>();
    game->m_pPartyMessageQueue = &queue;
    c = b->Creature(37, 29);
    EXPECT_TRUE(game->AddCharacterToParty(c->m_id, -1));
    game->m_selectionGroup.InsertInPartyOrder(c->m_id);  // a leader to pick piles for
    for (const auto& [name, bytes] : Generated()) AttachBytes(name, name == "BAG" && bytes[0] == 'S' ? 1014 : 1005, bytes);
  }
  void TearDown() override {
    SlotRef::ReleaseBorrowed(*c, items);
    // What the game took into its deferred list is its own to delete.
    for (auto& deferred : game->m_deferredItems)
      for (auto& mine : items)
        if (mine.get() == deferred.get()) mine.release();
    b.reset();
    game.reset();
    dimmShutdownResources();
  }
  static const std::vector<std::pair<std::string, Bytes>>& Generated() {
    static const auto* files = [] {
      auto* out = new std::vector<std::pair<std::string, Bytes>>;
      for (const auto& [name, spec] : std::vector<std::pair<std::string, std::string>>{
               {"ARROW", R"({"type": 5, "flags": 4, "max_stack": 50})"},
               {"POTION", R"({"type": 9, "flags": 4, "max_stack": 10, "lore": 5})"},
               {"SWORD", R"({"type": 20, "flags": 4})"},
               {"CRIT", R"({"type": 20, "flags": 5})"},
               {"STUCK", R"({"type": 20, "flags": 0})"},
               {"BAG", R"({"type": 36, "flags": 4})"},
           })
        out->emplace_back(name, GenerateRecord("itm", spec));
      // The bag's store: capacity 10, holding 6.
      out->emplace_back("BAG", GenerateRecord("sto", R"({"type": 5, "capacity": 10, "buy": 100, "types": [5, 9, 36],
          "sales": [{"name": "POTION", "usage": [1, 0, 0], "flags": 1, "count": 6}]})"));
      return out;
    }();
    return *files;
  }
  CItemInstance* Make(const char* name, uint16_t count = 1, uint32_t flags = CItemInstance::kIdentified,
                      uint16_t wear = 0) {
    items.push_back(std::make_unique<CItemInstance>(CResRef(name), count, 0, 0, wear, flags));
    return items.back().get();
  }
  // Takes ownership of what the game handed back.
  CItemInstance* Own(CItemInstance* item) {
    bool known = false;
    for (auto& i : items) known = known || i.get() == item;
    if (item != nullptr && !known) items.emplace_back(item);
    return item;
  }
  SlotRef Slot(int s) { return SlotRef(*c, s, items); }
  uint32_t Swap(CItemInstance*& hand, int16_t slot, uint16_t count = 65535, int32_t autoStack = 0,
                int32_t moveAside = 0) {
    strref = 0;
    const uint32_t r = game->SwapInventorySlotItem(0, hand, slot, strref, count, 0, autoStack, moveAside);
    Own(hand);
    return r;
  }
  void FillBackpack() {
    for (int s = 18; s <= 33; ++s)
      if (Slot(s) == nullptr) Slot(s) = Make("SWORD");
  }

  std::unique_ptr<CMerGame> game;
  std::unique_ptr<AreaBuilder> b;
  CPostedMessageQueue queue;
  StubCreature* c = nullptr;
  std::vector<std::unique_ptr<CItemInstance>> items;
  uint32_t strref = 0;
};

TEST_F(ItemMoves, StacksSplitMergeAndSwap) {
  Slot(18) = Make("ARROW", 40, 1, 700);
  CItemInstance* hand = nullptr;
  ASSERT_EQ(Swap(hand, 18, 10), 1u);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->GetUsageCount(0), 10);
  EXPECT_EQ(Slot(18)->GetUsageCount(0), 30);
  EXPECT_EQ(hand->GetFlags(), 1u);  // the backpack split copies the flags

  Slot(19) = Make("ARROW", 40, 1, 900);
  hand = Make("ARROW", 30, 1, 300);
  ASSERT_EQ(Swap(hand, 19), 1u);
  EXPECT_EQ(Slot(19)->GetUsageCount(0), 50);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->GetUsageCount(0), 20);
  EXPECT_EQ(Slot(19)->GetWear(), 300);  // the earlier expiry

  // Asking for the whole stack takes the object itself.
  CItemInstance* whole = Slot(18);
  CItemInstance* empty = nullptr;
  ASSERT_EQ(Swap(empty, 18, 65535), 1u);
  EXPECT_EQ(empty, whole);
  EXPECT_EQ(Slot(18), nullptr);

  // Identified and unidentified potions never merge; they change places.
  CItemInstance* known = Make("POTION", 2, 1);
  Slot(20) = known;
  hand = Make("POTION", 3, 0);
  CItemInstance* unknown = hand;
  ASSERT_EQ(Swap(hand, 20), 1u);
  EXPECT_EQ(Slot(20), unknown);
  EXPECT_EQ(hand, known);
}

// A drag from an inventory slot picks the item, or part of a stack, into
// the cursor of the member at the cursor's selected party slot.
TEST_F(ItemMoves, PickingUpASlotTakesTheItemOrPartOfItsStack) {
  IInventoryCursor& cursor = InventoryCursor();
  ASSERT_EQ(cursor.GetSelectedPartySlot(), 0);
  c->m_equipment[18] = std::make_unique<CItemInstance>(CResRef("ARROW"), 20, 0, 0, 0, CItemInstance::kIdentified);
  ui::UiCursorItem held = PickUpSlot(18, 5);
  ASSERT_TRUE(held.present);
  EXPECT_EQ(held.maxStack, 50);
  EXPECT_EQ(held.firstCharges, 5);
  EXPECT_TRUE(held.identified);
  ASSERT_NE(cursor.GetCursorItem(), nullptr);
  EXPECT_EQ(cursor.GetCursorItem()->GetUsageCount(0), 5);
  ASSERT_NE(c->m_equipment[18], nullptr);
  EXPECT_EQ(c->m_equipment[18]->GetUsageCount(0), 15);
  // Held already: nothing more is picked up.
  EXPECT_FALSE(PickUpSlot(18, 0).present);
  EXPECT_EQ(c->m_equipment[18]->GetUsageCount(0), 15);
  cursor.SetCursorItem(nullptr);
  // A count of the whole stack or more, or none, takes all of it.
  held = PickUpSlot(18, 15);
  ASSERT_TRUE(held.present);
  EXPECT_EQ(held.firstCharges, 15);
  EXPECT_EQ(c->m_equipment[18], nullptr);
  cursor.SetCursorItem(nullptr);
  c->m_equipment[20] = std::make_unique<CItemInstance>(CResRef("SWORD"), 0, 0, 0, 0, 0);
  held = PickUpSlot(20, 3);  // not a stack: the count does not matter
  ASSERT_TRUE(held.present);
  EXPECT_EQ(held.maxStack, 0);
  EXPECT_EQ(c->m_equipment[20], nullptr);
  cursor.SetCursorItem(nullptr);
  for (int32_t slot : {18, -1, CGameSprite::kSlotFist, CGameSprite::kSlotCount}) EXPECT_FALSE(PickUpSlot(slot, 1).present) << slot;
  EXPECT_EQ(cursor.GetCursorItem(), nullptr);
}

// A cursor that runs its own drag start: the host then only describes
// what the cursor holds afterwards, and picks nothing up itself.
TEST_F(ItemMoves, ACursorWithItsOwnDragStartIsAskedFirst) {
  struct OwnDrag : IInventoryCursor {
    bool StartSlotDrag(int32_t slot, int32_t count) override {
      asked = std::to_string(slot) + ":" + std::to_string(count);
      if (slot == 30) SetCursorItem(std::make_unique<CItemInstance>(CResRef("ARROW"), 7, 0, 0, 0, 1));
      return true;
    }
    std::string asked;
  } own;
  SetInventoryCursor(&own);
  InstallGameMenuInputHost();
  c->m_equipment[30] = std::make_unique<CItemInstance>(CResRef("SWORD"), 0, 0, 0, 0, 0);
  const ui::UiCursorItem held = ui::MenuInputHost().PickUpInventorySlot(30, 4);
  EXPECT_EQ(own.asked, "30:4");
  ASSERT_TRUE(held.present);
  EXPECT_EQ(held.firstCharges, 7);
  EXPECT_NE(c->m_equipment[30], nullptr) << "the host took nothing itself";
  own.SetCursorItem(nullptr);
  EXPECT_FALSE(ui::MenuInputHost().PickUpInventorySlot(31, 1).present) << "nothing held: nothing to drag";
  RemoveGameMenuInputHost();
  SetInventoryCursor(nullptr);
  c->m_equipment[30].reset();
}

TEST_F(ItemMoves, AutoStackFillsStacksThenAFreeSlot) {
  Slot(18) = Make("ARROW", 40);
  Slot(19) = Make("SWORD");
  Slot(20) = Make("ARROW", 45);
  CItemInstance* hand = Make("ARROW", 20);
  ASSERT_EQ(Swap(hand, kAny, 65535, 1), 1u);
  EXPECT_EQ(Slot(18)->GetUsageCount(0), 50);
  EXPECT_EQ(Slot(20)->GetUsageCount(0), 50);
  ASSERT_NE(Slot(21), nullptr);
  EXPECT_EQ(Slot(21)->GetUsageCount(0), 5);
  EXPECT_EQ(hand, nullptr);

  // A stack that fits ends the walk there.
  Slot(18)->SetUsageCount(0, 30);
  hand = Make("ARROW", 15);
  ASSERT_EQ(Swap(hand, kAny, 65535, 1), 1u);
  EXPECT_EQ(Slot(18)->GetUsageCount(0), 45);
  EXPECT_EQ(hand, nullptr);
  EXPECT_EQ(game->m_deferredItems.size(), 1u);  // the emptied hand item
}

TEST_F(ItemMoves, MoveAsideAndTheGroundPile) {
  Slot(18) = Make("SWORD");
  CItemInstance* hand = Make("POTION");
  CItemInstance* potion = hand;
  ASSERT_EQ(Swap(hand, 18, 65535, 0, 1), 1u);
  EXPECT_EQ(Slot(19), potion);  // the first free slot
  EXPECT_EQ(hand, nullptr);

  FillBackpack();
  hand = Make("POTION");
  CItemInstance* occupant = Slot(18);
  EXPECT_EQ(Swap(hand, 18, 65535, 0, 1), 0u);
  EXPECT_EQ(Slot(18), nullptr);  // dropped on the ground
  EXPECT_NE(hand, nullptr);      // the hand keeps its item
  const int32_t pile = game->FindOrCreateGroundPile(c->m_id);
  auto* ground = dynamic_cast<CGameContainer*>(ResolveObject(pile));
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->m_containerType, CGameContainer::kGroundPile);
  EXPECT_EQ(ground->m_bounds, CRect(32, 24, 49, 37));  // around (40, 30)
  EXPECT_EQ(ground->m_items.size(), 1u);
  EXPECT_EQ(game->GetContainerItemCount(pile), 1u);
  EXPECT_EQ(game->GetContainerType(pile), CGameContainer::kGroundPile);
  EXPECT_EQ(game->FindOrCreateGroundPile(c->m_id), pile);  // found again, not made twice
  EXPECT_EQ(game->m_deferredItems.back().get(), occupant);
  EXPECT_EQ(game->GetContainerType(123456), 0xFFFF);

  Slot(18) = Make("SWORD");
  EXPECT_EQ(Swap(hand, kAny), 0u);  // no room, nothing to move aside
  EXPECT_EQ(strref, 0xF0003Au);
}

TEST_F(ItemMoves, RefusalsLeaveEverythingWhereItWas) {
  CItemInstance* hand = Make("SWORD");
  EXPECT_EQ(Swap(hand, 5), 0u);
  EXPECT_EQ(strref, 0xF00028u);
  EXPECT_EQ(game->SwapInventorySlotItem(4, hand, 18, strref, 1, 0, 0, 0), 0u);
  EXPECT_EQ(strref, 0xF00047u);
  Slot(18) = Make("STUCK");
  EXPECT_EQ(Swap(hand, 18), 0u);
  EXPECT_EQ(strref, 0xF0002Eu);
  EXPECT_EQ(hand->GetResRef(), CResRef("SWORD"));

  // A bag refuses another bag, and items past its capacity (a stack counts
  // by its quantity).
  CItemInstance* bag = Make("BAG");
  Slot(20) = bag;
  hand = Make("BAG");
  EXPECT_EQ(Swap(hand, 20), 0u);
  EXPECT_EQ(strref, 0xF00340u);
  hand = Make("POTION", 5);
  EXPECT_EQ(Swap(hand, 20), 0u);
  EXPECT_EQ(strref, 0xF0033Fu);
  EXPECT_EQ(Slot(20), bag);
  EXPECT_EQ(hand->GetUsageCount(0), 5);
  hand = Make("POTION", 4);
  EXPECT_EQ(Swap(hand, 20), 1u);  // 6 + 4 fits
  EXPECT_EQ(hand, nullptr);
  CStoreData store;
  store.Load(CResRef("BAG"));
  EXPECT_EQ(store.CountStock(), 10u);
}

TEST_F(ItemMoves, ForcedPlacementKeepsCriticalItems) {
  game->ForceItemInBackpack(Make("SWORD"), c->m_id);  // not critical: it goes
  EXPECT_EQ(game->m_deferredItems.size(), 1u);
  CItemInstance* crit = Make("CRIT");
  game->ForceItemInBackpack(crit, c->m_id);
  EXPECT_EQ(Slot(33), crit);  // the highest empty slot
  FillBackpack();
  Slot(25) = Make("CRIT");
  CItemInstance* crit2 = Make("CRIT");
  CItemInstance* displaced = Slot(32);
  game->ForceItemInBackpack(crit2, c->m_id);
  EXPECT_EQ(Slot(32), crit2);  // the highest item that is not critical gives way
  EXPECT_EQ(game->m_deferredItems.back().get(), displaced);
  for (int s = 18; s <= 33; ++s) Slot(s) = Make("CRIT");
  CItemInstance* crit3 = Make("CRIT");
  game->ForceItemInBackpack(crit3, c->m_id);
  EXPECT_EQ(game->m_deferredItems.back().get(), crit3);  // a full pack of critical items: destroyed
}

TEST_F(ItemMoves, SlotInfo) {
  Slot(18) = Make("ARROW", 12);
  CItemInstance* item = nullptr;
  uint32_t name = 0;
  CResRef icon, itemName;
  uint16_t count = 9;
  game->GetInventorySlotInfo(0, 18, item, name, icon, itemName, count);
  EXPECT_EQ(item, Slot(18));
  EXPECT_EQ(itemName, CResRef("ARROW"));
  EXPECT_EQ(count, 12);
  item = reinterpret_cast<CItemInstance*>(0x1);
  game->GetInventorySlotInfo(0, 39, item, name, icon, itemName, count);
  EXPECT_EQ(item, reinterpret_cast<CItemInstance*>(0x1));  // not written
  EXPECT_EQ(name, 0xFFFFFFFFu);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(game->FindFreeInventorySlot(0), 19);
  EXPECT_EQ(game->FindFreeInventorySlot(3), -1);
  EXPECT_EQ(game->GetNumWeaponSlots(3), 0);
}

// The container messages queued so far, oldest first.
std::vector<const CNetMessageContainerSetItem*> SetItemMessages(const CNetMessageQueue& queue) {
  std::vector<const CNetMessageContainerSetItem*> out;
  for (const auto& m : queue.m_queued)
    if (auto* set = dynamic_cast<const CNetMessageContainerSetItem*>(m.get())) out.push_back(set);
  return out;
}

TEST_F(ItemMoves, ContainerSwapsTakeSplitMergeAndExchange) {
  CGameContainer* chest = b->Container(100, 100);
  chest->m_items.emplace_back(new CItemInstance(CResRef("ARROW"), 40, 0, 0, 700, 0x9));
  chest->m_items.emplace_back(new CItemInstance(CResRef("POTION"), 2, 0, 0, 0, 1));
  auto swap = [&](CItemInstance*& hand, uint16_t slot, uint16_t count = 65535) {
    strref = 0;
    const uint32_t r = game->SwapContainerItem(chest->m_id, slot, hand, strref, count, 0);
    Own(hand);
    return r;
  };

  // 10 of 40: a new stack with only the identified bit; no message.
  CItemInstance* hand = nullptr;
  ASSERT_EQ(swap(hand, 0, 10), 1u);
  EXPECT_EQ(strref, 0xFFFFFFFFu);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->GetUsageCount(0), 10);
  EXPECT_EQ(hand->GetFlags(), 1u);
  EXPECT_EQ(chest->m_items[0]->GetUsageCount(0), 30);
  EXPECT_TRUE(SetItemMessages(queue).empty());

  // 30 onto 40 of at most 50 moves 10; the earlier expiry stays.
  chest->m_items[0]->SetUsageCount(0, 40);
  chest->m_items[0]->SetFlags(1);
  hand->SetUsageCount(0, 30);
  hand->SetExpiry(300);
  ASSERT_EQ(swap(hand, 0), 1u);
  EXPECT_EQ(chest->m_items[0]->GetUsageCount(0), 50);
  EXPECT_EQ(chest->m_items[0]->GetWear(), 300);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->GetUsageCount(0), 20);
  // A full stack takes nothing and exchanges nothing.
  ASSERT_EQ(swap(hand, 0), 1u);
  EXPECT_EQ(hand->GetUsageCount(0), 20);
  EXPECT_EQ(chest->m_items[0]->GetUsageCount(0), 50);
  EXPECT_TRUE(SetItemMessages(queue).empty());

  // Arrows onto the potion: the container keeps a copy, the hand's object
  // leaves play at the end of the frame and the hand holds the potion.
  CItemInstance* potion = chest->m_items[1].get();
  CItemInstance* arrows = hand;
  ASSERT_EQ(swap(hand, 1), 1u);
  EXPECT_EQ(hand, potion);
  ASSERT_NE(chest->m_items[1], nullptr);
  EXPECT_NE(chest->m_items[1].get(), arrows);
  EXPECT_EQ(chest->m_items[1]->GetItemName(), CResRef("ARROW"));
  EXPECT_EQ(chest->m_items[1]->GetUsageCount(0), 20);
  EXPECT_EQ(game->m_deferredItems.back().get(), arrows);
  auto sets = SetItemMessages(queue);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]->m_item, CResRef("ARROW"));
  EXPECT_EQ(sets[0]->m_charges[0], 20);
  EXPECT_EQ(sets[0]->m_slot, 1);

  // Slot 32767 appends; the whole stack (65535) takes the object itself and
  // tells the others the slot is empty.
  ASSERT_EQ(swap(hand, 32767), 1u);
  EXPECT_EQ(hand, nullptr);
  ASSERT_EQ(chest->m_items.size(), 3u);
  CItemInstance* whole = chest->m_items[0].get();
  ASSERT_EQ(swap(hand, 0), 1u);
  EXPECT_EQ(hand, whole);
  EXPECT_EQ(chest->m_items[0], nullptr);  // emptied, compacted when the panel closes
  sets = SetItemMessages(queue);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_FALSE(sets[2]->m_item.IsValid());
  EXPECT_EQ(sets[2]->m_slot, 0);
  game->CompactContainer(chest->m_id);
  EXPECT_EQ(chest->m_items.size(), 2u);

  // Nothing on either side changes nothing; an unknown container answers 0
  // and leaves the out word alone.
  CItemInstance* none = nullptr;
  EXPECT_EQ(swap(none, 5), 1u);
  EXPECT_EQ(chest->m_items.size(), 2u);
  strref = 77;
  EXPECT_EQ(game->SwapContainerItem(123456, 0, hand, strref, 65535, 0), 0u);
  EXPECT_EQ(strref, 77u);
}

TEST_F(ItemMoves, ContainerSlotInfoAndItemsWithoutFiles) {
  CGameContainer* chest = b->Container(100, 100);
  chest->m_items.emplace_back(new CItemInstance(CResRef("ARROW"), 12, 0, 0, 0, 1));
  chest->m_items.emplace_back(new CItemInstance(CResRef("SWORD"), 0, 0, 0, 0, 1));
  chest->m_items.emplace_back(new CItemInstance(CResRef("NOFILE"), 3, 0, 0, 0, 0));
  CItemInstance* item = nullptr;
  uint32_t name = 0;
  CResRef icon, itemName;
  uint16_t count = 9;
  struct Row {
    uint16_t slot;
    const char* name;
    uint16_t count;
  } rows[] = {{0, "ARROW", 12}, {1, "SWORD", 0}, {2, "NOFILE", 0}, {3, "", 0}};
  for (const Row& r : rows) {
    game->GetContainerSlotInfo(chest->m_id, r.slot, item, name, icon, itemName, count);
    EXPECT_EQ(item, r.slot < 3 ? chest->m_items[r.slot].get() : nullptr) << r.slot;
    EXPECT_EQ(itemName, CResRef(r.name)) << r.slot;
    EXPECT_EQ(count, r.count) << r.slot;
  }
  item = reinterpret_cast<CItemInstance*>(0x1);
  game->GetContainerSlotInfo(123456, 0, item, name, icon, itemName, count);
  EXPECT_EQ(item, reinterpret_cast<CItemInstance*>(0x1));  // not written
  EXPECT_EQ(name, 0xFFFFFFFFu);

  // An item whose file is missing goes to the hand and back under its own
  // name, and never merges with another such item.
  CItemInstance* hand = nullptr;
  ASSERT_EQ(game->SwapContainerItem(chest->m_id, 2, hand, strref, 65535, 0), 1u);
  Own(hand);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->GetItemName(), CResRef("NOFILE"));
  chest->m_items[2].reset(new CItemInstance(CResRef("OTHER"), 1, 0, 0, 0, 0));
  ASSERT_EQ(game->SwapContainerItem(chest->m_id, 2, hand, strref, 65535, 0), 1u);
  Own(hand);
  EXPECT_EQ(chest->m_items[2]->GetItemName(), CResRef("NOFILE"));
  ItemFileRecord kept;
  chest->m_items[2]->GetFileRecord(kept);
  EXPECT_EQ(kept.usage[0], 3);  // saved as it was read
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->GetItemName(), CResRef("OTHER"));
}

template <typename T>
std::vector<const T*> QueuedOf(const CNetMessageQueue& queue) {
  std::vector<const T*> out;
  for (const auto& m : queue.m_queued)
    if (auto* t = dynamic_cast<const T*>(m.get())) out.push_back(t);
  return out;
}

struct Voiced : StubCreature {
  void PlaySoundSetEvent(int32_t kind, bool showText, bool pulse, bool force) override {
    (void)force;
    events.push_back(kind * 100 + showText * 10 + pulse);
  }
  std::vector<int32_t> events;
};

TEST_F(ItemMoves, TheOwnerStatesTheEquipmentAndAFullPackComplains) {
  // Alone there is no one to tell.
  CItemInstance* hand = Make("ARROW", 40);
  ASSERT_EQ(Swap(hand, 18), 1u);
  EXPECT_TRUE(QueuedOf<CNetMessageSpriteEquipment>(queue).empty());

  // In a session, the machine that controls the creature states all its
  // slots after an exchange, a bag's intake and a forced placement.
  TestServices services;
  services.SetRole(1);
  services.session.m_nLocalPlayerId = 0;
  c->m_remotePlayerId = 0;
  Slot(2) = Make("SWORD");
  c->m_selectedWeapon = 35;
  c->m_selectedWeaponAbility = 1;
  hand = nullptr;
  ASSERT_EQ(Swap(hand, 18, 15), 1u);
  auto stated = QueuedOf<CNetMessageSpriteEquipment>(queue);
  ASSERT_EQ(stated.size(), 1u);
  EXPECT_EQ(stated[0]->m_target, c->m_id);
  EXPECT_EQ(stated[0]->m_selectedSlot, 35);
  EXPECT_EQ(stated[0]->m_selectedAbility, 1);
  ASSERT_EQ(stated[0]->m_items.size(), 2u);
  EXPECT_EQ(stated[0]->m_items[0].slot, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stated[0]->m_items[1].name), 5), "ARROW");
  EXPECT_EQ(stated[0]->m_items[1].slot, 18);
  EXPECT_EQ(stated[0]->m_items[1].usage[0], 25);  // the stack left after 15 went to the hand
  Slot(20) = Make("BAG");
  CItemInstance* potion = Make("POTION", 1);
  ASSERT_EQ(Swap(potion, 20), 1u);
  game->ForceItemInBackpack(Make("CRIT"), c->m_id);
  EXPECT_EQ(QueuedOf<CNetMessageSpriteEquipment>(queue).size(), 3u);
  // Controlled elsewhere, the owner states it, not this machine.
  services.session.m_nLocalPlayerId = 4;
  game->ForceItemInBackpack(Make("CRIT"), c->m_id);
  EXPECT_EQ(QueuedOf<CNetMessageSpriteEquipment>(queue).size(), 3u);
  services.session.m_nLocalPlayerId = 0;

  // No room and nothing to move aside: the creature says so on every machine.
  FillBackpack();
  CItemInstance* more = Make("SWORD");
  EXPECT_EQ(Swap(more, kAny), 0u);
  auto voices = QueuedOf<CNetMessageSpriteSoundEvent>(queue);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0]->m_target, c->m_id);
  EXPECT_EQ(voices[0]->GetCategory(), 4);
  Voiced* speaker = b->Place(std::make_unique<Voiced>(), 50, 50, 0);
  CNetMessageSpriteSoundEvent(speaker->m_id, voices[0]->m_event, voices[0]->m_first, voices[0]->m_second).Run();
  EXPECT_EQ(speaker->events, std::vector<int32_t>{4010});
  CNetMessageSpriteSoundEvent(123456, 40, 1, 0).Run();  // no such creature: nothing
}

TEST(ItemSwapPackets, TheReaderTakesOnlyWellFormedRequests) {
  ItemSwapRequest q;
  q.operation = 'g';
  q.owner = 2;
  q.object = 7;
  q.slot = 18;
  q.count = 5;
  q.hasItem = true;
  q.nameLength = 5;
  std::memcpy(q.name, "ARROW", 5);
  q.item.usage[0] = 40;
  q.item.flags = 1;
  q.autoStack = 1;
  const std::vector<uint8_t> good = BuildItemSwapRequest(q);
  ASSERT_EQ(good.size(), 29u + 5);
  ItemSwapRequest back;
  ASSERT_TRUE(ParseItemSwapRequest(good, back));
  EXPECT_EQ(back.item.usage[0], 40);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.item.name), 5), "ARROW");
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(ParseItemSwapRequest(std::span<const uint8_t>(good.data(), n), back)) << n;
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(ParseItemSwapRequest(longer, back));
  struct Mutation {
    size_t at;
    uint8_t value;
  } bad[] = {{0, 'x'}, {13, 2}, {14, 9}, {14, 0}, {16, 0}};  // operation, present byte, name length 9 and 0, a zero byte
  for (const Mutation& m : bad) {
    std::vector<uint8_t> b = good;
    b[m.at] = m.value;
    EXPECT_FALSE(ParseItemSwapRequest(b, back)) << m.at;
  }
  ItemSwapRequest bare;
  bare.operation = 'P';
  ASSERT_EQ(BuildItemSwapRequest(bare).size(), 16u);
  EXPECT_TRUE(ParseItemSwapRequest(BuildItemSwapRequest(bare), back));
  EXPECT_FALSE(back.hasItem);
}

TEST_F(ItemMoves, TheOwnerAnswersOnlyRequestsMeantForIt) {
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  session.m_bHosting = 1;
  session.m_nLocalPlayerId = 2;
  CNetMessageHandler handler;
  CScreenWorld world;
  GameServices s{&session, &handler, &world};
  SetGameServicesForTest(&s);
  // The inventory screen shows its member afresh after each exchange done
  // here for another machine, and only then.
  struct Shown : IInventoryCursor {
    void UpdateCharacter() override { ++refreshed; }
    int refreshed = 0;
  } shown;
  SetInventoryCursor(&shown);
  struct Restore {
    ~Restore() {
      SetGameServicesForTest(nullptr);
      SetInventoryCursor(nullptr);
    }
  } restore;
  c->m_remotePlayerId = 2;  // controlled here
  Slot(18) = Make("ARROW", 40);
  ItemSwapRequest q;
  q.operation = 'g';
  q.owner = 3;  // another machine
  q.object = uint32_t(c->m_id);
  q.slot = 18;
  q.count = 10;
  EXPECT_EQ(OnItemSwapRequest(*game, 1, BuildItemSwapRequest(q)), 0u);
  EXPECT_EQ(Slot(18)->GetUsageCount(0), 40);
  EXPECT_EQ(shown.refreshed, 0);
  q.owner = 2;
  EXPECT_EQ(OnItemSwapRequest(*game, 1, BuildItemSwapRequest(q)), 1u);
  EXPECT_EQ(Slot(18)->GetUsageCount(0), 30);
  EXPECT_EQ(shown.refreshed, 1);
  ASSERT_EQ(handler.m_itemSwapPackets.size(), 2u);
  const std::vector<uint8_t>& answer = handler.m_itemSwapPackets[1].second;
  ASSERT_EQ(answer.size(), 2u + 13 + 5 + 4);
  EXPECT_EQ(answer[0], 1);     // success
  EXPECT_EQ(answer[1], 1);     // a hand item comes back
  EXPECT_EQ(answer[2], 5);     // "ARROW"
  EXPECT_EQ(answer[8], 10);    // its count
  // The refused one answers success 0 and result -1 alone.
  EXPECT_EQ(handler.m_itemSwapPackets[0].second, (std::vector<uint8_t>{0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(OnItemSwapRequest(*game, 1, std::vector<uint8_t>(15, 0)), 0u);
  EXPECT_EQ(shown.refreshed, 1);

  // A container controlled here: the request takes 10 of its arrows.
  CGameContainer* chest = b->Container(100, 100);
  chest->m_remotePlayerId = 2;
  chest->m_items.emplace_back(new CItemInstance(CResRef("ARROW"), 40, 0, 0, 0, 1));
  q.operation = 'G';
  q.object = uint32_t(chest->m_id);
  q.slot = 0;
  EXPECT_EQ(OnItemSwapRequest(*game, 1, BuildItemSwapRequest(q)), 1u);
  EXPECT_EQ(chest->m_items[0]->GetUsageCount(0), 30);
  ASSERT_EQ(handler.m_itemSwapPackets.size(), 4u);
  EXPECT_EQ(handler.m_itemSwapPackets[3].second[0], 1);
  EXPECT_EQ(handler.m_itemSwapPackets[3].second[8], 10);
  EXPECT_EQ(shown.refreshed, 2);
  // A member found but an exchange refused: nothing to show afresh.
  q.operation = 'g';
  q.object = uint32_t(c->m_id);
  q.slot = 99;
  EXPECT_EQ(OnItemSwapRequest(*game, 1, BuildItemSwapRequest(q)), 0u);
  EXPECT_EQ(shown.refreshed, 2);
}

// A creature read from its file keeps its items in its own equipment: an
// arrow stack goes into a chest and back, and the creature writes the same
// inventory as it read (a stack's other two counts read as at least 1, so
// the file holds them so).
TEST_F(ItemMoves, ACreatureFromItsFileMovesAStackIntoAChestAndBack) {
  const Bytes image = GenerateRecord("cre", R"({"items": [{"name": "ARROW", "usage": [40, 1, 1], "flags": 1,
      "wear": 300}, {"name": "SWORD", "flags": 1}], "slots": {"21": 0, "23": 1}})");  // backpack slots 18, 20
  ASSERT_FALSE(image.empty());
  auto reader = std::make_unique<CGameSprite>(image.data(), uint32_t(image.size()), 1, 0, 0, 0, 0x00FFFFFF, 30, 40,
                                              0, false);
  ASSERT_TRUE(game->AddCharacterToParty(reader->m_id, -1));
  CItemInstance* arrows = reader->m_equipment[18].get();
  ASSERT_NE(arrows, nullptr);
  EXPECT_EQ(arrows->GetUsageCount(0), 40);

  CGameContainer* chest = b->Container(100, 100);
  CItemInstance* hand = nullptr;
  ASSERT_EQ(game->SwapInventorySlotItem(1, hand, 18, strref, 65535, 0, 0, 0), 1u);
  EXPECT_EQ(hand, arrows);  // the creature's own object, handed over
  EXPECT_EQ(reader->m_equipment[18], nullptr);
  EXPECT_EQ(GetItemCreatureServices().Fields(*reader).slots[18], nullptr);
  ASSERT_EQ(game->SwapContainerItem(chest->m_id, uint16_t(kAny), hand, strref, 65535, 0), 1u);
  EXPECT_EQ(hand, nullptr);
  ASSERT_EQ(chest->m_items.size(), 1u);
  ASSERT_EQ(game->SwapContainerItem(chest->m_id, 0, hand, strref, 65535, 0), 1u);
  ASSERT_NE(hand, nullptr);
  EXPECT_TRUE(chest->m_items.empty() || chest->m_items[0] == nullptr);
  ASSERT_EQ(game->SwapInventorySlotItem(1, hand, 18, strref, 65535, 0, 0, 0), 1u);
  EXPECT_EQ(hand, nullptr);
  ASSERT_NE(reader->m_equipment[18], nullptr);
  EXPECT_EQ(GetItemCreatureServices().Fields(*reader).slots[18], reader->m_equipment[18].get());

  uint8_t* written = nullptr;
  uint32_t size = 0;
  int16_t facing = 0;
  reader->Marshal(written, size, facing, true);
  EXPECT_EQ(Bytes(written, written + size), image);
  delete[] written;
  CObjectRegistry::Remove(reader->m_id);
  GetItemCreatureServices().Forget(*reader);
}

}  // namespace
}  // namespace vortan::testing
