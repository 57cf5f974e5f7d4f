// The inventory's containers (item type 36): their contents live in the game's stores named by the container item.
#include <memory>

#include "creature/GameSprite.h"
#include "framework/core/SharedHelpers.h"
#include "game/MerGame.h"
#include "game/StoreMessages.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"

namespace {

constexpr uint16_t kAnySlot = 0xFFFF;

CResRef Upper(const CResRef& name) {
  CString text = name.ToString();
  text.MakeUpper();
  return CResRef(text);
}

}  // namespace

// The slot number arrives in a network message: one outside the inventory
// is refused rather than read past the slot table.
int32_t CGameSprite::AddItemToContainer(CItemInstance* item, uint16_t slot) {
  CMerGame* game = vortan::GetGame();
  if (item == nullptr || game == nullptr) return 0;
  if (slot != kAnySlot && slot >= kSlotCount) return 0;
  const int first = slot == kAnySlot ? 0 : slot, last = slot == kAnySlot ? kSlotCount - 1 : slot;
  for (int s = first; s <= last; ++s) {
    CItemInstance* bag = m_equipment[s].get();
    if (bag == nullptr || bag->GetItemType() != kItemTypeContainer) continue;
    uint32_t reason = 0;
    if (game->AddItemToBag(bag->GetItemName(), *item, reason)) return 1;
  }
  return 0;
}

uint32_t CGameSprite::CountItemInAllContainers(const CResRef& name) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  const CResRef item = Upper(name);
  uint32_t count = 0;
  for (int s = 0; s < kSlotCount; ++s) {
    CItemInstance* bag = m_equipment[s].get();
    if (bag != nullptr && bag->GetItemType() == kItemTypeContainer) {
      count += game->CountItemInStore(bag->GetItemName(), item, 0);
    }
  }
  return count;
}

// The first container holding the item has the entry's charges for the
// ability lowered by the count, not below 0.
int32_t CGameSprite::UseUpItemInContainers(const CResRef& name, uint16_t count, int32_t ability) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  const CResRef item = Upper(name);
  for (int s = 0; s < kSlotCount; ++s) {
    CItemInstance* bag = m_equipment[s].get();
    if (bag == nullptr || bag->GetItemType() != kItemTypeContainer) continue;
    const CResRef store = bag->GetItemName();
    if (game->ChangeItemChargesInStore(store, item, ability, [count](uint16_t current) {
          return IntMax(0, int32_t(current) - int32_t(count));
        }))
      return 1;
  }
  return 0;
}

CItemInstance* CGameSprite::TakeOneItemFromContainers(const CResRef& name) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return nullptr;
  const CResRef item = Upper(name);
  for (int s = 0; s < kSlotCount; ++s) {
    CItemInstance* bag = m_equipment[s].get();
    if (bag == nullptr || bag->GetItemType() != kItemTypeContainer) continue;
    if (CItemInstance* taken = game->TakeItemFromStore(bag->GetItemName(), item)) return taken;
  }
  return nullptr;
}

// Run by a network message: a slot outside the inventory answers 0.
int32_t CGameSprite::ReplaceItemInContainer(const CResRef& from, const CResRef& to, uint16_t slot) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || slot >= kSlotCount) return 0;
  CItemInstance* bag = m_equipment[slot].get();
  if (bag == nullptr || bag->GetItemType() != kItemTypeContainer) return 0;
  return game->ReplaceItemInStore(bag->GetItemName(), Upper(from), Upper(to)) ? 1 : 0;
}
