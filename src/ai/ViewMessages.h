// The view message the view actions post: a named area shown and its view scrolled from one centre to another.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"
#include "net/messages/NetMessage.h"

// Shows the named area (loading it when it is not loaded but its resource
// exists) centred on the view point, then scrolls the shown area's view to
// centre the scroll point at the speed (0 counts as 1). An empty name only
// scrolls the area already shown. On the wire the target reference
// (optional), the name as a resource-name text, the four i32 points'
// coordinates and the u8 speed. (Subtype 89, the view shake, holds the name
// CNetMessageScrollView.)
class CNetMessageShowAreaAndScroll : public CGameMessage<59, 2> {
 public:
  CNetMessageShowAreaAndScroll() = default;
  CNetMessageShowAreaAndScroll(const CResRef& area, const CPoint& start, const CPoint& end, uint8_t speed,
                               int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_area(area), m_start(start), m_end(end), m_speed(speed) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_area;
  CPoint m_start, m_end;
  uint8_t m_speed = 0;
};
