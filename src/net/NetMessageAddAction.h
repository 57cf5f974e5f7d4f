// CNetMessageAddAction: gives a script action to an object on the machine that controls it.
#pragma once

#include <cstdint>

#include "net/AreaObjectMessages.h"
#include "net/NetMessages.h"

// The target and the action's id; until creatures keep action queues,
// running it changes nothing.
class CNetMessageAddAction : public CNetMessage {
 public:
  static constexpr uint8_t kSubtype = 51;
  CNetMessageAddAction(int32_t target, int16_t action)
      : CNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kRunAndSend), m_target(target),
        m_action(action) {}
  int32_t m_target;
  int16_t m_action;
};
