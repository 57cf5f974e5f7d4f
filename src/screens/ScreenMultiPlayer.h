// The front-end screens' services: the multiplayer lobby and the connection screen.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/StandInCalls.h"
#include "screens/Engine.h"

#include "screens/frontend/multiplayer/ScreenLobby.h"

// The connection screen, between the start screen and the lobby. What is
// built here: the address check, the network error popup, the provider
// wait and the choice of the last protocol; the session list, the join and
// the hosting go through the session layer's own command-line start for now.
class CScreenConnection : public CVortanEngine, public vortan::StandInCalls {
 public:
  virtual void JoinGame() { Record("JoinGame"); }
  // The start screen's preparation before it switches here.
  virtual void ResetForEntry() { Record("ResetForEntry"); }
  virtual void OnNewGameButtonClick() { Record("OnNewGameButtonClick"); }
  virtual void OnLoadGameButtonClick() { Record("OnLoadGameButtonClick"); }
  virtual void OnMainCancelButtonClick() { Record("OnMainCancelButtonClick"); }
  virtual void SelectServiceProvider(int32_t value1) { Record("SelectServiceProvider", value1); }
  // Joins by a typed or command-line address: one made-up session 0 in
  // `mp_sessions` (the address as its name, set as a text through the Lua
  // API, port 47630, no password), chosen here and in the session layer,
  // which then joins; "TCP/IP Address" keeps the address and the wait for
  // the session to become active is scheduled.
  virtual void JoinGameIPAddress(const char* text1);
  virtual void SetPlayerName(const char* text1) { Record("SetPlayerName", text1); }
  virtual void ClearSessions() { Record("ClearSessions"); }
  virtual void CancelJoinGame() { Record("CancelJoinGame"); }
  virtual bool HasServiceProvider() { Record("HasServiceProvider"); return false; }
  virtual void StopConnectingToProvider() { Record("StopConnectingToProvider"); }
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
  // The join button of the session list: the stand-in counts the presses
  // (the session's transport joins the chosen session).
  virtual void OnJoinGameButtonClick() {
    Record("OnJoinGameButtonClick");
    ++m_nJoinPresses;
  }

  // `connection.currentPlayers` from the session layer's six player names:
  // the empty slots are skipped, the names numbered from 1 (no holes).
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
  std::string m_sRefusalLine;
  int32_t m_nChosenSession = -1;
  uint32_t m_nJoinPresses = 0;
};
