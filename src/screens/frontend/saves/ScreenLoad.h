// The load screen: the running campaign's saves (or the importable ones) listed for the menu "LOAD", loaded, imported from or deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/CString.h"
#include "framework/core/StandInCalls.h"
#include "framework/screen/KeyBindings.h"
#include "screens/Engine.h"

struct CSaveGameSlot;

// One screen for six situations, told apart by the mode `StartLoad` is
// given: 0 the start screen's load and continue, 1 a session started from a
// save, 2 and 3 the options screen's load in single play and in a session,
// 4 and 5 character generation's import from a save. The mode decides which
// folders are listed and where the screen goes after a load or a cancel.
// Ordering the list is the menu script's business ("sortSaves()").
class CScreenLoad : public CVortanEngine, public vortan::StandInCalls {
 public:
  CScreenLoad();
  ~CScreenLoad() override;

  void OnActivate() override;                                        // 4
  void OnDeactivate() override;                                      // 5
  int32_t GetScreenMode() override { return m_nMode; }               // 12
  void SetCtrlKeyState(bool on) override { m_bCtrl = on; }           // 14
  int16_t GetKeyCount() override { return kBasicKeymapSize; }        // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }         // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }  // 43
  void OnKeyDown(int32_t count) override;                            // 44
  void UpdateLogic() override;                                       // 52
  void Draw() override;                                              // 53

  // ---- bound to the menus ----
  virtual bool LoadGame(const char* name);
  virtual void DeleteGame(int32_t slot);
  virtual void OnMainCancelButtonClick();

  // ---- called by other screens ----
  // Prepares the screen in a mode before the caller switches to it.
  virtual void StartLoad(int32_t mode);
  // Loads the named save of the listing (modes 4 and 5: hands it to
  // character generation). False when the folder holds no game.
  virtual bool LoadSelectedGame(const CString& name);
  // Rebuilds the slot records and the menus' `gameSaves`.
  virtual void RefreshGameSlots();

  bool IsImporting() const { return m_nMode == 4 || m_nMode == 5; }

  std::vector<std::unique_ptr<CSaveGameSlot>> m_slots;
  int32_t m_nFirstShownSlot = 0;  // within 0 .. count - 4
  int32_t m_nGameSlots = 0;
  int32_t m_nMode = 0;
  int32_t m_nHighestSave = -1;
  int32_t m_bExpansion = 0;
  int32_t m_bNotExpansion = 1;
  uint32_t m_nRefreshes = 0;

 private:
  void FreeSlots();

  bool m_bCtrl = false;
  CKeyBinding m_keyTable[kBasicKeymapSize];
  int32_t m_pressedKeys[kBasicKeymapSize] = {};
};
