// The front-end screens' services: the multiplayer lobby and the connection screen.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/StandInCalls.h"
#include "framework/screen/KeyBindings.h"
#include "screens/Engine.h"

#include "screens/frontend/multiplayer/ScreenLobby.h"

// The connection screen, between the start screen and the lobby: the
// provider wait and the start-up choice, the session list's join (with the
// password menu) and the join by address, the player's registration, and
// hosting a new or a saved game. Steps that may take long run as deferred
// commands in the first logic step after a frame has been drawn, so that
// the waiting menu pushed with them is on screen first. The session layer
// (net/session) does the networking; the menus are data.
namespace vortan {
struct CommandLineSessionStart;
}

class CScreenConnection : public CVortanEngine, public vortan::StandInCalls {
 public:
  CScreenConnection();

  void OnActivate() override;                                       // 4
  void OnDeactivate() override;                                     // 5
  bool WantsCtrlKey() override { return true; }                     // 13
  void SetCtrlKeyState(bool down) override { m_bCtrlKeyDown = down; }
  bool GetCtrlKeyState() override { return m_bCtrlKeyDown != 0; }
  bool WantsShiftKey() override { return true; }                    // 16
  void SetShiftKeyState(bool down) override { m_bShiftKeyDown = down; }
  bool GetShiftKeyState() override { return m_bShiftKeyDown != 0; }
  bool WantsCapsLock() override { return true; }                    // 21
  void SetCapsLockState(int32_t on) override { m_bCapsLockKeyOn = on != 0; }
  bool GetCapsLockState() override { return m_bCapsLockKeyOn != 0; }
  bool WantsLeftButton() override { return true; }                  // 27
  void OnLeftButtonDown(int32_t x, int32_t y) override;             // 29
  void OnLeftButtonUp(int32_t x, int32_t y) override;               // 30
  int16_t GetKeyCount() override { return kBasicKeymapSize; }       // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }        // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; } // 43
  void OnKeyDown(int32_t count) override;                           // 44
  void UpdateLogic() override;                                      // 52
  void Draw() override;                                             // 53

  // After the provider wait: the address menu over TCP/IP when joining;
  // over the lobby the session layer joins and the wait for the session
  // is scheduled.
  virtual void JoinGame();
  // The start screen's preparation before it switches here.
  virtual void ResetForEntry();
  // Hosting: the edits are read, the session opens in host mode (a saved
  // game only when it can) and the host command is scheduled.
  virtual void OnNewGameButtonClick();
  virtual void OnLoadGameButtonClick();
  // Back to the start screen; the session layer forgets the selection.
  virtual void OnMainCancelButtonClick();
  // The wanted provider type from the menus' number (1 lobby, 2 TCP/IP, 3
  // game centre; any other value is a type itself).
  virtual void SelectServiceProvider(int32_t value1);
  // Joins by a typed or command-line address: one made-up session 0 in
  // `mp_sessions` (the address as its name, set as a text through the Lua
  // API, port 47630, no password), chosen here and in the session layer,
  // which then joins; "TCP/IP Address" keeps the address and the wait for
  // the session to become active is scheduled.
  virtual void JoinGameIPAddress(const char* text1);
  // Registers the player with the session under the name; the result code
  // of the session layer chooses the error menu, success opens the lobby.
  virtual void SetPlayerName(const char* text1);
  virtual void ClearSessions();
  virtual void CancelJoinGame();
  virtual bool HasServiceProvider();
  virtual void StopConnectingToProvider();
  // Exactly four decimal numbers 0..255 joined by dots, nothing else (no
  // blank, sign or port).
  virtual bool IsValidAddress(const char* address);
  // Shows the application's pending network error (its kind's text, the two
  // versions as the tokens "SERVERVERSION" and "CLIENTVERSION") and clears
  // it; without one, a non-zero `bGeneric` shows the generic network
  // message. Either way the mouse cursor becomes visible.
  virtual void ShowNetworkErrorPopup(int32_t bGeneric);
  // A host's refusal of this machine (reason 1 version, 2, 3 frame rate, 4
  // permission override) with the host's and this machine's values: the
  // reason's text, its tokens "SERVERVERSION" and "CLIENTVERSION" set to
  // the two values ("host HOST, here OWN" when the talk table has no text),
  // is kept, logged and shown in "POPUP_INFO" through `TEXT_popup_info`.
  // Reasons outside 1..4 are ignored.
  virtual void ShowRefusal(int32_t reason, const std::string& hostValue, const std::string& ownValue);
  // The join button of the session list: the chosen session is joined;
  // a protected one asks for its password first (see m_bPasswordKnown).
  virtual void OnJoinGameButtonClick();

  // `connection.currentPlayers` from the session layer's six player names,
  // one {name = NAME} each: the empty slots are skipped, the entries
  // numbered from 1 (no holes).
  void UpdateCurrentPlayers();
  // The protocol wanted at start-up from "Last Protocol Used": 2 (TCP/IP)
  // when its first character is '2', else 1 (the lobby); the wanted
  // provider type becomes 8 or 1.
  void ChooseLastProtocol();
  enum ProviderWait : int32_t { kProviderWaiting = 0, kProviderReady, kProviderGaveUp };
  // One logic step of the provider wait with the provider's readiness: a
  // ready provider is taken only after more than 29 steps (then "Last
  // Protocol Used" is written and the wait ends); one never ready gives up
  // at step 5000 (the session list is emptied and 0xF00366 shown).
  ProviderWait StepProviderWait(bool providerReady);

  static constexpr int32_t kDefaultPort = 47630;
  // Deferred commands (run in the first logic step after a drawn frame).
  enum Command : uint8_t { kHostSavedGame = 0, kHostNewGame = 1, kJoinSession = 2, kWaitForSession = 3 };
  void ScheduleCommand(Command command, int32_t argument) {
    m_nCommand = command;
    m_nCommandArgument = argument;
    m_bCommandPending = 1;
    m_bCommandDrawn = 0;
  }
  uint8_t m_bCommandDrawn = 0, m_bCommandPending = 0, m_nCommand = 0;
  int32_t m_nCommandArgument = 0;

  static constexpr int32_t kProviderReadySteps = 29;
  static constexpr int32_t kProviderGiveUpSteps = 5000;
  static constexpr uint32_t kGenericNetworkText = 0xF004A2;
  static constexpr uint32_t kProviderFailedText = 0xF00366;

  int32_t m_nProtocol = 2;         // 0 none, 1 lobby, 2 TCP/IP
  int32_t m_nWantedProvider = 0;   // 0 none, 1 lobby, 8 TCP/IP
  int32_t m_nProviderWaitSteps = 0;
  // The engine text the last network popup showed (0: none yet).
  uint32_t m_nShownNetworkText = 0;
  int32_t m_nPendingError = 0;     // the kind of the last pending error shown
  int32_t m_nRefusalReason = 0;
  // A refusal's popup is up: the loss of the session it ended shows no
  // generic message over it. The next join clears it.
  uint8_t m_bRefusalShown = 0;
  std::string m_sRefusalLine;
  int32_t m_nChosenSession = -1;
  uint32_t m_nJoinPresses = 0;

  // The "+password" of the command line: the password of the next join of
  // a protected session only, then forgotten.
  void SetCommandLinePassword(const std::string& password) { m_sCommandLinePassword = password; }
  bool HasCommandLinePassword() const { return !m_sCommandLinePassword.empty(); }
  // The command line's start, from the start-up choice; each ends the
  // pending start and enables input, whatever its outcome. Hosting selects
  // the TCP/IP provider, stores "+location" and opens "CONNECTION_CREATE"
  // with the "+host" value as the session's name (the player picks a new or
  // a saved game there). Connecting selects the provider, makes session 0
  // of the trimmed address (its port after a ':', else 47630; protected when
  // "+password" came, which then serves this join), opens the session,
  // keeps "TCP/IP Address" and schedules the join; "+name" is the name the
  // join registers.
  void HostFromCommandLine(vortan::CommandLineSessionStart& start);
  void ConnectFromCommandLine(vortan::CommandLineSessionStart& start);
  // The first TCP/IP provider, remembered as the last protocol; without
  // one 0xF00462 is shown. Either way the provider wait ends.
  bool SelectTcpIpProvider();
  // The deferred command when a frame has been drawn since it was
  // scheduled; true when one ran.
  bool RunDeferredCommand();
  // The session layer's codes of the last join attempt and registration.
  static constexpr int32_t kJoinStillConnecting = 5;
  static constexpr uint32_t kJoinWrongPasswordText = 0xF00406, kJoinUnavailableText = 0xF00496,
                            kNameTakenText = 0xF00470, kPlayerRefusedText = 0xF00367,
                            kNoTcpIpProviderText = 0xF00462;

  uint8_t m_bCtrlKeyDown = 0, m_bShiftKeyDown = 0, m_bCapsLockKeyOn = 0;
  int32_t m_nStartupCountdown = 2;  // 0: the logic step's start-up choice; -1 done
  int32_t m_bPlayerNameSeeded = 0;
  int32_t m_bInputEnabled = 1;
  uint8_t m_bJoinPending = 0, m_bJoinFinished = 0, m_bJoinSucceeded = 0;
  uint8_t m_nJoinKind = 8;          // 8 without a password, 9 with one
  int32_t m_nJoinResult = 0;
  int32_t m_nPlayerResult = 0;      // the last registration's code (0 success)
  // The protected session whose password menu is open: its next join
  // takes the typed password. -1 when none is asked.
  int32_t m_nPasswordMenuSession = -1;

 private:
  void PrepareSessionData();
  void ChooseAtStartup();
  void StepJoinAttempt();
  void FinishJoin();
  void ForgetJoinPassword();
  void RunHostCommand(bool newGame, int32_t argument);
  bool ReadHostingEdits();
  void HostGame(bool newGame);

  std::string m_sCommandLinePassword;
  // The command line's "+name" for the join under way ("" none).
  std::string m_sCommandLineName;
  std::string m_sHostSessionName, m_sHostPassword, m_sHostPlayerName;
  int32_t m_nJoinWaitFrames = 0;
  CKeyBinding m_keyTable[kBasicKeymapSize];
  int32_t m_pressedKeys[kBasicKeymapSize] = {};
};
