// The tests' handle on a creature's inventory slot: items the test made stay
// the test's own, the creature only borrows them.
#pragma once

#include <memory>
#include <vector>

#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"
#include "rules/records/CItemInstance.h"

namespace vortan::testing {

class SlotRef {
 public:
  SlotRef(CGameSprite& c, int slot, std::vector<std::unique_ptr<CItemInstance>>& owned)
      : c_(c), slot_(slot), owned_(owned) {}
  // Puts an item in the slot; what the slot held becomes the test's.
  SlotRef& operator=(CItemInstance* item) {
    if (CItemInstance* old = c_.m_equipment[slot_].release(); old != nullptr && !Owned(old)) owned_.emplace_back(old);
    c_.m_equipment[slot_].reset(item);
    GetItemCreatureServices().Fields(c_).slots[slot_] = item;
    return *this;
  }
  operator CItemInstance*() const { return c_.m_equipment[slot_].get(); }
  CItemInstance* operator->() const { return c_.m_equipment[slot_].get(); }

  // Hands the test's items back before the creature goes: the slots keep
  // only what the game made itself.
  static void ReleaseBorrowed(CGameSprite& c, std::vector<std::unique_ptr<CItemInstance>>& owned) {
    for (auto& slot : c.m_equipment)
      for (auto& mine : owned)
        if (slot && mine.get() == slot.get()) slot.release();
    for (auto& s : GetItemCreatureServices().Fields(c).slots) s = nullptr;
  }

 private:
  bool Owned(const CItemInstance* item) const {
    for (auto& mine : owned_)
      if (mine.get() == item) return true;
    return false;
  }
  CGameSprite& c_;
  int slot_;
  std::vector<std::unique_ptr<CItemInstance>>& owned_;
};

}  // namespace vortan::testing
