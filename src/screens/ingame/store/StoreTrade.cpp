// The store screen's trade: who may trade, the buy, sell and steal buttons' checks and the three actions.
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <vector>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "framework/screen/ScreenHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/StoreMessages.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/store/ScreenStore.h"
#include "screens/ingame/store/Store_local.h"
#include "ui/MenuTable.h"

namespace {

constexpr uint32_t kStrNotEnoughGold = 0xF00363, kStrNoStolenGoods = 0xF00381;
constexpr int32_t kHealingPanel = 5;
// The word at 0x20 holds two values: the low 16 bits are the steal difficulty and the high 16 bits
// the capacity. A word of 0x00140032 gives difficulty 50 and capacity 20.
constexpr uint32_t kStoreFlagsOffset = 0x10, kStealOffset = 0x20;
// The proprietor's creature-file flag that a caught theft clears.
constexpr uint32_t kProprietorTradesFlag = 0x1;

// Does nothing when there is no Lua state or when the global is not a function. In the second case
// the fetched value is popped, so the Lua stack is left as it was found.
void PopupInfo(uint32_t strref) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, "popupInfo");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushnumber(L, double(strref));
  vortan::ui::CallMenuLua(L, 1, 0, nullptr);
}

bool Stackable(CItemInstance& item) { return item.GetMaxStackable() >= 2; }

// Zero stands for no limit, so callers test for it before comparing with the stock count.
uint32_t Capacity(const CStoreData& store) { return store.HeaderWord(0x20) >> 16; }

}  // namespace

// ---- who may trade ----

bool CScreenStore::IsCharacterControlled() const {
  // Outside a network session any shown member counts as controlled; inside one, the member must
  // belong to the local player.
  const CGameSprite* member = ShownMember();
  if (member == nullptr) return false;
  const vortan::GameServices s = vortan::CurrentGameServices();
  return !vortan::SessionActive(s) || member->m_remotePlayerId == vortan::LocalPlayerId(s);
}

// A container serves only the member who opened it, and the proprietor must still resolve to an
// object. The area comparison comes last.
bool CScreenStore::CanUseStore(int32_t slot) const {
  CMerGame* game = vortan::GetGame();
  CGameSprite* member = game != nullptr ? game->GetPartyCreature(slot) : nullptr;
  if (member == nullptr) return false;
  if (IsContainer() && member->m_id != m_nCustomerId) return false;
  const CAreaObject* proprietor = vortan::ResolveObject(m_nProprietorId);
  if (proprietor == nullptr) return false;
  // On the healing panel a member with no hit points left passes without sharing the proprietor's
  // area. The cast to a signed 16-bit value matters: a stored 0xFFFF reads as -1 and so counts as
  // below 1.
  if (m_nCurrentPanel == kHealingPanel && int16_t(member->m_baseStats.U16(CCreatureFileHeader::kHitPoints)) < 1)
    return true;
  return member->m_pArea == proprietor->m_pArea;
}

// Two tests must both pass: the class has to be one of the six listed, and IsClass must then
// confirm 4 or 5.
bool CScreenStore::IsThief() const {
  const CGameSprite* member = ShownMember();
  if (member == nullptr) return false;
  const CScriptObjectSpec& spec = member->GetObjectSpec();
  switch (spec.m_Class) {
    case 4: case 5: case 9: case 10: case 13: case 15: break;
    default: return false;
  }
  return spec.IsClass(4, 1) || spec.IsClass(5, 1);
}

bool CScreenStore::IsStealEnabled() const { return IsCharacterControlled() && IsThief(); }

// ---- the buttons' checks ----

uint32_t CScreenStore::StoreRowUnits(const ItemRow& row) const {
  if (row.item == nullptr) return row.amount;
  const bool stackable = Stackable(*row.item);
  if (m_pBag != nullptr) return stackable ? row.item->GetUsageCount(0) * row.amount : row.amount;
  if (!stackable) return row.amount;
  const uint32_t stack = row.item->GetMaxStackable();
  return (row.amount + stack - 1) / stack;
}

// Zero units are treated as one, so an empty selection still asks for one free place. A bag may be
// filled exactly to its capacity. Otherwise skipped containers, listed rows and new units may
// total 16 at most: 1 + 13 + 2 fits, 1 + 13 + 3 does not.
bool CScreenStore::FitsBought(uint64_t units) const {
  units = std::max<uint64_t>(1, units);
  if (m_pBag != nullptr) {
    const uint32_t capacity = Capacity(*m_pBag);
    return capacity == 0 || units + m_pBag->CountStock() <= capacity;
  }
  return m_nContainersSkipped + m_lGroupItems.size() + units < 17;
}

// Goods flow from store to bag, so the store's flags must allow selling and an open bag's flags
// must allow buying. The sell check tests the same pair the other way round.
bool CScreenStore::IsBuyItemButtonClickable() {
  if ((GetStoreFlags() & kSells) == 0) return false;
  if (m_pBag != nullptr && (m_pBag->HeaderWord(kStoreFlagsOffset) & kBuys) == 0) return false;
  uint64_t units = 0;
  for (const ItemRow& r : m_lStoreItems)
    if (r.selected != 0) units += StoreRowUnits(r);
  return FitsBought(units);
}

bool CScreenStore::IsSellItemButtonClickable() {
  if ((GetStoreFlags() & kBuys) == 0) return false;
  if (m_pBag != nullptr && (m_pBag->HeaderWord(kStoreFlagsOffset) & kSells) == 0) return false;
  uint64_t units = 0;
  for (const ItemRow& r : m_lGroupItems)
    if (r.selected != 0) units += r.amount;
  // With nothing selected the store must still have room for one unit.
  units = std::max<uint64_t>(1, units);
  const uint32_t capacity = Capacity(*m_pStore);
  return capacity == 0 || units + m_pStore->CountStock() <= capacity;
}

// Exactly one row may be selected; a second one refuses the theft. OnStealItemButtonClick relies
// on this when it stops after the first selected row.
bool CScreenStore::IsStealItemButtonClickable() {
  if (m_pStore == nullptr || !IsThief() || !CanUseStore(m_nSelectedSlot)) return false;
  const ItemRow* chosen = nullptr;
  for (const ItemRow& r : m_lStoreItems) {
    if (r.selected == 0) continue;
    if (chosen != nullptr) return false;
    chosen = &r;
  }
  return chosen != nullptr && FitsBought(StoreRowUnits(*chosen));
}

// ---- the actions ----

namespace {

// The host's own open copy of a store follows each change the screen makes
// to its copy; the other machines hear of it through the store messages.
void TellTaken(const CStoreData& store, const CResRef& item) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionActive(s)) return;
  if (vortan::SessionHost(s) && s.game != nullptr)
    if (CStoreData* open = s.game->FindOpenStore(store.GetResRef())) {
      // The host's copy is searched by item name instead of reusing the screen's row index. If the
      // item is not found there, that copy is left alone, but the message still goes out.
      const int32_t index = open->FindSaleItem(item, false, false);
      if (index >= 0) open->DecrementSaleItem(index, false);
    }
  if (s.queue != nullptr) s.queue->Add(std::make_unique<CNetMessageStoreTakeItem>(store.GetResRef(), item, 0));
}

void TellAdded(const CStoreData& store, CItemInstance& item) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionActive(s)) return;
  if (vortan::SessionHost(s) && s.game != nullptr)
    if (CStoreData* open = s.game->FindOpenStore(store.GetResRef())) open->AddItem(item, 0);
  ItemFileRecord record;
  item.GetFileRecord(record);
  if (s.queue != nullptr) s.queue->Add(std::make_unique<CNetMessageStoreAddItem>(store.GetResRef(), record, 0));
}

}  // namespace

// Moves one unit from the store to the bag or the shown member's backpack. True means it arrived,
// and only then does the buyer pay. Units left in unplaced still have an owner: the caller must
// hand them to the game once it has finished with them.
bool CScreenStore::TakeOneUnit(ItemRow& row, bool stolen, std::vector<std::unique_ptr<CItemInstance>>& unplaced) {
  CMerGame* game = vortan::GetGame();
  CGameSprite* member = ShownMember();
  if (game == nullptr || member == nullptr || row.item == nullptr) return false;
  int32_t slot = -1;
  // The slot is chosen before the store is touched, so a full backpack returns false with stock
  // unchanged and no message sent.
  if (m_pBag == nullptr) {
    for (int32_t s = 0; s < kBackpackSlots && slot == -1; ++s)
      if (member->m_equipment[kFirstBackpackSlot + s] == nullptr) slot = kFirstBackpackSlot + s;
    if (slot == -1 && Stackable(*row.item)) {
      const uint32_t pieces = std::max<uint32_t>(1, row.item->GetUsageCount(0));
      for (int32_t s = 0; s < kBackpackSlots && slot == -1; ++s) {
        CItemInstance* there = member->m_equipment[kFirstBackpackSlot + s].get();
        // Only a stack of the same item that can hold the whole unit will do. With a limit of 40,
        // 10 pieces fit onto 30 but not onto 35.
        if (there != nullptr && there->GetItemName() == row.name &&
            uint32_t(there->GetUsageCount(0)) + pieces <= there->GetMaxStackable())
          slot = kFirstBackpackSlot + s;
      }
    }
    if (slot == -1) return false;
  }
  auto unit = std::make_unique<CItemInstance>();
  // Both the copy and the stock decrease must succeed before the other machines are told.
  if (!m_pStore->TakeItem(row.index, *unit) || !m_pStore->DecrementSaleItem(row.index, false)) return false;
  TellTaken(*m_pStore, row.name);
  // The mark is set before the unit is stored anywhere, because the sell action reads it from the
  // item to refuse stolen goods.
  if (stolen) unit->SetFlags(unit->GetFlags() | kItemStolen);
  if (m_pBag != nullptr) {
    m_pBag->AddItem(*unit, 0);
    TellAdded(*m_pBag, *unit);
    unplaced.push_back(std::move(unit));
    return true;
  }
  // The swap works on a raw pointer that it rewrites: null afterwards means the slot took the
  // unit, anything else is still owned here and must be wrapped again.
  CItemInstance* hand = unit.release();
  uint32_t strref = 0;
  const uint16_t count = uint16_t(std::max<uint32_t>(1, Stackable(*hand) ? hand->GetUsageCount(0) : 1));
  game->SwapInventorySlotItem(m_nSelectedSlot, hand, int16_t(slot), strref, count, 1, 0, 0);
  if (hand != nullptr) {
    // Refused by the slot: the unit goes back on the shelf.
    m_pStore->AddItem(*hand, 0);
    TellAdded(*m_pStore, *hand);
    unplaced.emplace_back(hand);
    return false;
  }
  return true;
}

// Moves each list just far enough to show the row; a row of -1 leaves that list still. If four
// rows were visible, top 0 and row 5 would give top 2, showing rows 2 to 5.
void CScreenStore::ScrollTo(int32_t storeRow, int32_t groupRow) {
  auto scroll = [](int32_t& top, int32_t row) {
    if (row < 0) return;
    if (row < top) top = row;
    if (row >= top + kVisibleRows) top = row - kVisibleRows + 1;
  };
  scroll(m_nStoreTop, storeRow);
  scroll(m_nGroupTop, groupRow);
}

void CScreenStore::OnBuyItemButtonClick() {
  if (m_pStore == nullptr || !IsBuyItemButtonClickable()) return;
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const int64_t gold = Gold();
  // The whole selection must be affordable, or nothing is bought.
  if (m_nStoreCost > gold) {
    PopupInfo(kStrNotEnoughGold);
    return;
  }
  int64_t remaining = gold;
  int32_t first = -1;
  std::vector<std::unique_ptr<CItemInstance>> unplaced;
  for (size_t i = 0; i < m_lStoreItems.size(); ++i) {
    ItemRow& row = m_lStoreItems[i];
    // A row whose unit price exceeds what remains is skipped and keeps its selection.
    if (row.selected == 0 || row.unit > remaining) continue;
    if (first == -1) first = int32_t(i);
    // Gold is counted per unit that arrived. With 100 gold, price 30 and amount 3, one failed unit
    // leaves 40, so the party is charged 60 below.
    for (uint32_t n = 0; n < row.amount && row.unit <= remaining; ++n)
      if (TakeOneUnit(row, false, unplaced)) remaining -= row.unit;
    row.selected = 0;
  }
  if (remaining != gold) game->AddPartyGold(int32_t(std::max<int64_t>(INT32_MIN, remaining - gold)));
  for (auto& item : unplaced) game->AddDeferredItem(item.release());
  ScrollTo(first, -1);
  UpdateBuySellPanel();
}

void CScreenStore::OnSellItemButtonClick() {
  if (m_pStore == nullptr || !IsSellItemButtonClickable()) return;
  CMerGame* game = vortan::GetGame();
  CGameSprite* member = ShownMember();
  if (game == nullptr || member == nullptr) return;
  // A negative group cost is a sum the party has to pay: -50 against 30 gold stops the sale.
  if (-m_nGroupCost > Gold()) {
    PopupInfo(kStrNotEnoughGold);
    return;
  }
  const bool takesStolen = (GetStoreFlags() & kBuysStolen) != 0;
  int64_t earned = 0;
  int32_t first = -1;
  std::vector<std::unique_ptr<CItemInstance>> sold;
  bool stop = false;
  CItemInstance* soundItem = nullptr;
  for (size_t i = 0; i < m_lGroupItems.size() && !stop; ++i) {
    ItemRow& row = m_lGroupItems[i];
    if (row.selected == 0) continue;
    if (first == -1) first = int32_t(i);
    for (uint32_t n = 0; n < row.amount && !stop; ++n) {
      if (m_pBag != nullptr) {
        auto unit = std::make_unique<CItemInstance>();
        if (!m_pBag->TakeItem(row.index, *unit)) break;
        // Checked before the bag's stock is lowered, so a refused item stays in the bag. Stopping
        // ends the whole sale, yet units already sold stay sold and are paid for after the loop.
        if ((unit->GetFlags() & kItemStolen) != 0 && !takesStolen) {
          PopupInfo(kStrNoStolenGoods);
          stop = true;
          break;
        }
        if (!m_pBag->DecrementSaleItem(row.index, false)) break;
        TellTaken(*m_pBag, row.name);
        m_pStore->AddItem(*unit, 0);
        TellAdded(*m_pStore, *unit);
        sold.push_back(std::move(unit));
      } else {
        // Without a bag the row's index is an offset into the backpack slots.
        const int32_t slot = kFirstBackpackSlot + row.index;
        CItemInstance* there = member->m_equipment[slot].get();
        if (there == nullptr) break;
        if ((there->GetFlags() & kItemStolen) != 0 && !takesStolen && !IsContainer()) {
          PopupInfo(kStrNoStolenGoods);
          stop = true;
          break;
        }
        // Starting with an empty hand makes the swap lift an item out of the slot. A count of 1
        // keeps each pass in step with the unit price added to earned.
        CItemInstance* hand = nullptr;
        uint32_t strref = 0;
        game->SwapInventorySlotItem(m_nSelectedSlot, hand, int16_t(slot), strref, 1, 1, 0, 0);
        if (hand == nullptr) break;
        m_pStore->AddItem(*hand, 0);
        TellAdded(*m_pStore, *hand);
        sold.emplace_back(hand);
      }
      earned += row.unit;
      soundItem = sold.back().get();
    }
    row.selected = 0;
  }
  if (earned != 0) game->AddPartyGold(int32_t(std::clamp<int64_t>(earned, INT32_MIN, INT32_MAX)));
  ScrollTo(-1, first);
  // The sound comes before the sold items are released, since soundItem points at one of them.
  if (!sold.empty()) {
    if (m_pBag != nullptr && soundItem != nullptr)
      CScreenInventory::PlayItemSound(soundItem, nullptr);
    else
      vortan::GetAppHost().PlayInterfaceSound("ACT_03D");
  }
  for (auto& item : sold) game->AddDeferredItem(item.release());
  UpdateBuySellPanel();
}

void CScreenStore::OnStealItemButtonClick() {
  if (m_pStore == nullptr || !IsStealItemButtonClickable()) return;
  vortan::GetAppHost().PlayInterfaceSound("GAM_36");
  CGameSprite* member = ShownMember();
  CMerGame* game = vortan::GetGame();
  if (member == nullptr || game == nullptr) return;
  const int32_t skill = member->GetLiveStats().m_thiefSkills26[3];  // pick pockets
  const int32_t difficulty = int32_t(m_pStore->HeaderWord(kStealOffset) & 0xFFFF);
  // The chance is the skill's margin over the difficulty: skill 60 against 40 gives 20, so rolls
  // of 1 to 20 succeed. Difficulty 100 rules out success whatever the skill.
  const int32_t chance = skill < difficulty || difficulty == 100 ? 0 : skill - difficulty;
  for (ItemRow& row : m_lStoreItems) {
    if (row.selected == 0) continue;
    const int32_t roll = vortan::Rand15() % 100 + 1;
    if (roll > chance) {
      const vortan::GameServices s = vortan::CurrentGameServices();
      if (s.queue != nullptr)
        s.queue->Add(std::make_unique<CNetMessageAddTrigger>(m_nProprietorId, member->m_id, kTriggerStoreRobbed, 0,
                                                             member->m_id));
      // Clearing all the flags also makes the buy and sell checks fail on this copy of the store.
      m_pStore->SetHeaderWord(kStoreFlagsOffset, 0);
      if (CGameSprite* proprietor = vortan::ResolveCreature(m_nProprietorId))
        proprietor->m_baseStats.SetU32(CCreatureFileHeader::kFlags,
                                       proprietor->m_baseStats.U32(CCreatureFileHeader::kFlags) & ~kProprietorTradesFlag);
      // When caught, the world screen is selected first and the store stopped after it; the return
      // then skips the panel update.
      CScreenWorld* world = vortan::GetScreenBaseLinks().world;
      if (world != nullptr) {
        if (vortan::ScreenHost* host = vortan::GetScreenHost()) host->SelectEngine(world);
        world->StopStore(1);
      }
      return;
    }
    std::vector<std::unique_ptr<CItemInstance>> unplaced;
    // One unit is taken whatever the row's amount, and no gold changes hands. The selection is
    // cleared even if the unit could not be placed.
    TakeOneUnit(row, true, unplaced);
    for (auto& item : unplaced) game->AddDeferredItem(item.release());
    row.selected = 0;
    break;
  }
  UpdateBuySellPanel();
}
