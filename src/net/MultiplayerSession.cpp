// The session's null behaviour: never in a session, no players.
#include "framework/core/AppHost.h"
#include "net/MultiplayerSession.h"


void CMultiplayerSession::Leave(bool force) {
  if (!force) vortan::GetAppHost().OnSessionLeaving();
  m_bSessionActive = 0;
  m_bHosting = 0;
}

void CMultiplayerSession::Close() {
  vortan::GetAppHost().ClearOverlay();
  m_bSessionActive = 0;
  m_bHosting = 0;
}

int32_t CMultiplayerSession::FindPlayerSlot(int32_t, bool) const { return -1; }

std::string CMultiplayerSession::GetPlayerName(int32_t) const { return {}; }

int32_t CMultiplayerSession::FindPlayerByName(const std::string&) const { return -1; }
