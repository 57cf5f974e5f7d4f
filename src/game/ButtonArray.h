// CMerButtonArray: the twelve-button action bar the game object holds for the world screen.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/Geometry.h"
#include "framework/core/StandInCalls.h"

// The action bar's buttons and their state. The in-game screens give it its
// items and cells; this form holds the button kinds in their initial state
// (none).
class CMerButtonArray : public vortan::StandInCalls {
 public:
  static constexpr int kButtons = 12;
  int32_t m_buttonKinds[kButtons] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

  // What the menus read of one button.
  struct Button {
    int32_t enabled = 0;
    int32_t useCommonIcons = 0;  // the bar's common icon animation
    int32_t normalSequence = -1;
    int32_t pressedSequence = -1;
    int32_t pressed = 0;
    std::string icons;  // the button's own icon animation, "" none
  };
  Button m_buttons[kButtons];
  std::string m_commonIcons;
  // The bar's state field: which set of buttons it shows (11 while hiding).
  int32_t m_nState = 0;

  static bool IsButtonIndex(int32_t index) { return index >= 0 && index < kButtons; }
  // A press carries out the button's action for the bar's state; the
  // stand-in keeps the press (an index outside the bar is ignored).
  void OnLButtonPressed(int32_t index) { Record("OnLButtonPressed", index); }
  void OnRButtonPressed(int32_t index) { Record("OnRButtonPressed", index); }
  // The first enabled button of a type (the index), -1 when there is none.
  int32_t FindButtonOfType(int32_t type) const {
    for (int32_t i = 0; i < kButtons; ++i)
      if (m_buttonKinds[i] == type && m_buttons[i].enabled != 0) return i;
    return -1;
  }
  // The sub-panel state: the type of the chosen button (100 none), the
  // state the bar returns to, and the rebuilds (kept calls).
  int32_t m_nSelectedButtonType = 100;
  int32_t m_nPreviousState = 0;
  void RefreshState() { Record("RefreshState"); }
  void RestorePreviousState() {
    Record("RestorePreviousState");
    m_nState = m_nPreviousState;
  }
  // The icon animation a button shows: the bar's common one while the button
  // uses it and has a sequence, else its own; "" outside the bar.
  const char* GetButtonBam(int32_t index) const {
    if (!IsButtonIndex(index)) return "";
    const Button& b = m_buttons[index];
    if (b.useCommonIcons != 0 && b.normalSequence >= 0) return m_commonIcons.c_str();
    return b.icons.c_str();
  }
  // The pressed sequence while pressed, else the normal one; -1 outside.
  int32_t GetButtonSequence(int32_t index) const {
    if (!IsButtonIndex(index)) return -1;
    const Button& b = m_buttons[index];
    return b.pressed != 0 ? b.pressedSequence : b.normalSequence;
  }

  // Button `index` with its frame at `position`, cut by `clip`; false when
  // it drew nothing (the menu then draws the empty stone slot). With no
  // button cells yet nothing is drawn; the calls are counted.
  bool DrawButton(const CPoint& position, const CRect& clip, bool pressed, int32_t index) {
    (void)position, (void)clip, (void)pressed;
    ++m_nButtonDraws;
    m_lastDrawnButton = index;
    return false;
  }
  // The button's icon (a slot icon) over it.
  void DrawButtonIcon(const CPoint& position, const CRect& clip, bool pressed, int32_t index) {
    (void)position, (void)clip, (void)pressed, (void)index;
    ++m_nIconDraws;
  }
  // Whether a button of the type (5: dialog) is enabled for the selection;
  // every type is until the bar has its own states.
  bool IsButtonTypeEnabled(int32_t type) const { return type < 0 || type >= 32 || (m_disabledTypes & (1u << type)) == 0; }
  uint32_t m_disabledTypes = 0;
  uint32_t m_nButtonDraws = 0, m_nIconDraws = 0;
  int32_t m_lastDrawnButton = -1;
};
