// The store screen's buy/sell lists: the store's stock and the member's backpack (or an open bag), selections, counts, totals and the menus' `store` tables.
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"
#include "screens/ingame/store/ScreenStore.h"
#include "screens/ingame/store/Store_local.h"

namespace vortan::store {

void SetLuaNumber(const char* name, double value) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  lua_pushnumber(L, value);
  lua_setglobal(L, name);
}

void SetLuaString(const char* name, const char* value) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  lua_pushstring(L, value);
  lua_setglobal(L, name);
}

namespace {

// Leaves the global table `store` on the stack, made when it is missing.
void PushStoreTable(lua_State* L) {
  lua_getglobal(L, "store");
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  // The table is pushed a second time because lua_setglobal pops one copy; the other stays on top
  // for the caller.
  lua_pushvalue(L, -1);
  lua_setglobal(L, "store");
}

}  // namespace

void SetStoreField(const char* key, const char* value) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  PushStoreTable(L);
  lua_pushstring(L, value);
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}

}  // namespace vortan::store

using vortan::store::ClampPrice;
using vortan::store::PriceTimes;

namespace {

constexpr uint32_t kMostAtOnce = 999;

bool Stackable(CItemInstance& item) { return item.GetMaxStackable() >= 2; }

// The units of a stackable item (its quantity), else 1.
uint32_t Quantity(CItemInstance& item) { return Stackable(item) ? item.GetUsageCount(0) : 1; }

// An item as a sale entry holds it, for showing and pricing.
std::unique_ptr<CItemInstance> EntryItem(const StoreSaleEntry& e) {
  // The item is a fresh copy built from the entry, so the identified flag set below changes only
  // what is shown and priced, not the entry. Entries with bit 0 of `infinite` set count as
  // identified whatever lore they ask for.
  auto item = std::make_unique<CItemInstance>(CResRef(e.name), e.usage[0], e.usage[1], e.usage[2], e.wear, e.flags);
  if (item->GetLoreToIdentify() == 0 || (e.infinite & 1)) item->SetFlags(item->GetFlags() | CItemInstance::kIdentified);
  return item;
}

// Matches a kept selection to a rebuilt store row by content, since every rebuild makes new item
// objects. Only the first charge word is compared here; SameBagItem also compares wear and all
// three charge words. A row without an item matches nothing.
bool SameStoreItem(const CScreenStore::ItemRow& a, const CScreenStore::ItemRow& b) {
  return a.name == b.name && a.item != nullptr && b.item != nullptr && a.item->GetFlags() == b.item->GetFlags() &&
         a.item->GetUsageCount(0) == b.item->GetUsageCount(0);
}

bool SameBagItem(const CScreenStore::ItemRow& a, const CScreenStore::ItemRow& b) {
  if (!(a.name == b.name) || a.item == nullptr || b.item == nullptr) return false;
  if (a.item->GetFlags() != b.item->GetFlags() || a.item->GetWear() != b.item->GetWear()) return false;
  for (int k = 0; k < 3; ++k)
    if (a.item->GetUsageCount(k) != b.item->GetUsageCount(k)) return false;
  return true;
}

// The most units of a group row the player may choose: a stack's pieces
// count, but a single item is one unit however many charges its first
// charge word holds (the sale would take it once and the total would
// show it many times).
uint32_t GroupRowLimit(const CScreenStore::ItemRow& row) {
  if (row.item == nullptr || !Stackable(*row.item)) return row.maxCount;
  return std::max<uint32_t>(row.item->GetUsageCount(0), row.maxCount);
}

int16_t ReputationLevel() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->GetReputation() : 10;
}

}  // namespace

CGameSprite* CScreenStore::ShownMember() const {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->GetPartyCreature(m_nSelectedSlot) : nullptr;
}

int64_t CScreenStore::Gold() const {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr ? int64_t(game->GetPartyGold()) : 0;
}

// Rebuilds the rows from the store's sale entries. Selected rows are moved aside first, so their
// choice and amount can be given back to the matching new row at the end. Pointers and references
// into m_lStoreItems do not survive this call.
void CScreenStore::UpdateStoreItems() {
  std::vector<ItemRow> kept;
  for (ItemRow& r : m_lStoreItems)
    if (r.selected != 0) kept.push_back(std::move(r));
  m_lStoreItems.clear();
  if (m_pStore == nullptr) return;
  m_pStore->RemoveEmptyEntries();

  uint32_t freeSlots = 0;
  // Without a shown member the count stays 0, and then maxCount is 0 for every row unless a bag is
  // open.
  if (CGameSprite* member = ShownMember())
    for (int32_t s = 0; s < kBackpackSlots; ++s)
      if (member->m_equipment[kFirstBackpackSlot + s] == nullptr) ++freeSlots;
  const int16_t reputation = ReputationLevel();

  for (int32_t i = 0; i < m_pStore->GetSaleCount(); ++i) {
    const StoreSaleEntry* e = m_pStore->GetSaleEntry(i);
    if (e == nullptr) continue;
    ItemRow row;
    row.owned = EntryItem(*e);
    row.item = row.owned.get();
    row.name = CResRef(e->name);
    row.index = i;
    int64_t unit = m_pStore->GetSellPrice(*row.item, m_nCharisma, reputation);
    // With a bag open, what the bag would pay is taken off the store's price: 120 in the store and
    // 50 from the bag give 70. The subtraction is done in 64 bits before ClampPrice.
    if (m_pBag != nullptr) unit -= m_pBag->GetBuyPrice(*row.item);
    row.unit = row.price = ClampPrice(unit);
    row.inStock = m_pStore->GetSaleItemCount(i);
    const uint32_t stack = row.item->GetMaxStackable();
    const uint32_t pieces = std::max<uint32_t>(1, row.item->GetUsageCount(0));
    if (m_pBag != nullptr) {
      row.maxCount = std::min(row.inStock, kMostAtOnce);
    } else if (IsContainer() && Stackable(*row.item)) {
      // Loose pieces from a container can fill whole stacks: a stack size of 40 and 3 free slots
      // allow 120, or the stock when that is lower. The product is taken in 64 bits so it cannot
      // wrap.
      row.maxCount = uint32_t(std::min<uint64_t>(uint64_t(stack) * freeSlots, row.inStock));
    } else {
      // Here an entry's pieces go together as one unit. With a stack size of 80 and 20 pieces a
      // unit, a slot holds 4 units, so 3 free slots allow 12, again held to the stock. An item
      // that does not stack takes a slot for each unit.
      const uint64_t perSlot = Stackable(*row.item) ? stack / pieces : 1;
      row.maxCount = uint32_t(std::min<uint64_t>(row.inStock, uint64_t(freeSlots) * perSlot));
    }
    row.valid = m_pBag == nullptr || m_pBag->BuysItemType(*row.item) ? 1 : 0;
    for (const ItemRow& old : kept)
      if (SameStoreItem(old, row)) {
        row.selected = 1;
        // A kept amount shrinks with the limit: 10 chosen against a new maxCount of 4 becomes 4,
        // and against 0 it becomes 1, since a selected row keeps at least 1. The price is worked
        // out again because the unit price may have changed.
        row.amount = std::max<uint32_t>(1, std::min(old.amount, row.maxCount));
        row.price = PriceTimes(row.unit, row.amount);
        break;
      }
    m_lStoreItems.push_back(std::move(row));
  }
}

// Fills the sell list from one of two sources. Backpack rows point straight at the member's own
// items and own nothing; bag rows own item copies made from the bag's entries. With no store, no
// shown member or no control of the character, the list stays empty and the selections are gone.
void CScreenStore::UpdateGroupItems() {
  std::vector<ItemRow> kept;
  for (ItemRow& r : m_lGroupItems)
    if (r.selected != 0) kept.push_back(std::move(r));
  m_lGroupItems.clear();
  m_nContainersSkipped = 0;
  CGameSprite* member = ShownMember();
  if (m_pStore == nullptr || member == nullptr || !IsCharacterControlled()) return;
  const bool storeIsBag = IsContainer();
  const uint32_t flags = GetStoreFlags();

  if (m_pBag == nullptr) {
    for (int32_t s = 0; s < kBackpackSlots; ++s) {
      CItemInstance* item = member->m_equipment[kFirstBackpackSlot + s].get();
      if (item == nullptr) continue;
      const bool container = item->GetItemType() == kContainerType;
      if (storeIsBag && container) {
        ++m_nContainersSkipped;
        continue;
      }
      ItemRow row;
      row.item = item;
      row.name = item->GetItemName();
      row.index = s;
      row.maxCount = std::min(std::max<uint32_t>(1, Quantity(*item)), kMostAtOnce);
      row.inStock = Quantity(*item);
      row.unit = row.price = m_pStore->GetBuyPrice(*item);
      // The critical check comes first, so it also covers containers. Other containers are
      // accepted without asking for type or price. The rest need a type the store takes and, when
      // the store is not a bag, a price other than 0; a bag stores worthless items too.
      if (!storeIsBag && (flags & kBuysCritical) == 0 && (item->GetItemFlags() & kItemCritical) != 0)
        row.valid = 0;
      else if (container)
        row.valid = 1;
      else
        row.valid = m_pStore->BuysItemType(*item) && (storeIsBag || row.price != 0) ? 1 : 0;
      m_lGroupItems.push_back(std::move(row));
    }
  } else {
    const int16_t reputation = ReputationLevel();
    for (int32_t i = 0; i < m_pBag->GetSaleCount(); ++i) {
      const StoreSaleEntry* e = m_pBag->GetSaleEntry(i);
      if (e == nullptr) continue;
      ItemRow row;
      row.owned = EntryItem(*e);
      row.item = row.owned.get();
      row.name = CResRef(e->name);
      row.index = i;
      // The sale runs through both stores: if this store pays 80 and the bag asks 30, the row is
      // worth 50. A difference of 0 makes the row invalid further down.
      row.unit = row.price =
          ClampPrice(int64_t(m_pStore->GetBuyPrice(*row.item)) - m_pBag->GetSellPrice(*row.item, m_nCharisma, reputation));
      row.inStock = m_pBag->GetSaleItemCount(i);
      row.maxCount = std::min(row.inStock, kMostAtOnce);
      if ((row.item->GetItemFlags() & kItemCritical) != 0)
        row.valid = 0;
      else
        row.valid = m_pStore->BuysItemType(*row.item) && row.price != 0 ? 1 : 0;
      m_lGroupItems.push_back(std::move(row));
    }
  }
  for (ItemRow& row : m_lGroupItems)
    for (const ItemRow& old : kept) {
      // A backpack row is the same when both pointer and slot agree. The old pointer is only
      // compared, not followed, since the item may have left the slot. Bag rows are rebuilt as new
      // copies, so they are compared by content.
      const bool same = m_pBag != nullptr ? SameBagItem(old, row) : old.item == row.item && old.index == row.index;
      if (!same) continue;
      const uint32_t limit = GroupRowLimit(row);
      row.selected = 1;
      row.amount = std::max<uint32_t>(1, std::min(old.amount, limit));
      row.price = PriceTimes(row.unit, row.amount);
      break;
    }
}

namespace {

// Each row's price already includes its amount, so the rows are simply added. Every partial sum
// goes through ClampPrice, not just the last one.
int64_t SelectedTotal(const std::vector<CScreenStore::ItemRow>& rows) {
  int64_t total = 0;
  for (const CScreenStore::ItemRow& r : rows)
    if (r.selected != 0) total = ClampPrice(total + r.price);
  return total;
}

}  // namespace

void CScreenStore::UpdateStoreCost() { m_nStoreCost = SelectedTotal(m_lStoreItems); }
void CScreenStore::UpdateGroupCost() { m_nGroupCost = SelectedTotal(m_lGroupItems); }

namespace {

CScreenStore::ItemRow* RowAt(std::vector<CScreenStore::ItemRow>& rows, int32_t row) {
  return row >= 0 && size_t(row) < rows.size() ? &rows[size_t(row)] : nullptr;
}

void Select(CScreenStore::ItemRow& r, bool on) {
  r.selected = on ? 1 : 0;
  if (!on) {
    r.amount = 1;
    r.price = r.unit;
  }
}

// Counts from the menus are held to 1..limit: a count below 1 would make
// the selection's price negative.
void SetCount(CScreenStore::ItemRow& r, int32_t count, uint32_t limit) {
  // With a limit of 5, a count of 0 becomes 1 and 9 becomes 5; a limit of 0 still gives 1. The
  // 64-bit type holds any uint32_t limit without a sign change.
  const int64_t held = std::clamp<int64_t>(count, 1, std::max<int64_t>(1, limit));
  r.amount = uint32_t(held);
  r.price = PriceTimes(r.unit, r.amount);
}

}  // namespace

void CScreenStore::SelectStoreItem(int32_t row, bool on) {
  if (ItemRow* r = RowAt(m_lStoreItems, row)) Select(*r, on);
  UpdateStoreCost();
  UpdateBuySellPanel();
}

void CScreenStore::SelectGroupItem(int32_t row, bool on) {
  if (ItemRow* r = RowAt(m_lGroupItems, row)) Select(*r, on);
  UpdateGroupCost();
  UpdateBuySellPanel();
}

// The count lasts only on a selected row: the refresh rebuilds the list and carries amounts over
// from selected rows alone. The same holds for SetGroupItemCount.
void CScreenStore::SetStoreItemCount(int32_t row, int32_t count) {
  if (ItemRow* r = RowAt(m_lStoreItems, row)) SetCount(*r, count, r->maxCount);
  UpdateBuySellPanel();
}

void CScreenStore::SetGroupItemCount(int32_t row, int32_t count) {
  if (ItemRow* r = RowAt(m_lGroupItems, row)) SetCount(*r, count, GroupRowLimit(*r));
  UpdateBuySellPanel();
}

// The order matters: totals are summed from the rebuilt rows, and FillLuaTables compares the buy
// total with the gold to decide which rows are valid.
void CScreenStore::UpdateBuySellPanel() {
  UpdateStoreItems();
  UpdateGroupItems();
  UpdateStoreCost();
  UpdateGroupCost();
  FillLuaTables();
}

namespace {

void SetNumber(lua_State* L, const char* key, double value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, key);
}

void SetBool(lua_State* L, const char* key, bool value) {
  lua_pushboolean(L, value ? 1 : 0);
  lua_setfield(L, -2, key);
}

std::string Label(CItemInstance* item, bool withCount, uint32_t count) {
  const CString name = item != nullptr ? GetStrrefText(item->GetName()) : CString();
  std::string label = name.GetString() != nullptr ? name.GetString() : "";
  if (withCount) label += " (" + std::to_string(count) + ")";
  return label;
}

}  // namespace

void CScreenStore::FillLuaTables() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  const bool controlled = IsCharacterControlled();
  const uint32_t flags = GetStoreFlags();
  const bool mayBuy = controlled && (flags & kSells) != 0;
  const bool maySell = controlled && (flags & kBuys) != 0;
  // Outside a session the rows stay clickable even when the shown member is not under the player's
  // control; in a session control is required.
  const bool clickable = controlled || !vortan::SessionActive(vortan::CurrentGameServices());
  const int64_t gold = Gold();

  lua_getglobal(L, "store");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "store");
  }
  lua_newtable(L);
  int n = 1;
  for (ItemRow& r : m_lStoreItems) {
    lua_newtable(L);
    if (r.item != nullptr) {
      r.item->PushLuaTable(L, false);
      lua_setfield(L, -2, "item");
    }
    const bool stackable = r.item != nullptr && Stackable(*r.item);
    SetNumber(L, "stackSize", stackable ? r.item->GetUsageCount(0) : 0);
    SetNumber(L, "count", r.inStock);
    SetNumber(L, "amountSelected", r.amount >= 2 ? r.amount : 0);
    SetNumber(L, "maxCount", r.maxCount);
    SetNumber(L, "value", double(r.unit));
    lua_pushstring(L, Label(r.item, r.inStock != kUnlimited, r.inStock).c_str());
    lua_setfield(L, -2, "label");
    SetBool(L, "highlight", r.selected != 0);
    const bool bagTakes = m_pBag == nullptr || (r.item != nullptr && m_pBag->BuysItemType(*r.item));
    // A selected row stays valid even once the gold is spoken for. An unselected one must fit in
    // what is left: with 100 gold and 70 selected, a price of 30 passes and 31 does not.
    const bool valid = r.selected != 0 || (r.valid != 0 && gold - m_nStoreCost >= r.price && gold >= m_nStoreCost &&
                                           bagTakes && mayBuy);
    SetBool(L, "valid", valid);
    SetBool(L, "clickable", clickable);
    lua_rawseti(L, -2, n++);
  }
  lua_setfield(L, -2, "storeItems");

  lua_newtable(L);
  n = 1;
  for (ItemRow& r : m_lGroupItems) {
    lua_newtable(L);
    if (r.item != nullptr) {
      r.item->PushLuaTable(L, false);
      lua_setfield(L, -2, "item");
    }
    // Unlike a store row, which publishes its unit price, a sell row publishes the price for the
    // chosen amount.
    SetNumber(L, "value", double(r.price));
    const bool counted = m_pBag != nullptr || (r.item != nullptr && Stackable(*r.item));
    SetNumber(L, "numInStock", r.inStock);
    lua_pushstring(L, Label(r.item, counted, r.inStock).c_str());
    lua_setfield(L, -2, "label");
    SetBool(L, "highlight", r.selected != 0);
    SetBool(L, "valid", r.valid != 0 && maySell);
    if (r.amount >= 2) SetNumber(L, "count", r.amount);
    lua_rawseti(L, -2, n++);
  }
  lua_setfield(L, -2, "groupItems");
  lua_pop(L, 1);
}
