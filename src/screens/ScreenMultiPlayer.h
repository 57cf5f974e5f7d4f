// The front-end screens' services: the multiplayer lobby and the connection screen.
#pragma once

#include <cstdint>

#include "screens/Engine.h"

// The multiplayer lobby. This stand-in has no session to leave and no chat
// field: its calls log what was asked and keep the last notice kind.
class CScreenMultiPlayer : public CVortanEngine {
 public:
  virtual void Logout();
  virtual void ClearChatEdit();
  // kind 0 or 2.
  virtual void PostSessionNotices(int32_t kind);

  int32_t m_nLastNoticeKind = -1;
  int32_t m_nMode = 0;  // 2 when opened from the left panel
  // Set while the lobby starts the game: the save made then skips the
  // session handshake and an area load tells nobody to load it too.
  uint8_t m_bStartingGame = 0;
};

// The connection screen. This stand-in has no popup to show: it logs the
// network error and keeps its kind.
class CScreenConnection : public CVortanEngine {
 public:
  // kind 1..4; others are ignored.
  virtual void ShowNetworkErrorPopup(int32_t kind);
  // The join button of the session list: the stand-in counts the presses
  // (the session's transport joins the chosen session).
  virtual void OnJoinGameButtonClick() { ++m_nJoinPresses; }

  int32_t m_nPendingError = 0;
  int32_t m_nChosenSession = -1;
  uint32_t m_nJoinPresses = 0;
};
