// What the world asks of the game's mouse cursor: its kind, dimming, pressing, an item icon and the tooltip.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"

namespace vortan {

// The cursor as the world sets it. The screens' cursor (screens/GameCursor.h)
// implements the operations; the values below are the state it keeps, plain
// data the world may read back.
class CursorSeam {
 public:
  virtual ~CursorSeam() = default;
  // A kind, whether the kind is forced over what screens ask for, and a
  // frame (-1 animates).
  virtual void SetCursor(int32_t kind, bool forced, int32_t frame) = 0;
  // Shows the cursor greyed (a target the pointer cannot take).
  virtual void SetDimmed(bool on) = 0;
  // Shows the cursor pressed while a menu button or text with an action is
  // held.
  virtual void SetPressed(bool on) = 0;
  // Shows an item's icon as the cursor (animated or at a frame); answers
  // the cursor number shown before.
  virtual int32_t SetCustomCursor(const CResRef& icon, bool animate, int32_t frame) = 0;
  // The tooltip shown beside the cursor: a strref (-1 none) and a text
  // (the strref's text completed by it, or the whole text without one).
  virtual void SetToolTip(int32_t strref, const CString& text) = 0;

  // 1 once the cursor pictures are loaded; a cut-scene hides the pointer.
  int32_t m_bVisible = 0;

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

}  // namespace vortan
