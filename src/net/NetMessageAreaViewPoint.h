// CNetMessageAreaViewPoint: a timed view of an area point that a creature controlled here opened, for the other players.
#pragma once

#include <cstdint>

#include "net/messages/NetMessage.h"

// The creature (target), the point and the duration in ticks. The other
// machines open the same view on the creature's area (its operations live
// with the world, game/EffectNetMessages.cpp).
class CNetMessageAreaViewPoint : public CGameMessage<110, 3> {
 public:
  static constexpr uint32_t kSize = 20;
  CNetMessageAreaViewPoint() = default;
  CNetMessageAreaViewPoint(int32_t creature, uint32_t x, uint32_t y, uint32_t duration)
      : CGameMessage(creature, creature), m_x(x), m_y(y), m_duration(duration) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t& m_target = m_targetId;
  uint32_t m_x = 0;
  uint32_t m_y = 0;
  uint32_t m_duration = 0;
};
