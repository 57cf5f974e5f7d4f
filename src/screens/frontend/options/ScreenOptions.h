// The options screen: the game's escape menu (save, load, quit), the option pages' host and the shared rest button.
#pragma once

#include <cstdint>

#include "framework/core/StandInCalls.h"
#include "framework/screen/KeyBindings.h"
#include "screens/Engine.h"

// Reached from the game (Escape or the options button) it pauses a
// single-player game and shows "ESC_MENU"; reached from the start screen
// (engine state not 0) it only hosts the option pages the start menus push.
// It loads the key bindings on entry and writes every option back when it
// is left. Its rest button is the body the other in-game screens share.
class CScreenOptions : public CVortanEngine, public vortan::StandInCalls {
 public:
  CScreenOptions();

  void OnActivate() override;                                        // 4
  void OnDeactivate() override;                                      // 5
  void OnStartup() override;                                         // 7
  int32_t GetScreenMode() override { return m_nEngineState; }        // 12
  void SetCtrlKeyState(bool on) override { m_bCtrl = on; }           // 14
  bool GetCtrlKeyState() override { return m_bCtrl; }                // 15
  int16_t GetKeyCount() override { return kScreenKeymapSize; }       // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }         // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }  // 43
  void OnKeyDown(int32_t count) override;                            // 44
  void UpdateLogic() override;                                       // 52
  void Draw() override;                                              // 53
  void OnPortraitLClick(int16_t slot) override;                      // 60
  void OnRestButtonClick() override;                                 // 64

  // ---- bound to the menus ----
  virtual void SaveGame(int32_t mode);
  virtual void LoadGame();
  virtual void QuitGame();

  // The left panel opens the screen afresh: reached from the game.
  virtual void ClearPanelField() { m_nEngineState = 0; }

  int32_t m_nEngineState = 0;     // 0: reached from the game
  int32_t m_bFromStartScreen = 0; // set by the start screen's options button
  int32_t m_bWorldWasPaused = 0;

 private:
  bool m_bCtrl = false;
  bool m_bPausedHere = false;
  CKeyBinding m_keyTable[kScreenKeymapSize];
  int32_t m_pressedKeys[kScreenKeymapSize] = {};
};
