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
  // The name of a screen slot number (the menu's slot items are named
  // after the numbers); "" for a number the screen does not have.
  static const char* GetDollSlotName(int32_t dollSlot);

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

  // The operations the inventory menus call. Until the screen lands each
  // call is kept; the item moves work on the member at this screen's
  // selected party slot and the cursor item (creature/InventoryCursor.h),
  // with the slot argument read as an equipment slot 0..38.
  virtual void ClearSelection() { Record("ClearSelection"); }
  // Exports the shown member's characters entry.
  virtual void UpdateCharacter();
  virtual void ShowOpenNotice() { Record("ShowOpenNotice"); }
  virtual void CheckItemIdentify(int32_t slot) { Record("CheckItemIdentify", slot); }
  virtual const char* GetUseButtonText(int32_t value1, int32_t value2) {
    Record("GetUseButtonText", value1, value2);
    return "";
  }
  virtual void OnUseButtonClick(int32_t value1, int32_t value2) { Record("OnUseButtonClick", value1, value2); }
  virtual int32_t GetSpellIdentifyEnabled(int32_t slot) { return Record("GetSpellIdentifyEnabled", slot), 0; }
  virtual int32_t GetScrollIdentifyEnabled(int32_t slot) { return Record("GetScrollIdentifyEnabled", slot), 0; }
  virtual void OnSpellIdentify(int32_t slot) { Record("OnSpellIdentify", slot); }
  virtual void OnScrollIdentify(int32_t slot) { Record("OnScrollIdentify", slot); }
  virtual void SelectItemAbility(int32_t value1, int32_t value2, int32_t value3) {
    Record("SelectItemAbility", value1, value2, value3);
  }
  virtual void OnGroundPage(int32_t direction) { Record("OnGroundPage", direction); }
  int32_t GetCurrentGroundPage() override { return m_nGroundPage; }
  virtual int32_t GetMaxGroundPage() { return Record("GetMaxGroundPage"), 0; }
  int32_t m_nGroundPage = 0;
  // Exchanges the cursor item with the slot's item; false when both are
  // empty or there is no member (nothing moved). After a move the portrait
  // tints are cleared, set anew for the item now held, and the member's
  // characters entry is refilled.
  virtual bool SwapSlot(int32_t slot, int32_t value1, int32_t count, int32_t value2);
  // The portraits' marks for the held item, by portrait index: the screen
  // keeps them until the portraits that draw them land.
  struct PortraitTint {
    uint32_t color = 0;
    bool shown = false;
  };
  static constexpr int32_t kPortraits = 6;
  PortraitTint m_portraitTints[kPortraits];
  // For an identified held item with a slot of its own, asks the item
  // comparison about every party member: those that cannot use it get the
  // tint 0xAA000000, those with the highest positive gain (ties all count)
  // 0x5500FFFF.
  void TintPortraitsForHeldItem();
  // Gives the cursor item to party member n's first free backpack slot;
  // false when nothing is held, n names nobody or the backpack is full.
  virtual bool SwapWithPortrait(int32_t portrait, int32_t value1);
  // The item's default equipment slot, -1 for none.
  int32_t GetSlotForItem(CItemInstance* item) override;
};
