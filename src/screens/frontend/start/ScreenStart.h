// The start screen: the opening movies, the campaign choice and the start menu's buttons.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"
#include "framework/core/StandInCalls.h"
#include "framework/screen/KeyBindings.h"
#include "screens/Engine.h"

// The first screen the player sees and the one every way out of a game
// returns to. Its first tick plays the opening movie (and, for the
// tournament start menu, picks the stored campaign without asking); later
// activations push "START" at once. It holds no game data: each choice is
// written into the game object, the options and the other screens, which
// the screen then switches to. The menus read `GetScreenMode` (the engine
// state) to choose what they show.
class CScreenStart : public CVortanEngine, public vortan::StandInCalls {
 public:
  CScreenStart();

  void OnActivate() override;                                       // 4
  void OnDeactivate() override;                                     // 5
  int32_t GetScreenMode() override { return m_nEngineState; }       // 12
  int16_t GetKeyCount() override { return kBasicKeymapSize; }       // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }        // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; } // 43
  void OnKeyDown(int32_t count) override;                           // 44
  void UpdateLogic() override;                                      // 52
  void Draw() override;                                             // 53

  // ---- the campaign choices (the flag plays the campaign's movie) ----
  virtual void OnMRVButtonClick(bool playMovie);
  virtual void OnCRXButtonClick(bool playMovie);
  virtual void OnTPXButtonClick(bool playMovie);
  virtual void OnCampaignButtonClick(const char* campaign, bool playMovie);
  virtual void DismissChooseCampaignPopup();
  // 3 for a named campaign, else 2 with the arena flag, else 1.
  virtual int32_t GetCampaign();

  // ---- the start menu's buttons ----
  virtual bool HasGameToContinue();
  virtual bool OnContinueGame();
  virtual void OnNewGameButtonClick();
  virtual void OnTutorialButtonClick();
  virtual void OnCreatePartyButtonClick();
  virtual void OnPreGenerateButtonClick();
  virtual void OnPregenSelectButtonClick();
  virtual void OnImportCharacterButtonClick();
  virtual void OnLoadGameButtonClick();
  virtual void OnMultiPlayerButtonClick();
  virtual void OnOptionsButtonClick();
  virtual void OnQuitButtonClick();

  // ---- called by the game ----
  void RequestEndCredits() { m_bEndCreditsRequest = 1; }
  void RequestSplash() { m_bSplashRequest = 1; }
  // The "Game Options" value of the running campaign's last-save key (""
  // when absent, at most 255 characters), and its clearing.
  CString GetLastSaveName() const;
  void ClearLastSave();

  // Automation runs seed the random generator themselves, so they repeat:
  // the first tick then seeds with this in place of the time of day.
  void SetFixedSeed(uint32_t seed) {
    m_bFixedSeed = true;
    m_nFixedSeed = seed;
  }

  int32_t m_nEngineState = 3;
  int32_t m_bFirstTick = 1;
  uint8_t m_bMenusPending = 0;
  // A command-line session start hands over to the connection screen in
  // the next logic step.
  uint8_t m_bConnectionHandover = 0;
  int32_t m_bQuitRequest = 0;
  int32_t m_bEndCreditsRequest = 0;
  // Set by the scripts that send the game back here from play (before the
  // switch that activates the screen): the next tick shows the splash
  // sequence.
  int32_t m_bSplashRequest = 0;

 private:
  void SetActiveCampaign(int32_t value);
  void StopMusicForMovie();
  void ShowArrowCursor();
  void ClaimSlotZeroAndCreate(int32_t mode);

  bool m_bFixedSeed = false;
  uint32_t m_nFixedSeed = 0;
  CKeyBinding m_keyTable[kBasicKeymapSize];
  int32_t m_pressedKeys[kBasicKeymapSize] = {};
};
