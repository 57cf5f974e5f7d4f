// Inventory and equipment: equipping worn items, taking items out, finding, counting and weighing items, launchers and container contents.
#include <algorithm>

#include "game/ButtonArray.h"
#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"

using namespace vortan::creature_detail;

namespace {
// A permutation of slots 0 to 9, so a pass over it visits each worn slot exactly once. Equipping
// and unequipping both walk it in this same direction; a new worn slot has to be added here to
// take part in either.
constexpr int kEquipOrder[10] = {6, 1, 9, 5, 7, 8, 0, 2, 3, 4};
// Slots are signed and index m_equipment directly, so negative values must fail here as well.
// m_selectedWeapon goes through the same test because it need not name a real slot.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < CGameSprite::kSlotCount; }
bool SameName(const CResRef& a, const CResRef& b) { return a == b; }
}  // namespace

// Applies an item that already lies in its worn slot; it moves nothing. A weapon slot is refused
// without notice, which is why EquipAllItems calls Equip on the weapon itself.
void CGameSprite::EquipItem(int32_t slot, bool flag) {
  // Slots come from scripts and effects: only real worn slots are taken.
  if (!ValidSlot(slot) || slot > 9 || !m_equipment[slot]) return;
  SyncItemFields();
  vortan::CreatureItemFields& f = vortan::GetItemCreatureServices().Fields(*this);
  m_equipment[slot]->Equip(*this, slot, flag);
  // Read only after Equip has returned, then cleared so that the next call does not report the
  // same request again. The request lives on as m_bStateChanged, which UnequipAllItems tests
  // before it refreshes.
  if (f.equipAgain) {
    f.equipAgain = 0;
    m_bStateChanged = 1;
  }
}

void CGameSprite::EquipAllItems(bool flag) {
  SyncItemFields();
  for (int slot : kEquipOrder) EquipItem(slot, flag);
  if (ValidSlot(m_selectedWeapon) && m_equipment[m_selectedWeapon]) {
    CItemInstance* weapon = m_equipment[m_selectedWeapon].get();
    weapon->Equip(*this, m_selectedWeapon, flag);
    // A negative result means no launcher, and a slot that is found may still be empty, so both
    // are tested before use.
    int32_t launcherSlot = FindLauncherSlot(uint16_t(m_selectedWeapon), m_selectedWeaponAbility);
    if (launcherSlot >= 0 && m_equipment[launcherSlot]) m_equipment[launcherSlot]->Equip(*this, launcherSlot, flag);
  }
}

// Ends an item's effect but leaves it in its slot. Beyond the worn slots this acts only on the
// weapon in hand: with 35 selected, a call for slot 36 changes nothing.
void CGameSprite::UnequipItem(int32_t slot, bool flag) {
  if (!ValidSlot(slot) || !m_equipment[slot]) return;
  SyncItemFields();
  if (slot <= 9) {
    m_equipment[slot]->Unequip(*this, slot, true, flag);
    return;
  }
  const bool weaponSlot = (slot >= 11 && slot <= 14) || (slot >= 34 && slot <= 38);
  if (!weaponSlot || slot != m_selectedWeapon) return;
  // The launcher must be looked up while this weapon and its ability are still the selected pair,
  // because the last step moves the selection to the fist.
  int32_t launcherSlot = FindLauncherSlot(uint16_t(slot), m_selectedWeaponAbility);
  m_equipment[slot]->Unequip(*this, slot, true, flag);
  if (launcherSlot >= 0 && m_equipment[launcherSlot]) m_equipment[launcherSlot]->Unequip(*this, launcherSlot, true, flag);
  SelectWeaponAbility(kSlotFist, 0, 0, 1);
}

// The bulk form passes false as Unequip's third argument where the single form passes true, and it
// refreshes at most once, after the last item. The weapon selection is left as it was.
void CGameSprite::UnequipAllItems(bool flag) {
  SyncItemFields();
  for (int slot : kEquipOrder)
    if (m_equipment[slot]) m_equipment[slot]->Unequip(*this, slot, false, flag);
  if (ValidSlot(m_selectedWeapon) && m_equipment[m_selectedWeapon]) {
    int32_t launcherSlot = FindLauncherSlot(uint16_t(m_selectedWeapon), m_selectedWeaponAbility);
    m_equipment[m_selectedWeapon]->Unequip(*this, m_selectedWeapon, false, flag);
    if (launcherSlot >= 0 && m_equipment[launcherSlot])
      m_equipment[launcherSlot]->Unequip(*this, launcherSlot, false, flag);
  }
  if (m_bStateChanged == 1) RefreshState(1);
}

// Destroys the item rather than handing it over, so a pointer to it taken earlier is dead after
// this call. With respectNoRemove, an item whose flags hold 0x1000000 stays where it is.
void CGameSprite::RemoveItemFromSlot(int32_t slot, bool respectNoRemove) {
  if (!ValidSlot(slot) || !m_equipment[slot]) return;
  CItemInstance* item = m_equipment[slot].get();
  if (respectNoRemove && (item->GetItemFlags() & 0x1000000)) return;
  // The slot is emptied before Unequip runs, so code that scans the equipment meanwhile no longer
  // finds the item. The second slot table has to be cleared too, or it would still refer to the
  // item destroyed below.
  std::unique_ptr<CItemInstance> taken = std::move(m_equipment[slot]);
  vortan::GetItemCreatureServices().Fields(*this).slots[slot] = nullptr;
  taken->Unequip(*this, slot, true, false);
  CButtonData key;
  key.m_kind = 2;
  key.m_slot = uint16_t(slot);
  // The item's name is read here because the item is gone after the reset that follows.
  key.m_resource = taken->GetResRef();
  taken.reset();
  // Runs after the slot is emptied, so the removed weapon cannot be picked as its own replacement.
  if (slot == m_selectedWeapon) SelectBestMeleeWeapon();
  for (uint16_t index = 0; index < 3; ++index) {
    key.m_index = index;
    UpdateQuickButtonUses(key, 0, true, false);
  }
  CMerGame* game = vortan::GetGame();
  if (ActionBarShowsOnlyThis() && game != nullptr) {
    int32_t s = game->GetButtonArray().m_nState;
    // In states 101 to 106 and 111 the bar is left alone: 103 keeps it, 107 rebuilds it.
    if (!((s >= 101 && s <= 106) || s == 111)) RebuildActionBar(true);
  }
}

// n counts matches from zero in slot order: with the item in slots 5 and 20, n = 1 gives 20, or -1
// when the backpack is skipped. A stack counts as one match whatever its size.
int32_t CGameSprite::FindItemSlot(const CResRef& name, int32_t n, bool skipBackpack, bool onlySelectedWeapon) {
  int32_t seen = 0;
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    if (skipBackpack && slot >= 18 && slot <= 34) continue;
    // Drops only the quick weapons not in hand; items in all other slots are still found.
    if (onlySelectedWeapon && slot >= 35 && slot <= 38 && slot != m_selectedWeapon) continue;
    CItemInstance* item = m_equipment[slot].get();
    if (item == nullptr || !SameName(item->GetResRef(), name)) continue;
    if (seen++ == n) return slot;
  }
  return -1;
}

// Counts units, not slots: a stack of 20 and a stack of 5 give 25, while an item that cannot stack
// adds 1. The total is kept in 16 bits.
uint16_t CGameSprite::CountItems(const CResRef& name) {
  uint16_t count = 0;
  for (auto& item : m_equipment) {
    if (!item || !SameName(item->GetResRef(), name)) continue;
    count = uint16_t(count + (item->GetMaxStackable() > 1 ? item->GetUsageCount(0) : 1));
  }
  return count;
}

uint32_t CGameSprite::GetInventoryWeight() {
  uint32_t weight = 0;
  for (auto& item : m_equipment)
    if (item) weight += item->GetWeight();
  return weight;
}

// Reads the derived statistics, not the base ones, and adds the cell for statistic 37 to the one
// for statistic 36.
int32_t CGameSprite::GetWeightAllowance() const {
  const CCreatureStats& d = m_derivedStats;
  return Cell(RuleTable::STRMOD, 3, d.GetStat(36)) + Cell(RuleTable::STRMODEX, 3, d.GetStat(37));
}

void CGameSprite::CountBackpackItems(int32_t& count, int32_t& size) {
  count = 0;
  for (int slot = 18; slot <= 33; ++slot) count += m_equipment[slot] ? 1 : 0;
  size = 16;
}

// The slot is 0 on failure, which is also a real slot, so a caller must test the returned pointer
// and not the slot.
CItemInstance* CGameSprite::FindLauncher(const uint8_t* ability, int32_t& slot) {
  slot = 0;
  int32_t found = FindLauncher(ability);
  if (found < 0) return nullptr;
  slot = found;
  return m_equipment[found].get();
}

// Weapon and launcher flags are merged, so bit 0x02 or 0x80 on either one is enough. An
// offItemType of 12 switches off only the ability test below, not the flag test.
bool CGameSprite::IsRangedWeaponSelected(uint16_t offItemType) {
  if (!ValidSlot(m_selectedWeapon)) return false;
  CItemInstance* weapon = m_equipment[m_selectedWeapon].get();
  if (weapon == nullptr) return false;
  uint32_t flags = weapon->GetItemFlags();
  int32_t launcherSlot = FindLauncherSlot(uint16_t(m_selectedWeapon), m_selectedWeaponAbility);
  if (launcherSlot >= 0 && m_equipment[launcherSlot]) flags |= m_equipment[launcherSlot]->GetItemFlags();
  if (flags & (0x02 | 0x80)) return true;
  const uint8_t* a = weapon->GetAbility(m_selectedWeaponAbility);
  return offItemType != 12 && a != nullptr && (a[0] == 2 || a[0] == 4);
}

bool CGameSprite::HasItemOfType(uint16_t type, bool equippedOnly) {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    CItemInstance* item = m_equipment[slot].get();
    if (item == nullptr || item->GetItemType() != type) continue;
    // Slot 10 and the quick weapon slots count as equipped only while selected.
    if (equippedOnly && !(slot <= 9 || (slot >= 11 && slot <= 17) || slot == m_selectedWeapon)) continue;
    return true;
  }
  return false;
}

// All the requested bits must be on one item: for 0x06, an item with 0x02 and another with 0x04 do
// not match together.
bool CGameSprite::HasItemWithFlags(uint32_t bits, bool skipFlagged) {
  for (auto& item : m_equipment) {
    if (!item) continue;
    uint32_t flags = item->GetItemFlags();
    if (skipFlagged && (flags & 0x01)) continue;
    if ((flags & bits) == bits) return true;
  }
  return false;
}

bool CGameSprite::HasQuickWeaponOfType(uint16_t type) {
  for (int slot = 35; slot <= 38; ++slot)
    if (m_equipment[slot] && m_equipment[slot]->GetItemType() == type) return true;
  return false;
}

namespace {
// The container's contents, kept by the game as the store of the container
// item's name; opened for the call and released after it.
struct OpenContents {
  explicit OpenContents(const CResRef& name) : m_name(name) {
    m_game = vortan::GetGame();
    if (m_game == nullptr) return;
    m_game->OpenStore(name, 0);
    m_store = m_game->FindOpenStore(name);
  }
  ~OpenContents() {
    if (m_game != nullptr && m_store != nullptr) m_game->ReleaseStore(m_name);
  }
  // Kept because the store is released by name, not by pointer.
  CResRef m_name;
  CMerGame* m_game = nullptr;
  CStoreData* m_store = nullptr;
};
}  // namespace

// Returns the slot of the container that gave the last unit. For a count of 3 with 2 units in the
// first container and 5 in the second, it empties the first, takes one from the second and returns
// the second's slot. On -1, units already taken stay taken.
int32_t CGameSprite::TakeItemFromContainers(const CResRef& name, int32_t count, int32_t flag) {
  (void)flag;
  int32_t left = count;
  for (int32_t slot = 0; slot < kSlotCount && left > 0; ++slot) {
    CItemInstance* item = m_equipment[slot].get();
    if (item == nullptr || !IsContainerItem(*item)) continue;
    OpenContents contents(item->GetResRef());
    if (contents.m_store == nullptr) continue;
    bool changed = false;
    // The search starts afresh after each unit, since the entry just reduced may have run out.
    for (int32_t index = contents.m_store->FindSaleItem(name, false, false); index >= 0 && left > 0;
         index = contents.m_store->FindSaleItem(name, false, false)) {
      if (!contents.m_store->DecrementSaleItem(index, false)) break;
      --left;
      changed = true;
    }
    if (changed) {
      // Emptied entries are dropped only after the loop, and the store is written before the end
      // of this pass releases it.
      contents.m_store->RemoveEmptyEntries();
      contents.m_store->Write();
    }
    if (left == 0) return slot;
  }
  return -1;
}

// A slot of 0xFFFF looks into all containers. The maximum is checked between slots only, so the
// result can exceed it: with a maximum of 5, a first container holding 8 gives 8.
uint32_t CGameSprite::CountItemInContainers(const CResRef& name, uint32_t maximum, uint16_t slot) {
  uint32_t total = 0;
  for (int32_t s = 0; s < kSlotCount && total < maximum; ++s) {
    if (slot != 0xFFFF && s != slot) continue;
    CItemInstance* item = m_equipment[s].get();
    if (item == nullptr || !IsContainerItem(*item)) continue;
    OpenContents contents(item->GetResRef());
    if (contents.m_store == nullptr) continue;
    for (int32_t i = 0; i < contents.m_store->GetSaleCount(); ++i)
      if (contents.m_store->GetSaleItemResRef(i) == name) total += contents.m_store->GetSaleItemCount(i);
  }
  return total;
}

bool CGameSprite::IsAttacking() const {
  // This dialogue role counts as attacking whatever action is recorded.
  if (m_bInDialog && m_nDialogRole == 1) return true;
  switch (m_nRecordedActionId) {
    case 8: case 137: case 198: case 265: case 266: case 267: case 293: case 294: case 334:
      return true;
    default:
      return false;
  }
}
