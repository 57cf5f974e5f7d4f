// The view message the view actions post: a named area shown and its view scrolled from one centre to another.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"
#include "net/messages/NetMessage.h"

// Makes the named area the visible one and scrolls its view from the start
// centre to the end centre at the speed (0 jumps). Until travel between
// areas shows other areas, an area other than the visible one is logged and
// left alone. No wire layout yet: it runs on this machine. (Subtype 89,
// the view shake, holds the name CNetMessageScrollView.)
class CNetMessageShowAreaAndScroll : public CGameMessage<59, 2> {
 public:
  CNetMessageShowAreaAndScroll() = default;
  CNetMessageShowAreaAndScroll(const CResRef& area, const CPoint& start, const CPoint& end, uint8_t speed,
                               int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_area(area), m_start(start), m_end(end), m_speed(speed) {}
  void Run() override;
  CResRef m_area;
  CPoint m_start, m_end;
  uint8_t m_speed = 0;
};
