// CNetMessageSpriteUpdate: a creature's state for the other machines after its owner changed.
#pragma once

#include <cstdint>
#include <cstring>
#include <strings.h>

#include "net/NetMessages.h"

// Both ID fields name the creature. The creature's update record is not
// built yet, so the message carries only the IDs and runs nothing.
class CNetMessageSpriteUpdate : public CGameMessage<57, 3> {
 public:
  CNetMessageSpriteUpdate() = default;
  explicit CNetMessageSpriteUpdate(int32_t creature)
      : CGameMessage(creature, creature), m_target(creature), m_caller(creature) {}
  // Whether the update belongs to the named area: the marker "NO_AREA"
  // (exactly so spelt) fits every area, other names compare without case.
  bool IsForArea(const char* area) const {
    if (std::strcmp(m_areaName, "NO_AREA") == 0) return true;
    return area != nullptr && strncasecmp(m_areaName, area, sizeof m_areaName) == 0;
  }
  int32_t m_target;
  int32_t m_caller;
  char m_areaName[9] = "NO_AREA";  // the creature's area when the update was built
};
