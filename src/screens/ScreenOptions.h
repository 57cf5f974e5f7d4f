// The options screen's services: the field the left panel clears before switching to it.
#pragma once

#include <cstdint>

#include "framework/core/StandInCalls.h"
#include "screens/Engine.h"

// The game options screen. The left panel's options button clears one of
// its fields before the switch, so the screen opens afresh; this stand-in
// keeps the field and counts the clears (the screen itself comes with the
// in-game screens).
class CScreenOptions : public CVortanEngine, public vortan::StandInCalls {
 public:
  virtual void SaveGame(int32_t value1) { Record("SaveGame", value1); }
  virtual void LoadGame() { Record("LoadGame"); }
  virtual void QuitGame() { Record("QuitGame"); }
  // The screen's state query answers its mode.
  int32_t GetScreenMode() override { return m_nEngineState; }
  int32_t m_nEngineState = 0;
  // Set when the start screen opens it (its way back leads there).
  int32_t m_bFromStartScreen = 0;
  virtual void ClearPanelField() {
    m_nPanelField = 0;
    ++m_nPanelFieldClears;
  }

  int32_t m_nPanelField = 0;
  uint32_t m_nPanelFieldClears = 0;
};
