// The message handler's send of the pause packets: recorded, and over the transport when one is set.
#include <cstdio>

#include "net/NetMessages.h"
#include "net/NetTransport.h"
#include "net/PausePackets.h"

bool CNetMessageHandler::SendPausePacket(uint8_t subtype, const std::vector<uint8_t>& payload) {
  char line[32];
  std::snprintf(line, sizeof line, "pause %c %d", subtype, int(payload.size()));
  m_sent.emplace_back(line);
  m_pausePackets.emplace_back(subtype, payload);
  if (m_pTransport != nullptr) return m_pTransport->Send(char(vortan::kPauseKind), subtype, payload);
  return true;
}
