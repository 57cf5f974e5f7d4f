// CNetMessageContainerUpdate: sends a container's item list to the other machines.
#pragma once

#include <cstdint>

#include "net/NetMessages.h"

// Built from a container (its ID as target and caller). Until containers
// keep item lists the message carries only the ID; running it replaces
// nothing yet.
class CNetMessageContainerUpdate : public CLandedNetMessage {
 public:
  static constexpr char kKind = 'C';
  static constexpr uint8_t kSubtype = 13;
  explicit CNetMessageContainerUpdate(int32_t container)
      : CLandedNetMessage(kKind, kSubtype, 5), m_target(container), m_caller(container) {}
  int32_t m_target;
  int32_t m_caller;
};
