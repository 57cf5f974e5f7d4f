// CButtonData: one action-bar button of a creature, what it shows and what it stands for.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"

// A button: its icon, name and count, and the item ability in a slot or
// the spell it uses, with the ability's target. Kind 1 spell, 2 item,
// 3..5 special abilities; 0xFFFF empty.
struct CButtonData {
  CResRef m_icon;
  int32_t m_name = -1;
  CResRef m_launcherIcon;
  int32_t m_launcherName = -1;
  uint16_t m_count = 0;
  uint16_t m_kind = 0xFFFF;
  uint16_t m_slot = 0xFFFF;
  uint16_t m_index = 0xFFFF;
  CResRef m_resource;
  uint8_t m_targetType = 0;
  uint8_t m_targetCount = 0;
  int32_t m_tooltip = -1;
  uint8_t m_bDisabled = 0;
  uint8_t m_bShown = 1;
};
