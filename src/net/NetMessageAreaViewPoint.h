// CNetMessageAreaViewPoint: a timed view of an area point that a creature controlled here opened, for the other players.
#pragma once

#include <cstdint>

#include "net/NetMessages.h"

// The creature (target), the point and the duration in ticks. The other
// machines run it as a vision reveal on the creature's area, which needs
// the transport: run here it has nothing left to do.
class CNetMessageAreaViewPoint : public CLandedNetMessage {
 public:
  static constexpr char kKind = 'C';
  static constexpr uint8_t kSubtype = 110;
  CNetMessageAreaViewPoint(int32_t creature, uint32_t x, uint32_t y, uint32_t duration)
      : CLandedNetMessage(kKind, kSubtype, 3), m_target(creature), m_x(x), m_y(y), m_duration(duration) {}
  int32_t m_target;
  uint32_t m_x;
  uint32_t m_y;
  uint32_t m_duration;
};
