// Particle stepping, projection and drawing.
#include "render/image/Particle.h"

#include <algorithm>

#include "render/draw/DrawInterface.h"
#include "render/draw/Video.h"
#include "render/image/PolygonFill.h"

CParticle::CParticle(int32_t x, int32_t y, int32_t z, int32_t dx, int32_t dy, int32_t dz, uint32_t color,
                     uint16_t bounces, int32_t gravity, uint16_t mode)
    : m_nBounces(bounces), m_color(color), m_nMode(mode), m_x(x), m_y(y), m_z(z), m_dx(dx), m_dy(dy), m_dz(dz),
      m_gravity(gravity) {}

// A copy starts with its spare word cleared.
CParticle::CParticle(const CParticle& o) {
  *this = o;
  // Plain assignment is defaulted and does carry this word over; only copy construction clears it.
  m_nSpareWord = 0;
}

// Gravity changes the velocity before the velocity moves the point: z 5000, dz 3000 and gravity
// 1024 give dz 1976 and z 6976. Unlimited life is counted down like any other value.
int32_t CParticle::Step() {
  if (m_nLife == 0) return kFinished;
  --m_nLife;
  // Wide arithmetic: data-driven velocities must not overflow the sums.
  int64_t dz = 0, z = 0;
  if (!(m_nMode & 1)) {
    dz = int64_t(m_dz) - m_gravity;
    z = std::max<int64_t>(0, int64_t(m_z) + dz);
  } else {
    // With mode bit 0 set the height sinks by m_gravity itself each tick, without gaining speed,
    // and m_dz becomes 0 on a moving step.
    z = std::max<int64_t>(0, int64_t(m_z) - m_gravity);
  }
  m_z = int32_t(std::min<int64_t>(z, INT32_MAX));
  if (m_z > 0) {
    m_x = int32_t(int64_t(m_x) + m_dx);
    m_y = int32_t(int64_t(m_y) + m_dy);
    ++m_nSteps;
    m_dz = int32_t(std::clamp<int64_t>(dz, INT32_MIN, INT32_MAX));
    return kMoving;
  }
  // On a landing x, y, m_dz and the step count stay as they were and z is 0. The caller has to set
  // a new upward velocity if the point is to rise again.
  if (m_nBounces == 0) return kFinished;
  --m_nBounces;
  return kLanded;
}

// Scaling comes before the shift to keep the fraction: y 4096 and z 1024 give 3072 - 1024 = 2048,
// which is row 2 before the origin is taken off.
CPoint CParticle::Project(int64_t x, int64_t y, int64_t z, const CPoint& origin) {
  return CPoint(int32_t((x >> 10) - origin.x), int32_t(((y * 3 / 4 - z) >> 10) - origin.y));
}

void CParticle::Render(const CPoint& origin, const CRect& clip, int32_t style, int32_t size) const {
  // The trail is no longer than the steps made and is capped by the bounce count: 5 steps and 3
  // bounces give 4 points, the current one included.
  const int32_t n = std::min<int32_t>(m_nSteps, m_nBounces) + 1;
  if (n <= 0) return;
  if (style == 0) {
    CPoint a = Project(int64_t(m_x) - m_dx, int64_t(m_y) - m_dy, int64_t(m_z) - m_dz, origin);
    CPoint b = Project(m_x, m_y, m_z, origin);
    // The clip rectangle's right and bottom are exclusive; the line clipper's inclusive.
    CRect r(clip.left, clip.top, clip.right - 1, clip.bottom - 1);
    if (r.right < r.left || r.bottom < r.top || !ClipLineToRect(a.x, a.y, b.x, b.y, r)) return;
    DrawDisable(kDrawTexture2D);
    DrawSetColor(m_color | 0xFF000000u);
    DrawBegin(kDrawLines);
    DrawVertex(a.x, a.y);
    DrawVertex(b.x, b.y);
    DrawEnd();
    return;
  }
  if (style != 1 && style != 2) return;
  DrawDisable(kDrawBlend);
  DrawDisable(kDrawTexture2D);
  DrawSetColor(m_color | 0xFF000000u);
  DrawSetPointSize(float(style == 2 ? ParticlePointSize(size) : 1));
  DrawBegin(kDrawPoints);
  int64_t x = m_x, y = m_y, z = m_z, vz = m_dz;
  for (int32_t i = 0; i < n; ++i) {
    CPoint p = Project(x, y, z, origin);
    if (clip.PtInRect(p.x, p.y)) DrawVertex(p.x, p.y);
    x -= m_dx;
    y -= m_dy;
    // This undoes Step in reverse order: from z 6976 and vz 1976 the earlier point is z 5000, and
    // the velocity before it 3000.
    z -= vz;
    vz += 1024;  // the trail follows a gravity of 1024 per tick backwards
  }
  DrawEnd();
  if (style == 2) DrawSetPointSize(1.0f);
}

int32_t ParticlePointSize(int32_t size) {
  switch (size) {
    case 1: case 2: return 1;
    case 3: case 4: return 2;
    case 5: return 3;
    default: return 1;
  }
}

namespace vortan {
void DrawParticle(CVideo& video, const CParticle& particle, const CPoint& origin, int32_t style, int32_t size) {
  particle.Render(origin, video.m_rClip, style, size);
}
}  // namespace vortan
