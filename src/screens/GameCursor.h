// The game's mouse cursor as the framework and the screen base set it.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "game/CursorSeam.h"

// The cursor the game shows: a kind, whether the kind is forced over what
// screens ask for, and a frame (-1 animates). This stand-in keeps the values
// it was given; the in-game screens' cursor draws them.
class CGameCursor : public vortan::CursorSeam {
 public:
  void SetCursor(int32_t kind, bool forced, int32_t frame) override;
  void SetDimmed(bool on) override { m_bDimmed = on; }
  void SetPressed(bool on) override { m_bPressed = on; }
  void SetCustomCursor(const CResRef& icon, bool forced, int32_t frame) override {
    m_customIcon = icon;
    m_bForced = forced;
    m_nFrame = frame;
  }
  // The pointer shown or hidden (the start and splash screens hide it).
  void SetVisible(bool on) { m_bVisible = on; }
  bool m_bVisible = true;
  void SetToolTip(int32_t strref, const CString& text) override {
    m_nToolTipStrref = strref;
    m_toolTipText = text;
    ++m_nToolTips;
  }
};
