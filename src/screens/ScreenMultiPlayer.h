// The front-end screens' services: the multiplayer lobby and the connection screen.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/StandInCalls.h"
#include "screens/Engine.h"

#include "screens/frontend/multiplayer/ScreenLobby.h"

// The connection screen. This stand-in logs the network error and keeps
// its kind; a host's refusal it shows in its information popup.
class CScreenConnection : public CVortanEngine, public vortan::StandInCalls {
 public:
  virtual void JoinGame() { Record("JoinGame"); }
  // The start screen's preparation before it switches here.
  virtual void ResetForEntry() { Record("ResetForEntry"); }
  virtual void OnNewGameButtonClick() { Record("OnNewGameButtonClick"); }
  virtual void OnLoadGameButtonClick() { Record("OnLoadGameButtonClick"); }
  virtual void OnMainCancelButtonClick() { Record("OnMainCancelButtonClick"); }
  virtual void SelectServiceProvider(int32_t value1) { Record("SelectServiceProvider", value1); }
  virtual void JoinGameIPAddress(const char* text1) { Record("JoinGameIPAddress", text1); }
  virtual void SetPlayerName(const char* text1) { Record("SetPlayerName", text1); }
  virtual void ClearSessions() { Record("ClearSessions"); }
  virtual void CancelJoinGame() { Record("CancelJoinGame"); }
  virtual bool HasServiceProvider() { Record("HasServiceProvider"); return false; }
  virtual void StopConnectingToProvider() { Record("StopConnectingToProvider"); }
  virtual bool IsValidAddress(const char* address);
  // kind 1..4; others are ignored.
  virtual void ShowNetworkErrorPopup(int32_t kind);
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

  int32_t m_nPendingError = 0;
  int32_t m_nRefusalReason = 0;
  std::string m_sRefusalLine;
  int32_t m_nChosenSession = -1;
  uint32_t m_nJoinPresses = 0;
};
