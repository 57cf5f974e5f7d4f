// The party creation screen: up to six characters assembled before a game starts.
#pragma once

#include <cstdint>

#include "framework/core/StandInCalls.h"
#include "framework/screen/KeyBindings.h"
#include "render/font/CVidFont.h"
#include "screens/Engine.h"

class CGameImport;
class CGameSprite;

// The arena campaign starts here with the six characters of its party
// table; the player may delete members, create new ones in empty places
// through character generation, import a party, and start the game. The
// menu "IMPORTPARTY" reads the `partyImport` table this screen fills and
// calls the bound methods (kept in the screen's call log).
class CScreenCreateParty : public CVortanEngine, public vortan::StandInCalls {
 public:
  CScreenCreateParty();
  ~CScreenCreateParty() override;

  void OnActivate() override;
  void OnDeactivate() override;
  int32_t GetScreenMode() override { return 0; }
  void SetCtrlKeyState(bool on) override { m_bCtrlKeyDown = on; }
  bool GetCtrlKeyState() override { return m_bCtrlKeyDown; }
  int16_t GetKeyCount() override { return kBasicKeymapSize; }
  CKeyBinding* GetKeyTable() override { return m_keyTable; }
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }
  void OnKeyDown(int32_t count) override;
  void UpdateLogic() override;

  // ---- bound ----
  // Position 0..5: create in an empty place, delete a member.
  virtual void OnCreateDeleteButtonClick(int32_t position);
  // A member's record shown over the party.
  virtual void OnPortraitButtonClick(int32_t position);
  // Starts the game with this party.
  virtual void OnDoneButtonClick();
  virtual void OnBackButtonClick();

  // ---- called by other screens ----
  // An empty party is filled from the arena party table (one that has
  // members keeps them); then `partyImport` is brought up to date.
  virtual void FillArenaParty(int32_t value);
  // The party of a saved game joins (its gold, its reputation); the import
  // data is released afterwards.
  virtual void ApplyImportedParty(CGameImport& data);
  // `partyImport.character` (names, portraits, button labels) and
  // `partyImport.playbuttonclickable`.
  void UpdatePartyImportTable();

  static constexpr uint32_t kExportableFlag = 0x800;
  CVidFont m_font;  // "STONESML"
  int32_t m_nLastPortrait = -1;

 private:
  bool m_bCtrlKeyDown = false;
  CKeyBinding m_keyTable[kBasicKeymapSize];
  int32_t m_pressedKeys[kBasicKeymapSize] = {};
};
