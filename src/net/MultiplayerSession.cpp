// The session's null behaviour: never in a session, no players.
#include "framework/core/AppHost.h"
#include "net/MultiplayerSession.h"


// Ends a session by clearing its active and hosting flags, and answers player and message queries
// with empty results.
void CMultiplayerSession::Leave(bool force) {
  // Runs while the flags are still set; a forced leave skips it.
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

// TakeNote in the map note code treats 0 as a slot without a player.
int32_t CMultiplayerSession::GetPlayerId(int32_t) const { return 0; }

int32_t CMultiplayerSession::GetHostPlayerId() const { return m_nHostPlayerId; }

bool CMultiplayerSession::SendMessage(const std::string&, uint32_t, uint8_t, uint8_t, const uint8_t*, uint32_t) {
  return false;
}

bool CMultiplayerSession::HasMessage() { return false; }

bool CMultiplayerSession::ReceiveMessage(std::vector<uint8_t>& packet, int32_t& senderSlot) {
  // Both outputs are reset, so no old packet or slot remains.
  packet.clear();
  senderSlot = -1;
  return false;
}
