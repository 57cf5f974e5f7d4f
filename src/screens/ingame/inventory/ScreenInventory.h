// The inventory screen: one party member's equipment, quick slots, backpack and ground items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "creature/ButtonData.h"
#include "creature/InventoryCursor.h"
#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"
#include "framework/core/StandInCalls.h"
#include "framework/screen/KeyBindings.h"
#include "screens/Engine.h"
#include "screens/InventorySlots.h"

class CGameSprite;
class CItemInstance;

// The party's inventory screen (menu "INVENTORY"). Screen slot numbers are
// the menu's ("slot_inv_%d"): 1..4 weapons, 5..7 quick items, 11..14 and
// 21..26 the paper doll, 15..17 quivers, 30..45 the backpack, 68..75 the
// ground page. The member shown is the base's selected party slot
// (`m_nSelectedSlot`). The screen owns the item held on the cursor and
// answers the creature core's cursor questions (IInventoryCursor) and the
// character exports' slot questions (IInventorySlots) while it exists.
class CScreenInventory : public CVortanEngine,
                         public vortan::StandInCalls,
                         public vortan::IInventorySlots,
                         public vortan::IInventoryCursor {
 public:
  CScreenInventory();
  ~CScreenInventory() override;
  CScreenInventory(const CScreenInventory&) = delete;
  CScreenInventory& operator=(const CScreenInventory&) = delete;

  // ---- the slot map ----
  // Inventory slot index of a screen slot number; -1 for slots the doll
  // does not have (ground slots included).
  static int32_t GetInventorySlotOfDollSlot(int32_t dollSlot);
  // The menu's name of a screen slot; "" for a number the screen lacks.
  static const char* GetDollSlotName(int32_t dollSlot);
  // Whether the member a screen shows can be given orders on this machine
  // (ownership included); the store screen asks it too.
  static bool IsSpriteOrderable(CVortanEngine& screen);

  // ---- screen steps ----
  void OnActivate() override;
  void OnDeactivate() override;
  void ResetGameState() override;
  void UpdateLogic() override;
  void OnKeyDown(int32_t count) override;
  bool WantsCtrlKey() override { return true; }
  void SetCtrlKeyState(bool down) override { m_bCtrl = down ? 1 : 0; }
  bool GetCtrlKeyState() override { return m_bCtrl != 0; }
  bool WantsMouseMove() override { return true; }
  bool WantsLeftButton() override { return true; }
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnLeftButtonDown(int32_t x, int32_t y) override;
  void OnLeftButtonUp(int32_t x, int32_t y) override;
  int16_t GetKeyCount() override { return kKeyCount; }
  CKeyBinding* GetKeyTable() override { return m_keyTable; }
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }
  void OnPortraitLClick(int16_t slot) override;
  void OnRestButtonClick() override;
  // A ground pile of this visit changed (an object message): the ground
  // page is shown again.
  void OnContainerChanged(int32_t containerId, int32_t value) override;
  // Leaving the screen puts the held item back (ReturnHeldItem).
  void OnSwitchAway() override { ReturnHeldItem(); }

  // ---- the cursor item (IInventoryCursor) ----
  CItemInstance* GetCursorItem() override { return m_pHeldItem; }
  void SetCursorItem(std::unique_ptr<CItemInstance> item) override;
  int32_t GetSelectedPartySlot() const override { return m_nSelectedSlot; }
  using CVortanEngine::GetSelectedPartySlot;  // the screen base's, for the screens
  // A drag from the menu's slot item "slot_inv_<slot>" (a screen slot):
  // the held item is exchanged with that slot, `count` items of a stack
  // (all for 0 or less). Always true: the menus' host describes what is
  // held afterwards and picks nothing up itself.
  bool StartSlotDrag(int32_t slot, int32_t count) override;

  // ---- the menus' operations ----
  void ClearSelection();
  // Refills the Lua table of the member shown.
  void UpdateCharacter() override;
  // After the left panel or a portrait's right click switched here.
  virtual void ShowOpenNotice();
  // Sets `TEXT_inventoryError` to the strref's text and plays its sound;
  // -1 clears the text.
  void ShowInventoryError(int32_t strref);
  // The game's slot information of the member shown for a screen slot.
  void GetSlotInfo(int32_t slot, CItemInstance*& item, uint32_t& useValue, CResRef& icon, CResRef& itemName,
                   uint16_t& count);
  // Ground pages: the index of the first ground entry shown / 8, the pile's
  // item count / 8, and a step of n pages.
  int32_t GetCurrentGroundPage() override { return m_nGroundOffset / 8; }
  int32_t GetMaxGroundPage();
  void OnGroundPage(int32_t step);
  // Use kinds 0..6 (-1: no use) and the use button's text and click.
  int32_t GetUseKind(int32_t slot);
  const char* GetUseButtonText(int32_t slot, int32_t unused);
  void OnUseButtonClick(int32_t slot, int32_t unused);
  // The three identifies.
  void CheckItemIdentify(int32_t slot);
  int32_t GetScrollIdentifyEnabled(int32_t slot);
  int32_t GetSpellIdentifyEnabled(int32_t slot);
  void OnScrollIdentify(int32_t slot);
  void OnSpellIdentify(int32_t slot);
  // Readies ability `ability` of a weapon or quick-item slot.
  void SelectItemAbility(int32_t ability, int32_t ammunitionSlot, int32_t slot);
  // The equipment table's questions.
  bool IsWeaponSlotAvailable(int32_t slot);
  bool HasSeveralAbilities(int32_t slot);
  std::unique_ptr<std::vector<CButtonData>> GetSlotAbilityList(int32_t slot);
  // The ground pile at the member's feet (the visit's cache): its object
  // ID, -1 when it cannot be had.
  int32_t GetGroundPile(int32_t member, int32_t deadAllowed);
  // The encumbrance item: the backpack picture and the weight numbers.
  virtual void DrawItemCounts(const CRect& rect);

  // ---- IInventorySlots (the character exports' questions) ----
  CGameSprite* GetSelectedMember() override;
  std::unique_ptr<std::vector<CButtonData>> GetSlotAbilities(int32_t slot) override {
    return GetSlotAbilityList(slot);
  }
  int32_t GetSlotHighlight(int32_t slot) override;
  int32_t GetSlotUseMode(int32_t slot) override { return GetUseKind(slot); }
  int32_t IsSlotValid(int32_t slot) override { return IsWeaponSlotAvailable(slot) ? 1 : 0; }
  bool HasGroundPile() override;
  CItemInstance* GetGroundItem(int32_t index) override;

  // ---- item sounds ----
  // The drop sound of the item put down, else the pick-up sound of the item
  // picked up, once as an interface sound; nothing with neither.
  static void PlayItemSound(CItemInstance* putDown, CItemInstance* pickedUp);
  // The sound chosen for an item (ITEMTYPE first, then the built-in table).
  static CResRef GetItemSound(const CItemInstance& item, bool drop);

  // ---- item moves ----
  // Exchanges the held item with a screen slot: 1 when something was
  // exchanged. `count` items of a stack (0xFFFF all); `drag` goes on to the
  // backpack exchange.
  bool SwapSlot(int32_t slot, int32_t showErrors, int32_t count, int32_t drag);
  // Gives the held item to party member `portrait`'s backpack.
  bool SwapWithPortrait(int32_t portrait, int32_t showErrors);
  // The drag start on the slot the held item is worn in (0 when none).
  int32_t SwapWithAppearance();
  // The screen slot where the held item would be worn (0 when none).
  int32_t GetSlotForItem(CItemInstance* item) override;
  // Whether the held item can be stacked into the slot's item.
  bool CanStackIntoSlot(int32_t slot);
  // Puts the held item back when the screen is left.
  void ReturnHeldItem();

  // ---- fields ----
  static constexpr int32_t kPortraits = 6;
  static constexpr int16_t kKeyCount = 98;
  // The held item: owned while held, null when none.
  CItemInstance* m_pHeldItem = nullptr;
  int32_t m_nHeldOwner = -1;
  int32_t m_nHeldFromSlot = -1;
  uint8_t m_bCtrl = 0;
  CPoint m_ptMouse;
  int32_t m_nGroundOffset = 0;
  int32_t m_nGroundPile[kPortraits] = {-1, -1, -1, -1, -1, -1};
  uint8_t m_bGroundPileKnown[kPortraits] = {};
  int32_t m_bControllable = 0;
  int32_t m_bMultiPlayerViewable = 0;  // the Lua binding's name of m_bControllable
  CResRef m_resLearnedSpell;
  int32_t m_nLearnCountdown = -1;
  uint8_t m_bLearnFailed = 0;
  int32_t m_nLearnError = -1;
  uint8_t m_bWasPaused = 0;
  uint8_t m_bItemReturned = 0;
  int32_t m_nPendingError = 0;
  uint8_t m_bPauseWarning = 0;
  // The portraits' marks for the held item (colour with alpha on top).
  struct PortraitTint {
    uint32_t color = 0;
    bool shown = false;
  };
  PortraitTint m_portraitTints[kPortraits];
  // Marks, by portrait, who can use the held item and who gains most from
  // it (0xAA000000 cannot use it, 0x5500FFFF the best positive gain).
  void TintPortraitsForHeldItem();

  // ---- item moves: the rules around the game's exchanges ----
  // The screen slot where the held item would be worn (0 when none or
  // nothing is held). The IInventorySlots form above answers the item's
  // default inventory slot (-1 for none) to the lower layers.
  int32_t GetSlotForItem();
  // The first empty slot of a..b the member shown has, else the last one
  // it has there, else b.
  int32_t FindFreeDollSlot(int32_t first, int32_t last);
  // Whether party member `member` can reach the held item's owner: the
  // item came from no one, or both stand alive in one area within 512
  // (the y distance weighs 4/3).
  bool IsWithinReach(int32_t member);
  // The screen slot numbers the moves take (1..7, 11..17, 21..26, 30..45,
  // 68..75).
  static bool IsMoveSlot(int32_t slot);

 private:
  CKeyBinding m_keyTable[kKeyCount];
  int32_t m_pressedKeys[kKeyCount] = {};
 public:
  // The marks of TintPortraitsForHeldItem on the screen only.
  void MarkPortraitsForHeldItem();
};
