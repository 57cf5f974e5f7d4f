// The game's mouse cursor as the framework and the screen base set it.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"

// The cursor the game shows: a kind, whether the kind is forced over what
// screens ask for, and a frame (-1 animates). This stand-in keeps the values
// it was given; the in-game screens' cursor draws them.
class CGameCursor {
 public:
  virtual ~CGameCursor() = default;
  virtual void SetCursor(int32_t kind, bool forced, int32_t frame);
  // Shows the cursor greyed (a target the pointer cannot take).
  virtual void SetDimmed(bool on) { m_bDimmed = on; }
  // Shows the cursor pressed while a menu button or text with an action is
  // held.
  virtual void SetPressed(bool on) { m_bPressed = on; }
  // Shows an item's icon as the cursor.
  virtual void SetCustomCursor(const CResRef& icon, bool forced, int32_t frame) {
    m_customIcon = icon;
    m_bForced = forced;
    m_nFrame = frame;
  }

  // The tooltip shown beside the cursor: a strref (-1 none) and a text
  // (the strref's text completed by it, or the whole text without one).
  virtual void SetToolTip(int32_t strref, const CString& text) {
    m_nToolTipStrref = strref;
    m_toolTipText = text;
    ++m_nToolTips;
  }
  int32_t m_nToolTipStrref = -1;
  CString m_toolTipText;
  uint32_t m_nToolTips = 0;

  int32_t m_nKind = 0;
  bool m_bForced = false;
  int32_t m_nFrame = -1;
  uint32_t m_nSetCount = 0;  // how often SetCursor ran
  bool m_bDimmed = false;
  bool m_bPressed = false;
  CResRef m_customIcon;
};
