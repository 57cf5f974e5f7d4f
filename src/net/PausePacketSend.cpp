// The message handler's send of the pause packets: recorded, and over the session when one runs (the
// host's pause state to every client, a client's request to the host).
#include <cstdio>

#include "net/NetMessages.h"
#include "net/PausePackets.h"

bool CNetMessageHandler::SendPausePacket(uint8_t subtype, const std::vector<uint8_t>& payload) {
  char line[32];
  std::snprintf(line, sizeof line, "pause %c %d", subtype, int(payload.size()));
  m_sent.emplace_back(line);
  m_pausePackets.emplace_back(subtype, payload);
  SendFamilyPacket(vortan::kPauseKind, subtype, payload, subtype == 'R');
  return true;
}
