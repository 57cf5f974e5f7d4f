// A world screen seam whose operations do nothing, for tests that use its fields.
#pragma once

#include "game/WorldScreenSeam.h"

namespace vortan::testing {

// A world screen of plain data: every operation does nothing, so tests
// read and set only its fields.
class QuietWorldScreen : public WorldScreenSeam {
 public:
  void DisplayText(const CString&, const CString&, int32_t, int32_t) override {}
  int32_t DisplayTextColored(const CString&, const CString&, uint32_t, uint32_t, int32_t, int32_t, int32_t,
                             int32_t) override {
    return 0;
  }
  void AppendMessageBoxText(const CString&) override {}
  void ClearChat() override {}
  void OnHelpButtonClick() override {}
  int32_t TogglePauseGame(uint8_t, uint8_t, int32_t, uint8_t, uint8_t) override { return 0; }
  CRect GetViewRect() const override { return CRect(0, 0, 0, 0); }
  void StartSave(bool) override {}
  bool ResumeAfterTextScreen() override { return false; }
  bool IsGameStopped() const override { return false; }
  void HideInterface() override {}
  void UnhideInterface() override {}
  bool IsQueueModifierHeld() const override { return false; }
  bool PlayMovie(const char*, uint8_t, uint8_t) override { return false; }
  void DisableKeyBindings() override {}
  void EnableKeyBindings() override {}
  bool GetShiftKeyState() override { return false; }
  bool GetCtrlKeyState() override { return false; }
};

}  // namespace vortan::testing
