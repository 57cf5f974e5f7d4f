// The projectiles' debug outlines: what each kind registers with its area's viewport when it is given the area.
#include "area/GameArea.h"
#include "effects/projectiles/Projectiles.h"

namespace {

// Registers debug shapes with the area's viewport when a projectile is given its area, and does no
// drawing itself. The animated and area kinds also store the area, and do so before looking for a
// viewport, so an area without one still takes effect.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

IAreaViewport* Viewport(CGameArea* area) { return area != nullptr ? area->m_pViewport : nullptr; }

}  // namespace

void CProjectileBase::SetArea(CGameArea* area) {
  if (IAreaViewport* view = Viewport(area)) view->AddDebugEllipse(-1, -1, 5, kRed);
}

void CProjectileAnimated::SetArea(CGameArea* area) {
  m_pArea = area;
  if (IAreaViewport* view = Viewport(area); view != nullptr && (m_extendedFlags & 0x4000) != 0)
    view->AddDebugLine(m_pos.x, m_pos.y, -1, -1, kRed);
}

void CProjectileArea::SetArea(CGameArea* area) {
  m_pArea = area;
  IAreaViewport* view = Viewport(area);
  if (view == nullptr) return;
  // High allegiances are the party's enemies, low ones its friends.
  const uint8_t ea = m_targetSpec.m_EnemyAlly;
  const uint32_t colour = ea > 200 ? kBlue : ea < 30 ? kGreen : kRed;
  if (m_extendedFlags & 0x8000) {
    view->AddDebugEllipse2(m_pos.x, m_pos.y, m_effectRadius, m_triggerRadius, colour);
  } else if (m_rayCount == 0) {
    if (m_bCone && m_coneAngle != 0) {
      view->AddDebugCone(m_pos.x, m_pos.y, m_effectRadius, m_coneAngle, colour);
    } else {
      view->AddDebugEllipse(m_pos.x, m_pos.y, m_effectRadius, colour);
      // The XOR flips the low colour byte to set the trigger ring apart: red 0xFF0000 becomes
      // 0xFF00FF.
      if (m_bTrap) view->AddDebugEllipse(m_pos.x, m_pos.y, m_triggerRadius, colour ^ 0xFF);
    }
  } else {
    int32_t angle = 0;
    for (uint32_t i = 1; i <= m_rayCount; ++i) {
      // The angle is stepped before use, so three rays with m_coneAngle 45 lie at 45, 90 and 135.
      angle += m_coneAngle;
      const CPoint ring = RingOffset(angle);
      view->AddDebugLine(m_pos.x, m_pos.y, m_pos.x + ring.x, m_pos.y + ring.y, colour);
    }
  }
}
