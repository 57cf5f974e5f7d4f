// CGameSpriteEquipment: a creature's 39 inventory slots of items and the item it holds for the cursor.
#pragma once

#include <cstdint>
#include <memory>

#include "rules/records/CItemInstance.h"

class CGameSprite;

// The items a creature carries, one per inventory slot (null when empty),
// owned here. The held item is the one a creature of a multiplayer game
// keeps for the inventory cursor; the selected weapon stays on the creature.
class CGameSpriteEquipment {
 public:
  static constexpr int kSlotCount = 39;

  explicit CGameSpriteEquipment(CGameSprite* owner) : m_pOwner(owner) {}
  CGameSpriteEquipment(const CGameSpriteEquipment&) = delete;
  CGameSpriteEquipment& operator=(const CGameSpriteEquipment&) = delete;
  ~CGameSpriteEquipment();

  std::unique_ptr<CItemInstance>& operator[](int slot) { return m_items[slot]; }
  const std::unique_ptr<CItemInstance>& operator[](int slot) const { return m_items[slot]; }
  std::unique_ptr<CItemInstance>* begin() { return m_items; }
  std::unique_ptr<CItemInstance>* end() { return m_items + kSlotCount; }
  const std::unique_ptr<CItemInstance>* begin() const { return m_items; }
  const std::unique_ptr<CItemInstance>* end() const { return m_items + kSlotCount; }

  // Deletes every item; when asked, the selected weapon's and the worn
  // slots' (0..9) equipping effects come off first. The selection goes back
  // to the fist. The held item goes too: it is never on the cursor at the
  // same time (the cursor takes copies), so the equipment always owns it.
  void RemoveAll(bool removeEquippingEffects);

  std::unique_ptr<CItemInstance> m_items[kSlotCount];
  std::unique_ptr<CItemInstance> m_pHeldItem;
  CGameSprite* m_pOwner = nullptr;
};
