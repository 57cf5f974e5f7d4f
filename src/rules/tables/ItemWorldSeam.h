// The game-object services that items and stores read: the world clock and the item tint picture.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"

class CItemInstance;

namespace vortan {

// The world clock as items, stores and the spell protection rows read it.
// The game puts its clock in place before the program's main runs (the
// game object's clock, else its standing clock); without a game library
// the clock stands at 0, stopped.
class ItemWorldClock {
 public:
  static constexpr uint32_t kTicksPerHour = 4500;
  static constexpr uint32_t kTicksPerDay = 108000;

  virtual ~ItemWorldClock() = default;
  // Ticks since the start of the game.
  virtual uint32_t GameTime() const { return 0; }
  // True while the clock runs.
  virtual bool IsRunning() const { return false; }
};
const ItemWorldClock& GetItemWorldClock();
// Installs a clock (null: back to the standing one); not owned. Answers the
// one it replaces.
const ItemWorldClock* SetItemWorldClock(const ItemWorldClock* clock);

// The current game hour since the start: ticks / 4500, truncating.
inline uint32_t GetGameHour() { return GetItemWorldClock().GameTime() / ItemWorldClock::kTicksPerHour; }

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
