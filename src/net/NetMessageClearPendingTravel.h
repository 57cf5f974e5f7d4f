// CNetMessageClearPendingTravel: clears one creature's pending-travel mark on every machine.
#pragma once

#include <cstdint>

#include "net/NetMessages.h"

// Names one creature (target and caller). The sender clears the mark
// itself; the other machines do when they run it, which needs the
// transport: run here it has nothing left to do.
class CNetMessageClearPendingTravel : public CLandedNetMessage {
 public:
  static constexpr char kKind = 'C';
  static constexpr uint8_t kSubtype = 82;
  explicit CNetMessageClearPendingTravel(int32_t creature)
      : CLandedNetMessage(kKind, kSubtype, 5), m_target(creature), m_caller(creature) {}
  int32_t m_target;
  int32_t m_caller;
};
