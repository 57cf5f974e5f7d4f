// The game-object services that items and stores read: the world timer and the item tint picture.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"

class CItemInstance;

namespace vortan {

// The world timer as items and stores read it: game time in ticks (15 per
// second, 4500 per hour) and whether it runs. The game object keeps the
// real timer; until then this value stands in and tests set it.
struct WorldTimer {
  uint32_t gameTime = 0;
  bool running = false;
};
inline WorldTimer& GetWorldTimer() {
  static WorldTimer timer;
  return timer;
}
// The current game hour: ticks / 15 / 60 / 5, truncating.
inline uint32_t GetGameHour() { return GetWorldTimer().gameTime / 15 / 60 / 5; }

// Chooses the tint picture that inventory and store menus lay over an item
// for the active character. Without a party (the null object) an
// unidentified item gets "STORTIN2" and every other item none.
class ItemTintService {
 public:
  virtual ~ItemTintService() = default;
  virtual CResRef GetItemTint(const CItemInstance& item, bool identified) {
    (void)item;
    return identified ? CResRef() : CResRef("STORTIN2");
  }
};
namespace detail {
inline ItemTintService*& ItemTintSlot() {
  static ItemTintService* installed = nullptr;
  return installed;
}
}  // namespace detail
inline ItemTintService& GetItemTintService() {
  static ItemTintService null;
  return detail::ItemTintSlot() ? *detail::ItemTintSlot() : null;
}
inline void SetItemTintService(ItemTintService* service) { detail::ItemTintSlot() = service; }

}  // namespace vortan
