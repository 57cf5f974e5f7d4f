// The journal screen: the party's journal shown by its menu, with the game paused behind it in single play.
#pragma once

#include <cstdint>

#include "framework/screen/KeyBindings.h"
#include "screens/Engine.h"

// Shows "JOURNAL" over the running world. The journal itself is the game
// object's and the menu reads the quests table the game fills; the screen
// pauses a single-player game while it is open (leaving a game paused
// before as it was), names the party leader in the dialog tokens so the
// entries read right, and takes the keys that switch to the other screens.
// Its logic and draw steps are the ones the in-game screens share
// (screens/ingame/InGameSteps.h).
class CScreenJournal : public CVortanEngine {
 public:
  CScreenJournal();

  void OnActivate() override;                                        // 4
  void OnDeactivate() override;                                      // 5
  void SetCtrlKeyState(bool on) override { m_bCtrl = on ? 1 : 0; }   // 14
  bool GetCtrlKeyState() override { return m_bCtrl != 0; }           // 15
  void SetShiftKeyState(bool on) override { m_nShift = on ? 1 : 0; } // 17
  int16_t GetKeyCount() override { return kScreenKeymapSize; }       // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }         // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }  // 43
  void OnKeyDown(int32_t count) override;                            // 44
  void UpdateLogic() override;                                       // 52
  void Draw() override;                                              // 53
  // A slot of the party becomes the selected one; others change nothing.
  void OnPortraitLClick(int16_t slot) override;                      // 60
  // The rest button's body is the one the in-game screens share.
  void OnRestButtonClick() override;                                 // 64

  // The world screen's pause when the journal opened (single play only).
  int32_t m_bPausedOnEntry = 0;

 private:
  CKeyBinding m_keyTable[kScreenKeymapSize];
  int32_t m_pressedKeys[kScreenKeymapSize] = {};
  int32_t m_nShift = 0;
  uint8_t m_bCtrl = 0;
};
