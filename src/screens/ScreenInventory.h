// The inventory screen's services: the paper-doll to inventory slot map.
#pragma once

#include <cstdint>

#include "screens/Engine.h"
#include "screens/InventorySlots.h"
#include "framework/core/Geometry.h"
#include "framework/core/StandInCalls.h"

// The party's inventory screen. This stand-in answers the slot map that the
// item rules use, counts the step that follows a switch from the left
// panel and answers the slot queries as a screen without a selected member;
// the screen itself comes with the in-game screens.
class CScreenInventory : public CVortanEngine, public vortan::StandInCalls, public vortan::IInventorySlots {
 public:
  // Whether the party member that a screen shows (its selected party slot)
  // can be controlled here; the store screen asks it too. The stand-in
  // answers the flag it holds for that screen's question.
  static bool IsSpriteOrderable(CVortanEngine& screen);
  int32_t m_bMultiPlayerViewable = 0;
  // Inventory slot index of a paper-doll slot number; -1 for slots the doll
  // does not have.
  static int32_t GetInventorySlotOfDollSlot(int32_t dollSlot);

  // Runs once the left panel's inventory button has made this screen the
  // active one.
  virtual void AfterPanelSwitch() { ++m_nPanelSwitches; }
  uint32_t m_nPanelSwitches = 0;

  // The inventory's count numbers (weight and limit) drawn into `rect` for
  // the menus' encumbrance item; with no inventory yet the calls are kept.
  virtual void DrawItemCounts(const CRect& rect) {
    ++m_nItemCountDraws;
    m_lastItemCountRect = rect;
  }
  uint32_t m_nItemCountDraws = 0;
  CRect m_lastItemCountRect;
};
