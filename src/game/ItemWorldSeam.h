// The game-object services that items and stores read: the world timer and the item tint picture.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "game/TimerWorld.h"

class CItemInstance;

namespace vortan {

// The world timer of the game object; while no game object exists, one
// standing clock that tests may set.
CTimerWorld& GetWorldTimer();
// The current game hour since the start: ticks / 4500, truncating.
inline uint32_t GetGameHour() { return GetWorldTimer().m_gameTime / CTimerWorld::kTicksPerHour; }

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
