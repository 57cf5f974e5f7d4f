// The world screen's services to the framework and the screen base.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ai/DialogSession.h"
#include "screens/Engine.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/StandInCalls.h"
#include "framework/core/Geometry.h"
#include "game/WorldScreenSeam.h"

// The screen on which the game world runs. This stand-in keeps the message
// lines and the pause state it is given, so that callers see the effect of
// their calls; the in-game screens' issue gives it the world, its message
// box and its chat.
class CScreenWorld : public CVortanEngine, public vortan::WorldScreenSeam, public vortan::StandInCalls {
 public:
  void DisplayText(const CString& speaker, const CString& text, int32_t marker = -1, int32_t flag = 0) override;
  void AppendMessageBoxText(const CString& line) override;
  void ClearChat() override;
  void OnHelpButtonClick() override;
  void TogglePauseGame(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e) override;
  // The stand-in keeps the view rectangle it is given.
  CRect GetViewRect() const override { return m_viewRect; }
  void StartSave(bool listenToJoin) override;
  bool ResumeAfterTextScreen() override;
  void OnActivate() override;
  bool IsGameStopped() const override { return m_bPaused || m_bGameStopped; }
  // The stand-in only flips the menus' hidden state.
  void HideInterface() override;
  void UnhideInterface() override;
  // The stand-in's world: what draws the visible area each frame and moves
  // its view each logic tick.
  void Draw() override {
    if (m_beforeDrawWorld) m_beforeDrawWorld();
    if (m_drawWorld) m_drawWorld();
  }
  void UpdateLogic() override {
    if (m_updateWorld) m_updateWorld();
    // The dialog in progress takes its step after the world's.
    if (CDialogSession* dialog = vortan::RunningDialogSession()) dialog->ExecuteDialogResponse();
  }
  bool IsQueueModifierHeld() const override { return m_bQueueModifier; }
  // The stand-in writes the movie's name down and starts it.
  bool PlayMovie(const char* name) override {
    m_movies.emplace_back(name ? name : "");
    return m_bMoviesStart;
  }
  // The mouse over the area view goes to the area (see IWorldAreaMouse).
  bool WantsMouseMove() override { return vortan::WorldAreaMouse() != nullptr; }
  bool WantsLeftButton() override { return vortan::WorldAreaMouse() != nullptr; }
  bool WantsRightButton() override { return vortan::WorldAreaMouse() != nullptr; }
  void OnMouseMove(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kMove, x, y); }
  void OnLeftButtonDown(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kLeftDown, x, y); }
  void OnLeftButtonUp(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kLeftUp, x, y); }
  void OnLeftButtonDoubleClick(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kLeftDouble, x, y); }
  void OnRightButtonDown(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kRightDown, x, y); }
  void OnRightButtonUp(int32_t x, int32_t y) override { ToArea(IWorldAreaMouse::kRightUp, x, y); }
  // The stand-in keeps whether the key bindings are off.
  void DisableKeyBindings() override { m_bKeyBindingsDisabled = true; }
  void EnableKeyBindings() override { m_bKeyBindingsDisabled = false; }
  bool GetShiftKeyState() override { return CVortanEngine::GetShiftKeyState(); }
  bool GetCtrlKeyState() override { return CVortanEngine::GetCtrlKeyState(); }
  void DisplayTextColored(const CString& name, const CString& text, uint32_t nameColor, uint32_t textColor) override;

  // The world screen's cheat-keys flag: its Ctrl-key debugging commands
  // run only while it is set.
  int32_t m_bCheatKeysEnabled = 0;
  // The console line closes before its command runs; the stand-in has no
  // console line of its own and counts the closings.
  void StopCheatConsole() { ++m_nCheatConsoleStops; }
  uint32_t m_nCheatConsoleStops = 0;

  // The panels' operations the menus call. The stand-in keeps each call;
  // the pick-party candidates are the object IDs and portraits it is given.
  virtual void OnContainerButtonClick(int32_t index);
  virtual void OnContainerScroll(int32_t value1) { Record("OnContainerScroll", value1); }
  virtual bool ContainerScrollEnabled(int32_t value1) { Record("ContainerScrollEnabled", value1); return false; }
  virtual void OnGroupScroll(int32_t value1) { Record("OnGroupScroll", value1); }
  virtual bool GroupScrollEnabled(int32_t value1) { Record("GroupScrollEnabled", value1); return false; }
  virtual void StartGroundItems() { Record("StartGroundItems"); }
  virtual void StopGroundItems() { Record("StopGroundItems"); }
  virtual void OnGroundButtonClick(int32_t value1, int32_t value2, const char* text3) { Record("OnGroundButtonClick", value1, value2, text3); }
  virtual void OnGroundScroll(int32_t value1) { Record("OnGroundScroll", value1); }
  virtual bool GroundScrollEnabled(int32_t value1) { Record("GroundScrollEnabled", value1); return false; }
  virtual int32_t GetTopGroundItem() { Record("GetTopGroundItem"); return 0; }
  virtual const char* GetPickPartyPortrait(int32_t index);
  virtual int32_t GetPickPartyCharacterId(int32_t index);
  virtual void OnPickPartyPortraitButtonClick(int32_t value1) { Record("OnPickPartyPortraitButtonClick", value1); }
  virtual bool IsPickPartyRemoveButtonClickable() { Record("IsPickPartyRemoveButtonClickable"); return false; }
  virtual void RemoveCharacterFromParty() { Record("RemoveCharacterFromParty"); }
  virtual bool IsPickPartyDoneButtonClickable() { Record("IsPickPartyDoneButtonClickable"); return false; }
  virtual void OnPickPartyDoneButtonClick() { Record("OnPickPartyDoneButtonClick"); }
  virtual void SetHighlightEnabled(bool on1) { Record("SetHighlightEnabled", on1); }
  virtual void OnSelectionButtonClick() { Record("OnSelectionButtonClick"); }
  virtual void OnQuickSaveButtonClick(bool on1) { Record("OnQuickSaveButtonClick", on1); }
  virtual const char* GetCurrentTimeString() { Record("GetCurrentTimeString"); return m_timeText.c_str(); }
  virtual void OnDialogReplyClick(int32_t value1) { Record("OnDialogReplyClick", value1); }
  virtual void StepDialog() { Record("StepDialog"); }
  virtual void OnDeathLoad() { Record("OnDeathLoad"); }
  virtual void OnDeathQuit() { Record("OnDeathQuit"); }
  virtual void SwapPortraits(int32_t value1, int32_t value2) { Record("SwapPortraits", value1, value2); }
  virtual void TakeAllFromContainer() { Record("TakeAllFromContainer"); }
  // Opens a store (or a bag) for a customer: the store's name, the
  // customer's object ID, two values handed on to the store request, and
  // the send-request, shared and check-permission flags. The stand-in keeps
  // the call; the store screen opens nothing yet.
  virtual void StartStore(const CResRef& store, int32_t customer, int32_t value1, int32_t value2, uint8_t sendRequest,
                          uint8_t shared, uint8_t checkPermission) {
    Record("StartStore", store, customer, value1, value2, sendRequest, shared, checkPermission);
  }
  // The console's form: the merchant's specifier, the customer, the store
  // and the three flags; the specifier is the first value handed on.
  void StartStore(int32_t specifier, int32_t customer, const CResRef& store, uint8_t sendRequest, uint8_t shared,
                  uint8_t checkPermission) {
    StartStore(store, customer, specifier, 0, sendRequest, shared, checkPermission);
  }
  struct PickPartyCandidate {
    int32_t id = -1;
    std::string portrait;
  };
  std::vector<PickPartyCandidate> m_pickPartyCandidates;
  uint8_t m_bInControlOfDialog = 0;
  int32_t m_nPickPartyRemoveId = -1;
  int32_t m_nContainerTopRow = 0;
  int32_t m_nGroupTopRow = 0;
  std::string m_timeText;

 private:
  static void ToArea(IWorldAreaMouse::Event event, int32_t x, int32_t y) {
    if (IWorldAreaMouse* m = vortan::WorldAreaMouse()) m->OnAreaMouse(event, x, y);
  }
};
