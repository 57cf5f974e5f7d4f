// The save screen: the running campaign's saves and a new slot, saved into under a typed name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/CString.h"
#include "framework/core/StandInCalls.h"
#include "framework/screen/KeyBindings.h"
#include "screens/Engine.h"

struct CSaveGameSlot;

// Lists the saves as the load screen does, with one empty record at the end
// for a new save, numbers the new folder ("%09d-name") past every save of
// both game kinds and the SAVENAME rows, saves, and then goes back to the
// game (mode 0), quits to the start screen once the save is done (1) or
// opens the load screen (3). Only the options screen opens it.
class CScreenSave : public CVortanEngine, public vortan::StandInCalls {
 public:
  CScreenSave();
  ~CScreenSave() override;

  void OnActivate() override;                                        // 4
  void OnDeactivate() override;                                      // 5
  int32_t GetScreenMode() override { return m_nMode; }               // 12
  bool WantsCtrlKey() override { return true; }                      // 13
  void SetCtrlKeyState(bool on) override { m_bCtrl = on; }           // 14
  bool GetCtrlKeyState() override { return m_bCtrl; }                // 15
  bool WantsShiftKey() override { return true; }                     // 16
  void SetShiftKeyState(bool on) override { m_bShift = on; }         // 17
  bool GetShiftKeyState() override { return m_bShift; }              // 18
  bool WantsCapsLock() override { return true; }                     // 21
  void SetCapsLockState(int32_t bit) override { m_bCapsLock = bit != 0; }  // 22
  bool GetCapsLockState() override { return m_bCapsLock; }           // 23
  int16_t GetKeyCount() override { return kScreenKeymapSize; }       // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }         // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }  // 43
  void OnKeyDown(int32_t count) override;                            // 44
  void UpdateLogic() override;                                       // 52
  void Draw() override;                                              // 53

  // ---- bound to the menus ----
  virtual void SaveGame(int32_t slot, const char* name) {
    Record("SaveGame", slot, name);
    SaveToSlot(slot, name);
  }
  virtual void DeleteGame(int32_t slot);
  virtual void RefreshGameSlots();
  virtual void OnMainCancelButtonClick();

  // ---- called by the options screen ----
  virtual void StartSave(int32_t mode);
  // Saves into the slot (the last one: a new save) under the name; false
  // when nothing was saved.
  bool SaveToSlot(int32_t slot, const char* name);
  // "%09d-name" trimmed at both ends.
  static CString FolderName(int32_t number, const char* name);

  std::vector<std::unique_ptr<CSaveGameSlot>> m_slots;  // the last one is the new save
  int32_t m_nFirstShownSlot = 0;
  int32_t m_nGameSlots = 0;
  int32_t m_nMode = -1;
  int32_t m_nHighestSave = 0;
  int32_t m_bWorldWasPaused = 0;
  int32_t m_bSaveAndQuitPending = 0;

 private:
  void FreeSlots();

  bool m_bCtrl = false, m_bShift = false, m_bCapsLock = false;
  CKeyBinding m_keyTable[kScreenKeymapSize];
  int32_t m_pressedKeys[kScreenKeymapSize] = {};
};
