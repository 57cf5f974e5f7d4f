// CNetMessageClearPendingTravel: clears one creature's leaving mark on every machine.
#pragma once

#include <cstdint>

#include "net/NetMessages.h"

// Names one creature (target and caller). The sender clears the mark
// itself; the other machines clear theirs when they run it.
class CNetMessageClearSpriteAlert : public CGameMessage<82, 5> {
 public:
  CNetMessageClearSpriteAlert() = default;
  explicit CNetMessageClearSpriteAlert(int32_t creature)
      : CGameMessage(creature, creature), m_target(creature), m_caller(creature) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t m_target = 0;
  int32_t m_caller = 0;
};
using CNetMessageClearPendingTravel = CNetMessageClearSpriteAlert;
