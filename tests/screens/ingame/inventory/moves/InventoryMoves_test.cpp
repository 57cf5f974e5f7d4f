// The inventory's item moves over the game's exchanges: the quick buttons and selected weapon they keep, the full quiver, gold, reach, the worn-slot choice, stacking and the held item put back on leaving.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "area/GameContainer.h"
#include "creature/InventoryCursor.h"
#include "game/GameMenuInputHost.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/ingame/inventory/ScreenInventory.h"
#include "support/LogCapture.h"
#include "support/TestAppHost.h"
#include "ui/MenuInputHost.h"
#include "ui/exports/SheetFixture.h"

namespace vortan::testing {
namespace {

constexpr int32_t kWeapon1 = 35, kQuiver1 = 11, kPackFirst = 18, kPackLast = 33;

// The sheet's world with a party of `members`, the screen showing the first.
struct Moves : ::testing::Test {
  SheetWorld w;
  CScreenInventory screen;
  std::vector<SheetCreature*> party;

  // Every item here can be taken out of its slot (item flag 4).
  Moves() {
    AttachWeapon("U8ARROW", R"({"type": 5, "name": 330, "ident_name": 430, "max_stack": 40, "icon": "U8ARRICN",
        "flags": 4, "abilities": [{"type": 2, "location": 1, "launcher": 1}]})");
    AttachWeapon("MISC07", R"({"type": 0, "name": 331, "ident_name": 431, "max_stack": 5000, "flags": 4,
        "abilities": []})");
    AttachWeapon("U8POTN", R"({"type": 9, "name": 332, "ident_name": 432, "max_stack": 10, "flags": 4,
        "abilities": [{"type": 3, "location": 3}]})");
    AttachWeapon("U8SWORD", R"({"type": 20, "name": 334, "ident_name": 434, "flags": 4, "proficiency": 89,
        "abilities": [{"type": 1, "location": 1, "dice_sides": 8, "dice_count": 1}]})");
    AttachWeapon("U8RING", R"({"type": 10, "name": 335, "ident_name": 435, "flags": 4, "abilities": []})");
    AttachWeapon("U8PLATE", R"({"type": 2, "name": 336, "ident_name": 436, "flags": 4, "abilities": []})");
    AttachWeapon("U8SHLD", R"({"type": 12, "name": 337, "ident_name": 437, "flags": 4, "abilities": []})");
    AttachWeapon("U8BOW", R"({"type": 15, "name": 339, "ident_name": 439, "flags": 6, "proficiency": 104,
        "abilities": [{"type": 4, "location": 1, "launcher": 1}]})");
    AttachWeapon("U8BOLT", R"({"type": 31, "name": 338, "ident_name": 438, "max_stack": 40, "flags": 4,
        "abilities": [{"type": 2, "location": 3, "launcher": 2}]})");
    // Every type may go where its own rules put it.
    w.Table(RuleTable::ITEMTYPE, "2DA V1.0\n-1\n SLOT\n");
    // Every class has its four weapon slots.
    w.Table(RuleTable::NUMWSLOT, "2DA V1.0\n4\n SLOTS\n");
  }
  ~Moves() override {
    screen.SetCursorItem(nullptr);
    for (int p = 0; p < 6; ++p) w.game.m_characterSlots[p] = w.game.m_portraitOrder[p] = -1;
    w.game.m_nPartySize = 0;
  }
  void Party(int n) {
    for (int p = 0; p < n; ++p) {
      SheetCreature* c = w.MakeSheet();
      StateWorld::Rebuild(*c);
      party.push_back(c);
      w.game.m_characterSlots[p] = w.game.m_portraitOrder[p] = c->m_id;
    }
    w.game.m_nPartySize = int16_t(n);
    screen.SetSelectedPartySlot(0);
  }
  static CItemInstance* Item(const char* name, uint16_t uses = 0, uint32_t flags = 1) {
    return new CItemInstance(CResRef(name), uses, 0, 0, 0, flags);
  }
  void HoldItem(const char* name, uint16_t uses = 0, int32_t owner = -1, int32_t from = -1) {
    screen.SetCursorItem(std::unique_ptr<CItemInstance>(Item(name, uses)));
    screen.m_nHeldOwner = owner;
    screen.m_nHeldFromSlot = from;
  }
  static void Put(CGameSprite& c, int32_t slot, const char* name, uint16_t uses = 0) {
    c.m_equipment[slot].reset(name != nullptr ? Item(name, uses) : nullptr);
    c.SyncItemFields();
  }
  static void FillBackpack(CGameSprite& c) {
    for (int s = kPackFirst; s <= kPackLast; ++s) Put(c, s, "U8RING");
  }
  // The line the screen shows under the items (the sheet's talk table
  // reads engine string 0xF00000 + n as "#F<hex>").
  static std::string ErrorText() {
    lua_State* L = LuaState();
    lua_getglobal(L, "TEXT_inventoryError");
    std::string out = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "<none>";
    lua_pop(L, 1);
    return out;
  }
  static void SetErrorText(const char* text) {
    lua_pushstring(LuaState(), text);
    lua_setglobal(LuaState(), "TEXT_inventoryError");
  }
};

// A drag from a menu slot goes through the game's menu host to the screen,
// which runs its own exchange by its own slot numbers: a count takes part
// of a stack, none takes all of it, and the slot's rules hold as for a
// click (the fist when the selected weapon leaves).
TEST_F(Moves, ADragFromAMenuSlotIsTheScreensExchangeOfThatSlot) {
  Party(1);
  SheetCreature& m = *party[0];
  ASSERT_EQ(&InventoryCursor(), &screen);
  InstallGameMenuInputHost();
  Put(m, kPackFirst + 2, "U8ARROW", 20);
  ui::UiCursorItem held = ui::MenuInputHost().PickUpInventorySlot(32, 5);
  ASSERT_TRUE(held.present);
  EXPECT_EQ(held.firstCharges, 5);
  ASSERT_NE(screen.m_pHeldItem, nullptr);
  EXPECT_EQ(screen.m_pHeldItem->GetUsageCount(0), 5);
  EXPECT_EQ(m.m_equipment[kPackFirst + 2]->GetUsageCount(0), 15);
  EXPECT_EQ(screen.m_nHeldOwner, 0);
  EXPECT_EQ(screen.m_nHeldFromSlot, 32);
  // Dropped on the first quiver (screen slot 15) by the same numbering.
  EXPECT_TRUE(screen.SwapSlot(15, 1, 0xFFFF, 0));
  ASSERT_NE(m.m_equipment[kQuiver1], nullptr);
  EXPECT_EQ(m.m_equipment[kQuiver1]->GetUsageCount(0), 5);

  struct Case {
    int32_t count;  // what the menu asks for
    uint16_t held;  // what the screen then holds of the remaining 15
  } const cases[] = {{0, 15}, {-1, 15}, {0xFFFF, 15}, {15, 15}, {14, 14}, {1, 1}};
  for (const Case& c : cases) {
    Put(m, kPackFirst + 2, "U8ARROW", 15);
    screen.SetCursorItem(nullptr);
    held = ui::MenuInputHost().PickUpInventorySlot(32, c.count);
    ASSERT_TRUE(held.present) << c.count;
    EXPECT_EQ(screen.m_pHeldItem->GetUsageCount(0), c.held) << c.count;
  }
  screen.SetCursorItem(nullptr);

  // The selected weapon dragged out of weapon slot 1: the fist is readied.
  HoldItem("U8SWORD");
  ASSERT_TRUE(screen.SwapSlot(1, 1, 0xFFFF, 0));
  ASSERT_EQ(m.m_selectedWeapon, kWeapon1);
  held = ui::MenuInputHost().PickUpInventorySlot(1, 0);
  ASSERT_TRUE(held.present);
  EXPECT_EQ(m.m_equipment[kWeapon1], nullptr);
  EXPECT_EQ(m.m_selectedWeapon, CGameSprite::kSlotFist);
  // A slot with nothing in it, and a number the screen lacks, start no drag.
  screen.SetCursorItem(nullptr);
  EXPECT_FALSE(ui::MenuInputHost().PickUpInventorySlot(2, 0).present);
  Put(m, kPackFirst, "U8RING");
  EXPECT_FALSE(ui::MenuInputHost().PickUpInventorySlot(kPackFirst, 0).present) << "an equipment number is not a screen slot";
  EXPECT_NE(m.m_equipment[kPackFirst], nullptr);
  RemoveGameMenuInputHost();
}

// Without the screen the menus' host reads the same screen numbers, mapped
// to the creature's slots by the application.
TEST_F(Moves, WithoutTheScreenTheHostPicksUpByTheSameNumbers) {
  Party(1);
  SheetCreature& m = *party[0];
  struct SlotMapHost : TestAppHost {
    int32_t InventorySlotOfScreenSlot(int32_t screenSlot) override {
      return CScreenInventory::GetInventorySlotOfDollSlot(screenSlot);
    }
  } host;
  SetInventoryCursor(nullptr);
  InstallGameMenuInputHost();
  Put(m, kPackFirst + 2, "U8ARROW", 20);
  const ui::UiCursorItem held = ui::MenuInputHost().PickUpInventorySlot(32, 5);
  ASSERT_TRUE(held.present);
  EXPECT_EQ(held.firstCharges, 5);
  EXPECT_EQ(m.m_equipment[kPackFirst + 2]->GetUsageCount(0), 15);
  InventoryCursor().SetCursorItem(nullptr);
  RemoveGameMenuInputHost();
  SetInventoryCursor(&screen);
}

// The refusals' lines: a portrait in another area is out of reach, a dead
// member cannot take the item, a full backpack is full; a full quiver
// refuses more of its ammunition without a word.
TEST_F(Moves, RefusedMovesShowTheirLines) {
  AreaBuilder elsewhere;
  Party(2);
  SheetCreature& owner = *party[0];
  SheetCreature& other = *party[1];
  CGameArea* home = other.m_pArea;
  struct Case {
    const char* what;
    int32_t portrait;
    bool otherArea, otherDead, ownerFull;
    const char* line;
  } const cases[] = {
      {"another area", 1, true, false, false, "#F00383"},
      {"dead, out of reach", 1, false, true, false, "#F00382"},
      {"the owner's full backpack", 0, false, false, true, "#F0003A"},
  };
  for (const Case& c : cases) {
    other.m_pArea = c.otherArea ? elsewhere.area.get() : home;
    if (c.otherDead) other.GetLiveStats().m_nState |= 0x800;
    if (c.ownerFull) FillBackpack(owner);
    SetErrorText("");
    HoldItem("U8SWORD", 0, 0, 30);
    EXPECT_FALSE(screen.SwapWithPortrait(c.portrait, 1)) << c.what;
    EXPECT_EQ(ErrorText(), c.line) << c.what;
    // Without errors asked for, nothing is shown.
    SetErrorText("");
    EXPECT_FALSE(screen.SwapWithPortrait(c.portrait, 0)) << c.what;
    EXPECT_EQ(ErrorText(), "") << c.what;
    other.GetLiveStats().m_nState &= ~0x800u;
    for (int s = kPackFirst; s <= kPackLast; ++s) Put(owner, s, nullptr);
  }
  other.m_pArea = home;
  // The owner's own portrait when dead.
  owner.GetLiveStats().m_nState |= 0x800;
  HoldItem("U8SWORD", 0, 0, 30);
  EXPECT_FALSE(screen.SwapWithPortrait(0, 1));
  EXPECT_EQ(ErrorText(), "#F00382");
  owner.GetLiveStats().m_nState &= ~0x800u;
  // A slot of a member out of reach of the item's owner in another area.
  other.m_pArea = elsewhere.area.get();
  HoldItem("U8SWORD", 0, 1, 30);
  SetErrorText("");
  EXPECT_FALSE(screen.SwapSlot(30, 1, 0xFFFF, 0));
  EXPECT_EQ(ErrorText(), "#F00383");
  EXPECT_EQ(owner.m_equipment[kPackFirst], nullptr);
  other.m_pArea = home;
  // The full quiver: refused, and the line left as it was.
  Put(owner, kQuiver1, "U8ARROW", 40);
  HoldItem("U8ARROW", 30);
  SetErrorText("before");
  EXPECT_FALSE(screen.SwapSlot(15, 1, 0xFFFF, 0));
  EXPECT_EQ(ErrorText(), "before");
}

TEST_F(Moves, AWeaponPutInBecomesTheSelectedWeaponWithItsFirstAbility) {
  Party(1);
  SheetCreature& m = *party[0];
  HoldItem("U8SWORD");
  ASSERT_TRUE(screen.SwapSlot(1, 1, 0xFFFF, 0));
  EXPECT_EQ(screen.m_pHeldItem, nullptr);
  ASSERT_NE(m.m_equipment[kWeapon1], nullptr);
  EXPECT_EQ(m.m_selectedWeapon, kWeapon1);
  EXPECT_EQ(m.m_quickWeapons[0].m_slot, kWeapon1);
  EXPECT_EQ(m.m_quickWeapons[0].m_index, 0);
  EXPECT_EQ(m.m_quickWeapons[0].m_resource, CResRef("U8SWORD"));
  EXPECT_EQ(screen.m_nHeldOwner, -1);

  // Taken out again while selected: the fist, and an empty quick weapon.
  ASSERT_TRUE(screen.SwapSlot(1, 1, 0xFFFF, 0));
  ASSERT_NE(screen.m_pHeldItem, nullptr);
  EXPECT_EQ(m.m_equipment[kWeapon1], nullptr);
  EXPECT_EQ(m.m_selectedWeapon, CGameSprite::kSlotFist);
  EXPECT_EQ(m.m_quickWeapons[0].m_kind, 0xFFFF);
  EXPECT_EQ(screen.m_nHeldOwner, 0);
  EXPECT_EQ(screen.m_nHeldFromSlot, 1);
}

// A bow fires what its quivers hold: its quick weapon is the arrows' first
// ability through it.
TEST_F(Moves, ABowPutInBecomesTheSelectedWeaponWithItsFirstAbility) {
  Party(1);
  SheetCreature& m = *party[0];
  Put(m, kQuiver1, "U8ARROW", 20);
  HoldItem("U8BOW");
  ASSERT_TRUE(screen.SwapSlot(1, 1, 0xFFFF, 0));
  // The creature readies a launcher by the ammunition it shoots.
  EXPECT_EQ(m.m_selectedWeapon, kQuiver1);
  EXPECT_NE(m.m_quickWeapons[0].m_kind, 0xFFFF);
  EXPECT_EQ(m.m_quickWeapons[0].m_name, int32_t(m.m_equipment[kQuiver1]->GetName()));
}

TEST_F(Moves, MoreOfTheSameAmmunitionOnAFullQuiverIsRefused) {
  Party(1);
  SheetCreature& m = *party[0];
  Put(m, kQuiver1, "U8ARROW", 40);
  HoldItem("U8ARROW", 30);
  EXPECT_FALSE(screen.SwapSlot(15, 1, 0xFFFF, 0));
  ASSERT_NE(screen.m_pHeldItem, nullptr);
  EXPECT_EQ(screen.m_pHeldItem->GetUsageCount(0), 30);
  EXPECT_EQ(m.m_equipment[kQuiver1]->GetUsageCount(0), 40);
  // One short of full, the stack takes what fits.
  m.m_equipment[kQuiver1]->SetUsageCount(0, 39);
  EXPECT_TRUE(screen.SwapSlot(15, 1, 0xFFFF, 0));
  EXPECT_EQ(m.m_equipment[kQuiver1]->GetUsageCount(0), 40);
}

TEST_F(Moves, GoldInTheHandBecomesPartyGold) {
  Party(1);
  SheetCreature& m = *party[0];
  w.game.m_nPartyGold = 10;
  // Refused by a weapon slot, the gold still goes to the party, and no
  // origin is left behind for the next item's reach.
  HoldItem("MISC07", 25, 0, 30);
  EXPECT_FALSE(screen.SwapSlot(1, 1, 0xFFFF, 0));
  EXPECT_EQ(screen.m_pHeldItem, nullptr);
  EXPECT_EQ(w.game.m_nPartyGold, 35u);
  EXPECT_EQ(screen.m_nHeldOwner, -1);
  EXPECT_EQ(screen.m_nHeldFromSlot, -1);
  // Taken from the backpack it goes there at once.
  Put(m, kPackFirst, "MISC07", 7);
  EXPECT_TRUE(screen.SwapSlot(30, 1, 0xFFFF, 0));
  EXPECT_EQ(screen.m_pHeldItem, nullptr);
  EXPECT_EQ(m.m_equipment[kPackFirst], nullptr);
  EXPECT_EQ(w.game.m_nPartyGold, 42u);
  EXPECT_EQ(screen.m_nHeldOwner, -1);
}

TEST_F(Moves, SlotAndPortraitNumbersOutsideTheTablesTakeNothing) {
  Party(2);
  Put(*party[0], kPackFirst, "U8RING");
  for (int32_t slot : {-1, 0, 8, 10, 18, 20, 27, 29, 46, 67, 76, 1000}) {
    EXPECT_FALSE(screen.SwapSlot(slot, 1, 0xFFFF, 0)) << slot;
    EXPECT_EQ(screen.m_pHeldItem, nullptr) << slot;
  }
  HoldItem("U8RING");
  for (int32_t portrait : {-1, 2, 6, 99}) {
    EXPECT_FALSE(screen.SwapWithPortrait(portrait, 1)) << portrait;
    EXPECT_NE(screen.m_pHeldItem, nullptr) << portrait;
  }
}

TEST_F(Moves, APortraitTakesTheItemOnlyWithinReachAndAlive) {
  AreaBuilder elsewhere;
  Party(3);
  SheetCreature& owner = *party[0];
  SheetCreature& far = *party[2];
  struct Case {
    CPoint at;      // the second member's place; the owner stands at (100, 100)
    bool otherArea;
    bool dead;
    bool taken;
  };
  // 512 across, or 384 down (weighing 4/3), is just within reach.
  const Case cases[] = {{{612, 100}, false, false, true}, {{613, 100}, false, false, false},
                        {{100, 484}, false, false, true}, {{100, 485}, false, false, false},
                        {{100, 100}, true, false, false}, {{100, 100}, false, true, false}};
  for (const Case& c : cases) {
    SheetCreature& other = *party[1];
    other.m_pos = c.at;
    CGameArea* home = other.m_pArea;
    if (c.otherArea) other.m_pArea = elsewhere.area.get();
    if (c.dead) other.GetLiveStats().m_nState |= 0x800;
    HoldItem("U8RING", 0, 0, 30);
    EXPECT_EQ(screen.SwapWithPortrait(1, 1), c.taken) << c.at.x << "," << c.at.y;
    EXPECT_EQ(screen.m_pHeldItem == nullptr, c.taken);
    if (c.taken) {
      EXPECT_EQ(screen.m_nHeldOwner, -1);
    }
    other.m_pArea = home;
    other.GetLiveStats().m_nState &= ~0x800u;
    for (int s = kPackFirst; s <= kPackLast; ++s) Put(other, s, nullptr);
  }
  (void)owner;
  // The owner's own portrait: its first free slot, refused when full.
  HoldItem("U8RING", 0, 0, 30);
  EXPECT_TRUE(screen.SwapWithPortrait(0, 1));
  FillBackpack(owner);
  HoldItem("U8RING", 0, 0, 30);
  EXPECT_FALSE(screen.SwapWithPortrait(0, 1));
  // An item from no one reaches anyone.
  far.m_pos = CPoint(5000, 5000);
  HoldItem("U8RING");
  EXPECT_TRUE(screen.SwapWithPortrait(2, 1));
}

TEST_F(Moves, TheWornSlotByItemType) {
  Party(1);
  SheetCreature& m = *party[0];
  struct Case {
    const char* item;
    int32_t slot;
  };
  // Plate (type 2) the armour, a ring (10) the first free ring, a shield
  // (12) the shield slot, arrows (5) the first free quiver, a potion (9)
  // the first free quick item.
  const Case cases[] = {{"U8PLATE", 11}, {"U8RING", 22}, {"U8SHLD", 26}, {"U8ARROW", 15}, {"U8POTN", 5}};
  for (const Case& c : cases) {
    HoldItem(c.item);
    EXPECT_EQ(screen.GetSlotForItem(), c.slot) << c.item;
  }
  Put(m, 7, "U8RING");
  HoldItem("U8RING");
  EXPECT_EQ(screen.GetSlotForItem(), 23);
  Put(m, 8, "U8RING");
  EXPECT_EQ(screen.GetSlotForItem(), 23) << "both full: the last tried";
  // Full quivers: the last one the arrows stack into, else the third.
  Put(m, 11, "U8ARROW", 40);
  Put(m, 12, "U8ARROW", 10);
  Put(m, 13, "U8BOLT", 10);
  HoldItem("U8ARROW", 5);
  EXPECT_EQ(screen.GetSlotForItem(), 16);
  m.m_equipment[12]->SetUsageCount(0, 40);
  EXPECT_EQ(screen.GetSlotForItem(), 17);
  screen.SetCursorItem(nullptr);
  EXPECT_EQ(screen.GetSlotForItem(), 0);
}

TEST_F(Moves, StackingNeedsTheSameIdentifiedItemBelowItsStack) {
  Party(1);
  SheetCreature& m = *party[0];
  struct Case {
    const char* there;
    uint16_t uses;
    uint32_t thereFlags, heldFlags;
    bool stacks;
  };
  const Case cases[] = {{nullptr, 0, 1, 1, true},    {"U8ARROW", 39, 1, 1, true}, {"U8ARROW", 40, 1, 1, false},
                        {"U8ARROW", 10, 0, 1, false}, {"U8ARROW", 10, 1, 3, false}, {"U8ARROW", 10, 1, 0, false},
                        {"U8BOLT", 10, 1, 1, false},  {"U8RING", 0, 1, 1, false}};
  for (const Case& c : cases) {
    Put(m, kQuiver1, c.there, c.uses);
    if (c.there != nullptr) m.m_equipment[kQuiver1]->SetFlags(c.thereFlags);
    HoldItem(c.there != nullptr && std::string(c.there) == "U8RING" ? "U8RING" : "U8ARROW", 5);
    screen.m_pHeldItem->SetFlags(c.heldFlags);
    EXPECT_EQ(screen.CanStackIntoSlot(15), c.stacks) << (c.there ? c.there : "empty") << " " << c.uses;
  }
}

TEST_F(Moves, LeavingPutsTheHeldItemBackElseTheBackpackElseTheGround) {
  Party(2);
  SheetCreature& m = *party[0];
  // Its slot is free again: back there.
  HoldItem("U8RING", 0, 0, 31);
  screen.ReturnHeldItem();
  EXPECT_EQ(screen.m_pHeldItem, nullptr);
  ASSERT_NE(m.m_equipment[19], nullptr);
  EXPECT_EQ(screen.m_nHeldOwner, -1);
  EXPECT_EQ(screen.m_nHeldFromSlot, -1);
  EXPECT_EQ(screen.m_bItemReturned, 1);
  // Its slot filled: the first free backpack slot.
  Put(m, 19, "U8RING");
  HoldItem("U8SWORD", 0, 0, 31);
  screen.ReturnHeldItem();
  ASSERT_NE(m.m_equipment[kPackFirst], nullptr);
  EXPECT_EQ(m.m_equipment[kPackFirst]->GetResRef(), CResRef("U8SWORD"));
  // A full backpack: the ground at the member's feet.
  FillBackpack(m);
  HoldItem("U8SWORD", 0, 0, 31);
  screen.m_nSelectedSlot = 1;  // another member shown: the owner acts
  screen.ReturnHeldItem();
  EXPECT_EQ(screen.m_pHeldItem, nullptr);
  EXPECT_EQ(screen.m_nSelectedSlot, 1);
  // The new pile joins the area's containers on its next update.
  std::vector<CGameContainer*> piles;
  for (CObjectIdList* list : {&m.m_pArea->m_layers[1], &m.m_pArea->m_pendingAdd[1]})
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;)
      if (auto* c = dynamic_cast<CGameContainer*>(ResolveObject(list->GetNext(pos)))) piles.push_back(c);
  ASSERT_EQ(piles.size(), 1u);
  ASSERT_EQ(piles[0]->m_items.size(), 1u);
  EXPECT_EQ(piles[0]->m_items[0]->GetResRef(), CResRef("U8SWORD"));
  EXPECT_EQ(piles[0]->GetPosition().x / 16, m.m_pos.x / 16);
  // An item from no member, with no member shown, goes back for the first
  // member: onto its ground, not into the other member's backpack.
  HoldItem("U8RING");
  screen.m_nSelectedSlot = -1;
  screen.ReturnHeldItem();
  EXPECT_EQ(screen.m_pHeldItem, nullptr);
  EXPECT_EQ(party[1]->m_equipment[kPackFirst], nullptr);
  size_t onGround = 0;
  for (CObjectIdList* list : {&m.m_pArea->m_layers[1], &m.m_pArea->m_pendingAdd[1]})
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;)
      if (auto* c = dynamic_cast<CGameContainer*>(ResolveObject(list->GetNext(pos)))) onGround += c->m_items.size();
  EXPECT_EQ(onGround, 2u);
}

// With no ground to drop it on, another member's backpack takes it before
// it leaves play; when no one can, it leaves play with a line naming it.
TEST_F(Moves, LeavingWithNoPlaceForTheItemTriesThePartyBeforeItLeavesPlay) {
  Party(2);
  SheetCreature& m = *party[0];
  FillBackpack(m);
  CGameArea* home = m.m_pArea;
  m.m_pArea = nullptr;
  HoldItem("U8SWORD", 0, 0, 31);
  screen.ReturnHeldItem();
  EXPECT_EQ(screen.m_pHeldItem, nullptr);
  ASSERT_NE(party[1]->m_equipment[kPackFirst], nullptr);
  EXPECT_EQ(party[1]->m_equipment[kPackFirst]->GetResRef(), CResRef("U8SWORD"));

  FillBackpack(*party[1]);
  LogCapture log;
  const size_t deferred = w.game.m_deferredItems.size();
  HoldItem("U8SWORD", 0, 0, 31);
  screen.ReturnHeldItem();
  EXPECT_EQ(screen.m_pHeldItem, nullptr);
  EXPECT_EQ(w.game.m_deferredItems.size(), deferred + 1);
  EXPECT_TRUE(log.Has("U8SWORD")) << "the line names the item";
  m.m_pArea = home;
}

}  // namespace
}  // namespace vortan::testing
