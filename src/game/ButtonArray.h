// CMerButtonArray: the twelve-button action bar the game object holds for the world screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"

class CGameSprite;

// One of the twelve buttons as the bar last filled it.
struct CButtonRecord {
  int32_t bEnabled = 0;  // the button exists in the current state
  int32_t bHasIcon = 0;
  int32_t bHasFrame = 0;  // drawn from a frame of the bar's action cell
  int32_t nFrame = -1;
  int32_t nPressedFrame = -1;
  CResRef cIcon;       // the icon's resource (the bar keeps the cells)
  CResRef cIconUnder;  // drawn under the icon (a quick weapon's launcher)
  int32_t bSelected = 0;
  int32_t bCurrent = 0;  // the creature's current weapon
  int32_t nCount = 0;
  int32_t nCount2 = 0;
  int32_t bDisabled = 0;  // greyed, no left click
};

// The action bar: the button types of its state and the twelve records the
// "WORLD_ACTIONBAR" menu shows. The game object owns one for its whole life
// and the world reads its state here; this form fills no buttons (every
// state shows twelve absent buttons) and only keeps the state it is given.
// The in-game screens' bar (screens/ingame/actionbar) overrides the
// operations, and the application hands it to the game object.
class CMerButtonArray {
 public:
  static constexpr int kButtons = 12;
  static constexpr int32_t kNoButton = 100;
  virtual ~CMerButtonArray() = default;

  CButtonRecord m_buttons[kButtons];
  int32_t m_nButtonType[kButtons] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
  int32_t m_nState = 0;
  int32_t m_nPreviousState = 0;
  int32_t m_nQuickSlotIndex = 0;
  int32_t m_nListOffset = 0;
  int32_t m_nSelectedButtonType = 100;
  int32_t m_nSecondGroupStart = 0;
  int32_t m_bSecondGroupToggle = 1;

  static bool IsButtonIndex(int32_t index) { return index >= 0 && index < kButtons; }

  // What the menus read; an index outside 0..11 is no button (type 100,
  // not enabled, "", -1).
  int32_t GetButtonType(int32_t index) const { return IsButtonIndex(index) ? m_nButtonType[index] : kNoButton; }
  bool GetButtonEnabled(int32_t index) const { return IsButtonIndex(index) && m_buttons[index].bEnabled != 0; }
  // The action cell's name for a frame button with a frame, else the icon's.
  const char* GetButtonBam(int32_t index) const;
  int32_t GetButtonSequence(int32_t index) const {
    if (!IsButtonIndex(index)) return -1;
    const CButtonRecord& b = m_buttons[index];
    return b.bSelected != 0 ? b.nPressedFrame : b.nFrame;
  }

  // A left or right click on button `index` (the menus and the hot keys).
  virtual void OnLButtonPressed(int32_t index) { (void)index; }
  virtual void OnRButtonPressed(int32_t index) { (void)index; }
  // Enters state n: here only the numbers are kept (a base state is its own
  // way back).
  virtual void SetState(int32_t n) { m_nState = m_nPreviousState = n; }
  // Enters the previous state (the current one when there is none) with the
  // group-jump toggle back on its first button.
  void RestorePreviousState();
  // Enters the current state again, keeping its way back.
  void RefreshState();
  virtual void UpdateButtons() {}
  virtual void ClearItemLists() {}

  // Whether an effect left the button type usable for the first selected
  // creature: its disabled-button flag of the type's disable index is clear.
  // Types above 30, types without an index and no creature: usable.
  bool IsButtonTypeEnabled(int32_t type) const;
  // The disable index of a type, -1 for none.
  static int32_t DisableIndexOf(int32_t type);
  // The first button of the type that is not disabled, -1 for none.
  int32_t FindButtonOfType(int32_t type) const;
  // The first selected creature's modal state, 0 without one.
  uint8_t GetSelectedModalState() const;
  // The first creature of the selection group, null when there is none or
  // the registry does not know it.
  static CGameSprite* SelectedCreature();

  // Button `index`'s frame at `position`, cut by `clip`; false when it drew
  // nothing for a present button (the menu then draws the empty slot).
  // This form draws nothing and counts the calls.
  virtual bool DrawButton(const CPoint& position, const CRect& clip, bool pressed, int32_t index) {
    (void)position, (void)clip, (void)pressed;
    ++m_nButtonDraws;
    m_lastDrawnButton = index;
    return false;
  }
  // The button's icon, underlay and numbers over its frame.
  virtual void DrawButtonIcon(const CPoint& position, const CRect& clip, bool pressed, int32_t index) {
    (void)position, (void)clip, (void)pressed, (void)index;
    ++m_nIconDraws;
  }
  uint32_t m_nButtonDraws = 0, m_nIconDraws = 0;
  int32_t m_lastDrawnButton = -1;

 private:
  mutable std::string m_bamName;
};
