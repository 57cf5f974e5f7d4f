// The multiplayer lobby: the session's players, the six character slots, their Lua mirror and the menus' actions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/core/CString.h"
#include "screens/Engine.h"

class CMerGame;
class CMultiplayerSession;
class CSessionSettings;

// The lobby of a session. The session settings (the game object's) and the
// session layer hold every fact; the lobby keeps display copies, rebuilds
// the `multiplayer` table its menus read and hands the menus' clicks to the
// settings' setters (the host applies them and broadcasts, a client's go to
// the host). Mode 1 is the pre-game lobby, 2 the lobby over a running game.
class CScreenMultiPlayer : public CVortanEngine {
 public:
  static constexpr int32_t kSlots = 6;
  // A client's create or delete wait gives up after this many steps of
  // servicing the session when the "Client Timeout" option is missing.
  static constexpr int32_t kDefaultWaitSteps = 5000;

  CScreenMultiPlayer();

  void OnActivate() override;
  void OnDeactivate() override;
  int32_t GetScreenMode() override { return m_nMode; }
  void UpdateLogic() override;
  // Puts the handed text into the chat edit.
  void SetHandOver(const CString& text, int32_t value) override;

  // ---- the slot view ----
  // Refreshes the slot texts, marks this player settled once every slot's
  // character is here and rebuilds the `multiplayer` table.
  virtual void UpdateLobby();
  virtual void UpdateSlotTexts(int32_t slot);
  // The Lua mirror: the local player, the player and character slots and
  // the session data, through the menu data's functions.
  virtual void UpdateLuaSlots();
  void UpdateMultiplayerDisplay() { UpdateLuaSlots(); }
  virtual void ClearChatEdit();
  // Non-zero: the notices of an import (the arbitration state is noted).
  virtual void PostSessionNotices(int32_t bImport);

  // ---- the button rules (character slot 0..5) ----
  bool SlotHasCharacter(int32_t slot) const;
  bool IsLocalSlot(int32_t slot) const;
  bool MayAssign() const;
  bool LobbyOpen() const;
  bool SettingsAwaited() const;
  bool ReadyClickable(int32_t slot) const;
  bool ControlledClickable(int32_t slot) const;
  bool NameClickable(int32_t slot) const;
  bool PortraitClickable(int32_t slot) const;
  bool ModifyButtonClickable() const;
  // The start condition (the game start owns its full rule): every slot
  // with a character is ready, at least one has one, and each of those
  // characters has its portrait.
  bool DoneButtonClickable() const;

  // ---- the menus' actions ----
  virtual void OnPermissionButtonClick(int32_t playerSlot, int32_t permission);
  virtual void OnDoneButtonClick();
  virtual void OnCancelButtonClick();
  virtual void SetImportSetting(int32_t n);
  virtual void ToggleListenToJoin();
  virtual void ToggleAllowReformParty();
  virtual void OnKickPlayerButtonClick(int32_t playerSlot);
  virtual void KickPlayer();
  virtual void OnLogoutButtonClick();
  virtual void Logout();
  virtual void OnReadyButtonClick(int32_t slot);
  virtual void OnPlayerSelection(int32_t playerSlot);
  virtual void UpdateModifyCharacterPanel();
  virtual void OnModifyCharacterDelete();
  virtual void OnModifyButtonClick();
  virtual void ModifyCharacters();
  virtual void OnPortraitButtonClick(int32_t slot);
  // The game start belongs to the start sequence; the lobby logs the ask.
  virtual void OnMainDoneButtonClick(int32_t difficulty);
  // A party from character generation joins the slots.
  virtual void ImportParty();

  // ---- the game file's header ----
  // The 32-bit value at 0x74 of a game file, or nothing when the file is
  // too short to hold it.
  static std::optional<int32_t> ReadGameFileChapterHeader(const uint8_t* data, size_t size);
  // A client's look at the game file the host sent (null, short or read):
  // the header value, or nothing and the request mark cleared so that the
  // file is asked for again.
  std::optional<int32_t> TakeGameFileHeader(const uint8_t* data, size_t size);

  int32_t m_nModifiedCharacterSlot = -1;
  int32_t m_nCharacterSlot = 0;
  int32_t m_nKickPlayer = -1;
  int32_t m_nLastNoticeKind = -1;
  int32_t m_nMode = 0;  // 2 when opened from the left panel
  // Set while the lobby starts the game: the save made then skips the
  // session handshake and an area load tells nobody to load it too.
  uint8_t m_bStartingGame = 0;
  int32_t m_bLastArbitration = 1;
  uint8_t m_bGameFileRequested = 0;
  std::string m_szCharacterName[kSlots];
  std::string m_szCharacterPortrait[kSlots];
  // Refreshes of the slot view run so far (the logic step skips one in ten).
  uint32_t m_nRefreshes = 0;

 private:
  // Runs `statement` through Lua; a menu-data error is logged.
  static void RunLua(const std::string& statement);
  static void SetLuaNumber(const char* name, double value);
  static void SetLuaText(const char* name, const char* value);
  bool ConfirmEverything() const;
  void BuildLuaTable();
  void UpdateSessionData();
  // A client services the session until `done` holds, the session ends,
  // the slot passes to another player or the wait times out.
  template <class Done>
  void WaitForHost(int32_t slot, Done done);
  void DeleteCharacterNow(int32_t slot);
};
