// CNetMessageClearPendingTravel: clears one creature's pending-travel mark on every machine.
#pragma once

#include <cstdint>

#include "net/NetMessages.h"

// Names one creature (target and caller). The sender clears the mark
// itself; the other machines do when they run it, which needs the
// transport: run here it has nothing left to do.
class CNetMessageClearSpriteAlert : public CGameMessage<82, 5> {
 public:
  CNetMessageClearSpriteAlert() = default;
  explicit CNetMessageClearSpriteAlert(int32_t creature)
      : CGameMessage(creature, creature), m_target(creature), m_caller(creature) {}
  int32_t m_target;
  int32_t m_caller;
};
using CNetMessageClearPendingTravel = CNetMessageClearSpriteAlert;
