// The game's mouse cursor: the pointer pictures, the scroll arrow, a carried item's icon and the tooltip box.
#pragma once

#include <cstdint>

#include "audio/Sound.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "game/CursorSeam.h"
#include "render/image/CVidCell.h"

// The tooltip box as a cursor picture: a cell whose render draws its text
// in a tooltip box at the point it is rendered at instead of a frame.
class CGameCursorToolTip : public CVidCell {
 public:
  bool RenderFlagged(int32_t x, int32_t y, const CRect& clip, uint32_t flags, int32_t alpha) override;
  CString m_text;
  int32_t m_layout[4] = {0, 0, 0, 0};  // placement, anchor width and height, alpha (0: opaque)
  uint8_t m_bFlag = 0;
};

// The pointer the game shows in place of the system one, owned by the
// application for the whole run. Screens, areas and objects choose a cursor
// number; the video object shows the chosen cell and the per-tick Update
// animates it (ingame/cursor/GameCursor.cpp). Numbers: even 0..46 a sequence
// of "CURSORS" (the next odd one while pressed), 100 the scroll arrow
// ("CURSARW"), 101 the tooltip box, 102 the icon cell; any other none.
class CGameCursor : public vortan::CursorSeam {
 public:
  static constexpr int32_t kScrollArrow = 100;
  static constexpr int32_t kToolTip = 101;
  static constexpr int32_t kIcon = 102;
  static constexpr uint32_t kDimTint = 0xB4B4B4;
  static constexpr uint32_t kDimFlags = 0x20000 | 0x80000;

  CGameCursor();
  // Loads "CURSARW" and "CURSORS" and makes the cursor visible.
  void Load();
  void SetCursor(int32_t number, bool forced, int32_t frame) override;
  // Shows an icon animation as the cursor ("NOICON" and then the plain
  // pointer when it does not load); answers the previous number.
  int32_t SetCustomCursor(const CResRef& icon, bool animate, int32_t frame) override;
  void SetDimmed(bool on) override;
  void SetPressed(bool on) override {
    m_bPressed = on;
    CursorSeam::m_bPressed = on;
  }
  void SetScrollArrowDirection();
  void SetToolTip(int32_t strref, const CString& text) override;
  // The per-tick animation step.
  void Update();
  // The pointer shown or hidden (the start and splash screens hide it).
  void SetVisible(bool on) { m_bVisible = on ? 1 : 0; }

  // The cell that shows the current number.
  CVidCell& CurrentCell();

  CVidCell m_vcCursors;
  CVidCell m_vcScrollArrow;
  CVidCell m_vcIcon;
  CGameCursorToolTip m_toolTip;
  CSound m_sndToolTip;
  int32_t m_nCursor = -1;
  int32_t m_nScrollDirection = 0;  // 0..7
  int32_t m_bPressed = 0;
  uint8_t m_bAnimateIcon = 0;
};
