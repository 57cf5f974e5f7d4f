// The inventory's item moves in their first, plain form: the cursor item exchanged with an equipment slot.
#include <memory>

#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "screens/ingame/inventory/ScreenInventory.h"

namespace {

CGameSprite* MoveMember(int32_t portrait) {
  CMerGame* game = vortan::GetGame();
  return game != nullptr && portrait >= 0 ? game->GetPartyCreature(portrait) : nullptr;
}

}  // namespace

// Reads the slot as an equipment slot 0..38 of the member shown.
bool CScreenInventory::SwapSlot(int32_t slot, int32_t showErrors, int32_t count, int32_t drag) {
  Record("SwapSlot", slot, showErrors, count, drag);
  CGameSprite* member = MoveMember(GetSelectedPartySlot());
  if (member == nullptr || slot < 0 || slot >= CGameSprite::kSlotCount || slot == CGameSprite::kSlotFist) return false;
  std::unique_ptr<CItemInstance>& in = member->m_equipment[slot];
  if (in == nullptr && m_pHeldItem == nullptr) return false;
  CItemInstance* held = m_pHeldItem;
  m_pHeldItem = in.release();
  in.reset(held);
  member->SyncItemFields();
  for (PortraitTint& tint : m_portraitTints) tint.shown = false;
  TintPortraitsForHeldItem();
  UpdateCharacter();
  return true;
}

bool CScreenInventory::SwapWithPortrait(int32_t portrait, int32_t showErrors) {
  Record("SwapWithPortrait", portrait, showErrors);
  CGameSprite* member = MoveMember(portrait);
  if (member == nullptr || m_pHeldItem == nullptr) return false;
  for (int32_t s = 18; s <= 33; ++s)
    if (member->m_equipment[s] == nullptr) {
      member->m_equipment[s].reset(m_pHeldItem);
      m_pHeldItem = nullptr;
      member->SyncItemFields();
      return true;
    }
  return false;
}

int32_t CScreenInventory::SwapWithAppearance() { return 0; }

int32_t CScreenInventory::GetSlotForItem(CItemInstance* item) {
  Record("GetSlotForItem", item != nullptr ? item->GetItemName() : CResRef());
  const int32_t slot = item != nullptr ? item->GetDefaultSlot() : -1;
  return slot >= 0 && slot < CGameSprite::kSlotCount ? slot : -1;
}

bool CScreenInventory::CanStackIntoSlot(int32_t slot) { return (void)slot, false; }

void CScreenInventory::ReturnHeldItem() {}
