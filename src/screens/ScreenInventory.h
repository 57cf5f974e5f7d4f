// The inventory screen's services: the paper-doll to inventory slot map.
#pragma once

#include <cstdint>

#include "framework/app/Engine.h"

// The party's inventory screen. This stand-in answers the slot map that the
// item rules use; the screen itself comes with the in-game screens.
class CScreenInventory : public CVortanEngine {
 public:
  // Inventory slot index of a paper-doll slot number; -1 for slots the doll
  // does not have.
  static int32_t GetInventorySlotOfDollSlot(int32_t dollSlot);
};
