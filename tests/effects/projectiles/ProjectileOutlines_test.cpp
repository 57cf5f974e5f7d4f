// The debug outlines each projectile kind registers with its area's viewport: shapes, reach and the allegiance colours.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "effects/projectiles/ProjectileTestWorld.h"

// Printed by the list comparisons.
std::ostream& operator<<(std::ostream& os, const CDebugOutline& o) {
  // The colour reads best in hex like the tables below; the stream is put back to decimal because
  // the caller goes on using it.
  return os << int(o.shape) << " (" << o.a << ", " << o.b << ", " << o.c << ", " << o.d << ") " << std::hex
            << o.colour << std::dec;
}

namespace vortan::testing {
namespace {

// The position is set directly and the projectile is neither registered nor added to an area, so
// SetArea is the only step that can add outlines.
std::unique_ptr<CProjectileArea> AreaAt(uint8_t ea, const CPoint& at) {
  auto p = std::make_unique<CProjectileArea>(ProFileRecord{}, nullptr, CResRef("TRAP"));
  p->m_targetSpec.m_EnemyAlly = ea;
  p->m_pos = at;
  p->m_effectRadius = 60;
  p->m_triggerRadius = 20;
  return p;
}

TEST(DebugOutlines, EachKindOutlinesItsReach) {
  VisualWorld vw;
  CGameArea* area = vw.w.b.area.get();
  // A reference to the live list: outlines pile up in call order until it is cleared.
  std::vector<CDebugOutline>& list = area->m_ownViewport.m_debugOutlines;
  const CPoint at(100, 80);
  {
    CProjectileBase plain;
    plain.SetArea(area);
    EXPECT_EQ(plain.m_pArea, nullptr) << "the plain kind keeps no area";
    CProjectileAnimated ray(CResRef("F5CELL"));
    ray.m_pos = at;
    ray.m_extendedFlags = 0x4000;
    ray.SetArea(area);
    EXPECT_EQ(ray.m_pArea, area);
    // Only SetArea was called, so the pointer is dropped by hand before the projectile is
    // destroyed.
    ray.m_pArea = nullptr;
    CProjectileAnimated plainFlight(CResRef("F5CELL"));
    plainFlight.SetArea(area);
    plainFlight.m_pArea = nullptr;
    // Three calls, two outlines: the plain kind gives the radius 5 circle at its unset position,
    // the 0x4000 flight a line from (100, 80) to its unset target, and the flight without that
    // flag nothing.
    EXPECT_EQ(list, (std::vector<CDebugOutline>{{0, -1, -1, 5, 0, 0xFF0000}, {3, 100, 80, -1, -1, 0xFF0000}}));
  }
  // The allegiance colour: above 200 blue, below 30 green, else red; a trap
  // adds its trigger ring in the colour with blue flipped.
  struct Case {
    uint8_t ea;
    uint32_t colour;
  } colours[] = {{201, 0x0000FF}, {200, 0xFF0000}, {30, 0xFF0000}, {29, 0x00FF00}};
  for (const Case& c : colours) {
    list.clear();
    auto p = AreaAt(c.ea, at);
    p->m_bTrap = 1;
    p->SetArea(area);
    EXPECT_EQ(p->m_pArea, area);
    p->m_pArea = nullptr;
    // For 200 the ring is 0xFF0000 ^ 0xFF = 0xFF00FF; for 201 the blue cancels to 0.
    EXPECT_EQ(list, (std::vector<CDebugOutline>{{0, 100, 80, 60, 0, c.colour}, {0, 100, 80, 20, 0, c.colour ^ 0xFF}}))
        << int(c.ea);
  }
  // The rectangle, the cone and the spread.
  list.clear();
  auto rect = AreaAt(128, at);
  // The cone fields are set as well, to show that this flag wins: shape 2, not 1.
  rect->m_extendedFlags = 0x8000;
  rect->m_bCone = 1, rect->m_coneAngle = 90;
  rect->SetArea(area);
  auto cone = AreaAt(128, at);
  cone->m_bCone = 1, cone->m_coneAngle = 90;
  cone->SetArea(area);
  auto spread = AreaAt(128, at);
  // Two rays 90 apart, the first one step round: offsets at 90 and 180.
  spread->m_rayCount = 2, spread->m_coneAngle = 90;
  spread->SetArea(area);
  for (CProjectileArea* p : {rect.get(), cone.get(), spread.get()}) p->m_pArea = nullptr;
  const CPoint r1 = spread->RingOffset(90), r2 = spread->RingOffset(180);
  EXPECT_EQ(list, (std::vector<CDebugOutline>{{2, 100, 80, 60, 20, 0xFF0000},
                                              {1, 100, 80, 60, 90, 0xFF0000},
                                              {3, 100, 80, 100 + r1.x, 80 + r1.y, 0xFF0000},
                                              {3, 100, 80, 100 + r2.x, 80 + r2.y, 0xFF0000}}));
  // Equal offsets would let two coinciding rays pass the comparison above.
  EXPECT_NE(r1, r2);
  list.clear();
}

}  // namespace
}  // namespace vortan::testing
