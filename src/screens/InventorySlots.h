// What the character exports ask of the inventory screen about its paper-doll slots while it is the active screen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "creature/ButtonData.h"

class CGameSprite;
class CItemInstance;

namespace vortan {

// The inventory screen's answers about its slots (numbered 1 to 75) for
// the member selected in it. The base answers as a screen with no member
// selected: no abilities, no ground pile, use mode -1, every slot valid,
// nothing highlighted. The inventory screen implements it and installs
// itself; header-only, so that the exports below the screens reach it.
class IInventorySlots {
 public:
  virtual ~IInventorySlots() = default;
  // The member selected in the screen; null for none.
  virtual CGameSprite* GetSelectedMember() { return nullptr; }
  // The ability button records of the item in a weapon or quick-item slot;
  // null for other slots and for an empty list.
  virtual std::unique_ptr<std::vector<CButtonData>> GetSlotAbilities(int32_t slot) {
    (void)slot;
    return nullptr;
  }
  virtual int32_t GetSlotAbilityMode(int32_t slot) { return (void)slot, 0; }
  virtual int32_t GetSlotHighlight(int32_t slot) { return (void)slot, 0; }
  virtual int32_t GetSlotUseMode(int32_t slot) { return (void)slot, -1; }
  virtual int32_t IsSlotValid(int32_t slot) { return (void)slot, 1; }
  // The ground page shown: eight entries from 8 times it.
  virtual int32_t GetCurrentGroundPage() { return 0; }
  // Whether the selected member's ground pile can be had, and its items.
  virtual bool HasGroundPile() { return false; }
  virtual CItemInstance* GetGroundItem(int32_t index) { return (void)index, nullptr; }
  // The equipment slot (0..38) of the selected member that suits the item,
  // -1 for none; the base answers none.
  virtual int32_t GetSlotForItem(CItemInstance* item) { return (void)item, -1; }
};

namespace detail {
inline IInventorySlots*& InventorySlotsSlot() {
  static IInventorySlots* installed = nullptr;
  return installed;
}
}  // namespace detail

// The installed screen's answers, else the base's.
inline IInventorySlots& InventorySlots() {
  static IInventorySlots standIn;
  IInventorySlots* s = detail::InventorySlotsSlot();
  return s != nullptr ? *s : standIn;
}
// Installs the answers (null: the base's again); not owned.
inline void SetInventorySlots(IInventorySlots* s) { detail::InventorySlotsSlot() = s; }

}  // namespace vortan
