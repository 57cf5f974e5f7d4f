// CMerButtonArray: the twelve-button action bar the game object holds for the world screen.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

// The action bar's buttons and their state. The in-game screens give it its
// items and cells; this form holds the button kinds in their initial state
// (none).
class CMerButtonArray {
 public:
  static constexpr int kButtons = 12;
  int32_t m_buttonKinds[kButtons] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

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
