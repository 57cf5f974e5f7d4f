// The multiplayer lobby: the session's players, the six character slots, their Lua mirror and the menus' actions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/core/CString.h"
#include "screens/Engine.h"

class CGameImport;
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
  // The host's party-forming announcement as a client's screens show it
  // (the settings hold the value already): 1 brings the pre-game lobby.
  void OnFromInGame(uint8_t value);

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
  // The game start: the menus pass the chosen difficulty (0 or less keeps
  // it); clients run it themselves with 0 (LobbyStart.cpp).
  virtual void OnMainDoneButtonClick(int32_t difficulty);
  // A saved game's party from character generation joins the party and
  // finishes its slots, with the save's variables, gold and reputation;
  // without one, the slots that hold a character now are finished.
  virtual void ImportParty(CGameImport* data = nullptr);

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
  void DeleteCharacterNow(int32_t slot, int32_t id);

 public:
  // ---- the game start and the logic step (LobbyStart.cpp) ----
  // The progress weights of a load and of a save: a host's start counts two
  // loads and three saves, a client's one load and two saves.
  static constexpr uint32_t kLoadWeight = 3000000;
  static constexpr uint32_t kSaveWeight = 5000000;
  // The host's serving of the clients' file requests ends after this many
  // passes even when not every request came.
  static constexpr int32_t kServePasses = 100;
  // A joining client asks for each character slot this many times, waiting
  // this long for each answer.
  static constexpr int32_t kCharacterTries = 3;
  static constexpr uint64_t kCharacterWaitMs = 5000;
  // The whole start condition: always in the lobby over a running game;
  // before the game every player settled, no slot being created, every
  // party member ready, party position 0 filled, and a client only once
  // the host has ended party forming.
  bool IsDoneButtonClickable() const;
  // Raised while the players' loading is awaited.
  uint8_t m_bSynchronising = 0;
  uint32_t m_nStartTotal = 0;
  // What the last serving loop did: requests answered and passes made.
  int32_t m_nServedRequests = 0;
  int32_t m_nServePasses = 0;

 private:
  void SetStartProgress(uint32_t done, uint32_t strref, uint8_t waiting);
  void SendStartProgress();
  // Answers the clients' file requests until each client had two or the
  // passes run out; the number answered.
  int32_t ServeResourceRequests();
  // Until the signal came from everyone it is awaited from (the host waits
  // for the clients, a client for the host), servicing progress records
  // and requests. After the client time-out a host has the silent players
  // dropped and goes on; a client gives up (false). False when the session
  // ends.
  bool WaitForStartSignal(uint8_t kind, uint8_t step);
  bool StartAsHost();
  bool StartAsClient();
  // A client's start that cannot go on leaves the session (false).
  bool LeaveAfterFailedStart();
  void PlacePartyForStart(CMerGame& g);
  bool WriteReceivedGameFile(CMerGame& g);
  void FinishStart(bool started, bool wasNewGame, bool hadSession);
  void SessionLostDuringStart();
  bool FetchSlotFromHost(int32_t slot);
  void RunJoinSynchronisation();
};
