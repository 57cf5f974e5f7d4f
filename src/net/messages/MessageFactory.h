// Game messages by subtype: the dispatcher's way to make a received message's class.
#pragma once

#include <cstdint>
#include <memory>

#include "net/messages/NetMessage.h"

namespace vortan {

// A new message of that subtype in its empty state (both IDs 0, payload
// zero or empty), ready for Unmarshal; null for a subtype without a class.
std::unique_ptr<CNetMessage> CreateGameMessage(uint8_t subtype);

// Whether a received game packet of this subtype is rebuilt at all: 0..144
// but 137. The keep-alive (145) is only a sign of life.
inline bool IsReceivedGameMessageSubtype(uint8_t subtype) { return subtype <= 144 && subtype != 137; }

}  // namespace vortan
