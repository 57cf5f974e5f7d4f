// The inventory screen's cursor item and selected party position, as a creature's image takes and gives them.
#pragma once

#include <cstdint>
#include <memory>

#include "rules/records/CItemInstance.h"

namespace vortan {

// The item the inventory screen holds on its cursor (the screen owns it) and
// the party position whose inventory it shows. A creature read with a held
// item hands it here; a party member's image carries it again. Until the
// inventory screen installs itself this default keeps both, position 0.
class IInventoryCursor {
 public:
  virtual ~IInventoryCursor() = default;
  virtual CItemInstance* GetCursorItem() { return m_item.get(); }
  // Takes the item (null: none); the previous cursor item is deleted.
  virtual void SetCursorItem(std::unique_ptr<CItemInstance> item) { m_item = std::move(item); }
  virtual int32_t GetSelectedPartySlot() const { return m_nSelectedPartySlot; }
  int32_t m_nSelectedPartySlot = 0;
  // A drag starting on the inventory's slot n (`count` items of a stack):
  // the inventory screen runs its exchange and answers true; this default
  // answers false and the menus' host picks the item up by itself.
  virtual bool StartSlotDrag(int32_t slot, int32_t count) { return (void)slot, (void)count, false; }
  // An exchange another machine asked of this one changed a party member:
  // the inventory screen shows its member afresh; this default has nothing
  // to show.
  virtual void UpdateCharacter() {}

 private:
  std::unique_ptr<CItemInstance> m_item;
};

namespace detail {
inline IInventoryCursor*& InventoryCursorSlot() {
  static IInventoryCursor* installed = nullptr;
  return installed;
}
}  // namespace detail

// The installed cursor, else the default one.
inline IInventoryCursor& InventoryCursor() {
  static IInventoryCursor standIn;
  IInventoryCursor* c = detail::InventoryCursorSlot();
  return c ? *c : standIn;
}
// Installs a cursor (null: back to the default); not owned.
inline void SetInventoryCursor(IInventoryCursor* cursor) { detail::InventoryCursorSlot() = cursor; }

}  // namespace vortan
