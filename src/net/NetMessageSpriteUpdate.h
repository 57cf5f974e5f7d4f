// CNetMessageSpriteUpdate: a creature's state for the other machines after its owner changed.
#pragma once

#include <cstdint>

#include "net/NetMessages.h"

// Both ID fields name the creature. The creature's update record is not
// built yet, so the message carries only the IDs and runs nothing.
class CNetMessageSpriteUpdate : public CLandedNetMessage {
 public:
  static constexpr char kKind = 'U';
  static constexpr uint8_t kSubtype = 1;
  explicit CNetMessageSpriteUpdate(int32_t creature)
      : CLandedNetMessage(kKind, kSubtype, 5), m_target(creature), m_caller(creature) {}
  int32_t m_target;
  int32_t m_caller;
};
