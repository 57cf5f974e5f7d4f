// The options screen's services: the field the left panel clears before switching to it.
#pragma once

#include <cstdint>

#include "screens/Engine.h"

// The game options screen. The left panel's options button clears one of
// its fields before the switch, so the screen opens afresh; this stand-in
// keeps the field and counts the clears (the screen itself comes with the
// in-game screens).
class CScreenOptions : public CVortanEngine {
 public:
  virtual void ClearPanelField() {
    m_nPanelField = 0;
    ++m_nPanelFieldClears;
  }

  int32_t m_nPanelField = 0;
  uint32_t m_nPanelFieldClears = 0;
};
