// CNetMessageContainerUpdate: sends a container's item list to the other machines.
#pragma once

#include <cstdint>

#include "net/NetMessages.h"

// Built from a container (its ID as target and caller). Until containers
// keep item lists the message carries only the ID; running it replaces
// nothing yet.
class CNetMessageContainerUpdate : public CGameMessage<13, 3> {
 public:
  CNetMessageContainerUpdate() = default;
  explicit CNetMessageContainerUpdate(int32_t container)
      : CGameMessage(container, container), m_target(container), m_caller(container) {}
  int32_t m_target;
  int32_t m_caller;
};
