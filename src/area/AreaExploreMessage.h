// The exploration message: every vision cell of a loaded area explored.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "net/NetMessages.h"

// The named loaded area's vision map is explored whole, here and where the
// area is controlled (category 2).
class CNetMessageExploreArea : public CGameMessage<111, 2> {
 public:
  CNetMessageExploreArea() = default;
  CNetMessageExploreArea(const CResRef& area, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_area(area) {}
  // The area's name as a resource-name text (u8 length, at most 8
  // characters); no object reference.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_area;
};
